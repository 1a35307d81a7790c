#pragma once

// Where sms-fetch's requests go: the site -i N names (the user's definition
// for that slot, else the built-in one), its base URL from --base-url, else
// the settings file (the default one, or the one --config names), else the
// definition, else the build; and the proxy of the settings file.

#include <filesystem>
#include <string>
#include <vector>

#include "arguments.h"
#include "sites/site_catalog.h"

namespace sms::cli {

// What a command runs against.
struct FetchSetup {
  ChosenSite site;
  std::string proxy;  // "": the proxy environment variables
  // Named by the hint that the sample sites are not running.
  std::filesystem::path settings_file;
  std::filesystem::path sites_folder;
};

struct ChosenSettings {
  FetchSetup setup;
  // The definitions that could not be used, each said once on stderr.
  std::vector<DefinitionError> definition_errors;
  std::string error;  // not empty: the settings could not be used, said in one line

  bool ok() const { return error.empty(); }
};

// A missing default file means the build's defaults; a file that --config
// names must be there. sites_folder: default_sites_folder() in the program.
ChosenSettings choose_settings(const Arguments& arguments,
                               const std::filesystem::path& sites_folder);

}  // namespace sms::cli
