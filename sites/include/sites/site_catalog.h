#pragma once

// Every site the program knows: the four built-in interfaces, and the
// definitions in the user's folder ($XDG_CONFIG_HOME/sms-receiver/sites,
// else ~/.config/sms-receiver/sites), one TOML file per site. A file with a
// new id adds a site; a file named interface1.toml .. interface4.toml takes
// the place of that built-in interface. A file that cannot be used is one
// error and the others still load (a broken interfaceN.toml leaves the
// built-in interface N in its place).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "sites/definition_loader.h"
#include "sites/site_definition.h"
#include "sites/site_runs.h"
#include "sites/site_urls.h"

namespace sms {

enum class SiteOrigin { built_in, user_file };

struct CatalogSite {
  SiteDefinition definition;
  SiteOrigin origin = SiteOrigin::built_in;
  std::filesystem::path file;  // the user's file; empty when built in
  std::string text;            // the TOML it was read from, byte for byte
};

struct SiteCatalog {
  // interface1 .. interface4 first, then the others in the order of their ids.
  std::vector<CatalogSite> sites;
  // One per file that could not be used, in the order of the files' names.
  std::vector<DefinitionError> errors;

  // nullptr when no site has the id.
  const CatalogSite* find(std::string_view id) const;
  // The site in slot 1..4 (std::out_of_range otherwise).
  const CatalogSite& slot(int interface_number) const;
};

// The sites folder in default_config_folder(); empty when that is.
std::filesystem::path default_sites_folder();

// The built-in sites, with the definitions of user_folder over them. A
// missing folder (or an empty path) adds nothing and is no error.
SiteCatalog load_site_catalog(const std::filesystem::path& user_folder);

// Where a site's base URL came from, strongest first.
enum class BaseUrlSource { command_line, settings_file, definition, build };

struct ChosenSite {
  SiteTarget target;
  BaseUrlSource base_url_source = BaseUrlSource::build;
};

// The site with its base URL: command_line_url (sms-fetch --base-url), else
// the settings file's [sites] interfaceN for a site in slot N, else the
// definition's own base_url, else the build's SMS_INTERFACEn_BASE_URL
// (build_urls) for a site in slot N.
ChosenSite choose_site(const CatalogSite& site, const Settings& settings,
                       const SiteUrls& build_urls,
                       const std::optional<std::string>& command_line_url = std::nullopt);

}  // namespace sms
