#include "site_settings.h"

#include <system_error>
#include <utility>

#include "settings/settings.h"

namespace sms::cli {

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
  const LoadedSettings loaded = load_settings(file);
  if (loaded.error) {
    chosen.error = describe(*loaded.error);
    return chosen;
  }
  SiteCatalog catalog = load_site_catalog(sites_folder);
  chosen.setup.site = choose_site(catalog.slot(arguments.interface_number), loaded.settings,
                                  default_site_urls(), arguments.base_url);
  chosen.setup.proxy = loaded.settings.proxy;
  chosen.setup.settings_file = file;
  chosen.setup.sites_folder = sites_folder;
  chosen.definition_errors = std::move(catalog.errors);
  return chosen;
}

}  // namespace sms::cli
