#include "site_settings.h"

#include <system_error>
#include <utility>

namespace sms::cli {

ChosenSite LoadedSites::choose(const CatalogSite& site,
                               const std::optional<std::string>& command_line_url) const {
  return choose_site(site, settings, default_site_urls(), command_line_url);
}

ChosenSettings choose_settings(const Arguments& arguments,
                               const std::filesystem::path& sites_folder) {
  ChosenSettings chosen;
  const std::filesystem::path file =
      arguments.config ? std::filesystem::path(*arguments.config) : default_settings_path();
  // A file named on purpose that is not there is a mistake (a typo, the wrong
  // folder), not a wish for the defaults.
  std::error_code error;
  if (arguments.config &&
      std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found) {
    chosen.error = *arguments.config + ": no such file";
    return chosen;
  }
  LoadedSettings loaded = load_settings(file);
  if (loaded.error) {
    chosen.error = describe(*loaded.error);
    return chosen;
  }
  chosen.sites.settings = std::move(loaded.settings);
  chosen.sites.catalog = load_site_catalog(sites_folder);
  chosen.sites.settings_file = file;
  chosen.sites.sites_folder = sites_folder;
  return chosen;
}

std::optional<FetchSetup> fetch_setup(const LoadedSites& sites, const Arguments& arguments) {
  const CatalogSite* site = arguments.interface_number > 0
                                ? &sites.catalog.slot(arguments.interface_number)
                                : sites.catalog.find(arguments.site);
  if (site == nullptr) {
    return std::nullopt;
  }
  return FetchSetup{sites.choose(*site, arguments.base_url), sites.settings.proxy,
                    sites.settings_file, sites.sites_folder};
}

std::string unknown_site(const std::string& id) {
  return "unknown site '" + id + "'; 'sms-fetch sites' lists the sites";
}

}  // namespace sms::cli
