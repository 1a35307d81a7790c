#pragma once

// Reading a small file of the user's whole (the settings file, a site
// definition), telling a file that is not there from one that is there but
// cannot be read, and refusing one too large to be what it claims.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/address_checks.h"

namespace sms {

struct SmallFile {
  bool missing = false;
  bool too_large = false;  // larger than the limit: problem says nothing, the caller words it
  std::string bytes;
  std::optional<SettingProblem> problem;  // set when it is there but cannot be read

  bool ok() const { return !missing && !too_large && !problem; }
};

// An empty path counts as missing. What is checked (a folder, the size) is
// what is read: the file is opened once and then inspected.
SmallFile read_small_file(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace sms
