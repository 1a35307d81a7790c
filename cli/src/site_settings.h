#pragma once

// What sms-fetch's commands read before they run: the settings file (the
// default one, or the one --config names) and the sites (the built-in four
// and the user's definitions). A fetch goes to the site -i N or --site ID
// names, at the base URL from --base-url, else the settings file, else the
// definition, else the build.

#include <filesystem>
#include <optional>
#include <string>

#include "arguments.h"
#include "settings/settings.h"
#include "sites/site_catalog.h"

namespace sms::cli {

struct LoadedSites {
  Settings settings;
  SiteCatalog catalog;  // its errors are said once on stderr
  std::filesystem::path settings_file;
  std::filesystem::path sites_folder;

  // The site with its base URL: the settings file and the build's defaults
  // under command_line_url.
  ChosenSite choose(const CatalogSite& site,
                    const std::optional<std::string>& command_line_url = std::nullopt) const;
};

struct ChosenSettings {
  LoadedSites sites;
  std::string error;  // not empty: the settings could not be used, said in one line

  bool ok() const { return error.empty(); }
};

// A missing default file means the build's defaults; a file that --config
// names must be there. sites_folder: default_sites_folder() in the program.
ChosenSettings choose_settings(const Arguments& arguments,
                               const std::filesystem::path& sites_folder);

// What a fetch command runs against.
struct FetchSetup {
  ChosenSite site;
  std::string proxy;  // "": the proxy environment variables
  // Named by the hint that the sample sites are not running.
  std::filesystem::path settings_file;
  std::filesystem::path sites_folder;
};

// The site -i N or --site ID names; nothing when no site has the id.
std::optional<FetchSetup> fetch_setup(const LoadedSites& sites, const Arguments& arguments);

// "unknown site 'ID'; ..." for the command line.
std::string unknown_site(const std::string& id);

}  // namespace sms::cli
