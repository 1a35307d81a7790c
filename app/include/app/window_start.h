#pragma once

// The window as the program opens it: the settings file read over the
// build's defaults, and a problem with the file said in one line of the log
// (the window then works on the build's defaults alone).

#include <filesystem>
#include <memory>

#include "app/main_window.h"

namespace sms {

// settings_file: default_settings_path() in the program; a missing file
// means the build's defaults.
std::unique_ptr<MainWindow> open_main_window(const std::filesystem::path& settings_file);

}  // namespace sms
