#include "app/window_start.h"

#include "sites/settings.h"
#include "sites/site_urls.h"

namespace sms {

std::unique_ptr<MainWindow> open_main_window(const std::filesystem::path& settings_file) {
  LoadedSettings loaded = load_settings(settings_file, default_site_urls());
  auto window = std::make_unique<MainWindow>(std::move(loaded.settings));
  if (loaded.error) {
    window->append_text(settings_error_line(*loaded.error));
  }
  return window;
}

}  // namespace sms
