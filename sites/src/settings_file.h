#pragma once

// Reading the settings file whole, telling a file that is not there (the
// usual case: nothing set) from one that is there but cannot be read.

#include <filesystem>
#include <optional>
#include <string>

#include "sites/settings_urls.h"

namespace sms {

// Far above any real settings file; keeps a wrong path (a log, a disk image)
// from being read into memory.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

struct SettingsFileContent {
  bool missing = false;
  std::string bytes;
  std::optional<SettingProblem> problem;  // set when it is there but cannot be read
};

SettingsFileContent read_settings_file(const std::filesystem::path& file);

}  // namespace sms
