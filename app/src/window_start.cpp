/*
 * Turns the settings file and the sites folder into a main window ready to be shown. The site for
 * each interface is chosen from both sources before the window exists; load errors go into its log
 * afterwards.
 */
#include "app/window_start.h"

#include "settings/settings.h"
#include "sites/sample_sites_hint.h"
#include "sites/site_catalog.h"

namespace sms {

std::unique_ptr<MainWindow> open_main_window(
    const std::filesystem::path& settings_file, const std::filesystem::path& sites_folder,
    const SiteUrls& build_urls, const std::optional<QDBusConnection>& notification_bus) {
  LoadedSettings loaded = load_settings(settings_file);
  const SiteCatalog catalog = load_site_catalog(sites_folder);
  WindowSites sites;
  for (int slot = 1; slot <= kInterfaceCount; ++slot) {
    // Slots count from 1 and the array from 0, so slot 1 fills interfaces[0].
    sites.interfaces[static_cast<std::size_t>(slot - 1)] =
        choose_site(catalog.slot(slot), loaded.settings, build_urls);
  }
  sites.sample_sites_hint = sample_sites_hint_line(settings_file, sites_folder);

  // The settings are moved out here, so the sites must be chosen before this.
  auto window = notification_bus
                    ? std::make_unique<MainWindow>(std::move(sites), std::move(loaded.settings),
                                                   *notification_bus)
                    : std::make_unique<MainWindow>(std::move(sites), std::move(loaded.settings));
  if (loaded.error) {
    window->append_text(settings_error_line(*loaded.error));
  }
  for (const DefinitionError& error : catalog.errors) {
    window->append_text(definition_error_line(error));
  }
  return window;
}

}  // namespace sms
