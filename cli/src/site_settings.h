#pragma once

// Where sms-fetch's requests go: the settings file (the default one, or the
// one --config names) over the build's defaults, and --base-url over both.

#include <string>

#include "arguments.h"
#include "sites/settings.h"

namespace sms::cli {

struct ChosenSettings {
  Settings settings;
  std::string error;  // not empty: the file could not be used, said in one line

  bool ok() const { return error.empty(); }
};

// A missing default file means the build's defaults; a file that --config
// names must be there.
ChosenSettings choose_settings(const Arguments& arguments);

}  // namespace sms::cli
