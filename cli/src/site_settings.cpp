#include "site_settings.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace sms::cli {

ChosenSettings choose_settings(const Arguments& arguments) {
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
  LoadedSettings loaded = load_settings(file, default_site_urls());
  if (loaded.error) {
    chosen.error = describe(*loaded.error);
    return chosen;
  }
  chosen.settings = std::move(loaded.settings);
  if (arguments.base_url) {
    chosen.settings.urls.base.at(static_cast<std::size_t>(arguments.interface_number - 1)) =
        *arguments.base_url;
  }
  return chosen;
}

}  // namespace sms::cli
