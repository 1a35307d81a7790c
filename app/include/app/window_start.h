#pragma once

// The window as the program opens it: each radio button on the site of its
// slot (a user's definition, else the built-in one), the base URLs and the
// proxy from the settings file over the build's defaults. A problem with the
// settings file is one line of the log (the window then works on the build's
// defaults alone), and so is each definition that cannot be used.

#include <QDBusConnection>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "sites/site_urls.h"

namespace sms {

// settings_file and sites_folder: default_settings_path() and
// default_sites_folder() in the program; a missing file or folder means the
// build's defaults. build_urls: the build's base URLs, which the sample
// sites hint is about. notification_bus: where the desktop notifications
// service is; the session bus unless given.
std::unique_ptr<MainWindow> open_main_window(
    const std::filesystem::path& settings_file, const std::filesystem::path& sites_folder,
    const SiteUrls& build_urls = default_site_urls(),
    const std::optional<QDBusConnection>& notification_bus = std::nullopt);

}  // namespace sms
