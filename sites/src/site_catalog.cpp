/*
 * Builds the list of known sites from the built-in definitions and the user's definition files,
 * and picks the base URL for one of them. load_site_catalog fills the numbered slots first, then
 * lets user files replace a slot or add a site after them. A file that fails to load becomes an
 * entry in errors and does not stop the others. choose_site then weighs the possible sources of
 * the URL.
 */
#include "sites/site_catalog.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "sites/built_in_sites.h"
#include "text/codepage.h"

namespace sms {

using namespace sms::literals;

namespace {

constexpr std::string_view kExtension = ".toml";

CatalogSite built_in_site(int slot) {
  return {built_in_definition(slot),
          SiteOrigin::built_in,
          {},
          std::string(built_in_definition_text(slot))};
}

DefinitionError folder_error(const std::filesystem::path& folder, const std::error_code& error) {
  return DefinitionError{folder.string(), 0, "the folder cannot be read: " + error.message(),
                         utf8_to_ansi("无法读取这个文件夹：" + error.message()), 0};
}

// The definition files of the folder, in the order of their names: every
// "*.toml" but hidden ones (an editor's working copies).
std::vector<std::filesystem::path> definition_files(const std::filesystem::path& folder,
                                                    std::vector<DefinitionError>& errors) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // No folder is a normal state: it gives no files and reports no error.
  if (folder.empty() || !std::filesystem::exists(folder, error)) {
    return files;
  }
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    // Asking for more than the extension's length keeps the subtraction from wrapping on short
    // names. For "abc.toml" the five characters from position 3 are compared; case counts, so
    // "abc.TOML" is skipped.
    if (name.size() > kExtension.size() && name.front() != '.' &&
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0) {
      files.push_back(entries->path());
    }
  }
  // Files listed before the error stay in the result and are still loaded.
  if (error) {
    errors.push_back(folder_error(folder, error));
  }
  // The directory iterator promises no order, so sorting keeps the catalog the same from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// The result points into sites, so it must not outlive the catalog or a change to that list.
const CatalogSite* SiteCatalog::find(std::string_view id) const {
  for (const CatalogSite& site : sites) {
    if (site.definition.id == id) {
      return &site;
    }
  }
  return nullptr;
}

// Throws where find would return null, so callers get a reference without a test of their own.
const CatalogSite& SiteCatalog::slot(int interface_number) const {
  const CatalogSite* site = find(slot_id(interface_number));
  if (interface_number < 1 || interface_number > kInterfaceCount || site == nullptr) {
    throw std::out_of_range("no site in slot " + std::to_string(interface_number));
  }
  return *site;
}

std::filesystem::path default_sites_folder() {
  const std::filesystem::path folder = default_config_folder();
  // An empty config folder stays empty; appending to it would give the relative path "sites".
  return folder.empty() ? folder : folder / "sites";
}

SiteCatalog load_site_catalog(const std::filesystem::path& user_folder) {
  SiteCatalog catalog;
  // Slot n must land at index n - 1, because a user file replaces its built-in by that index
  // further down.
  for (int slot = 1; slot <= kInterfaceCount; ++slot) {
    catalog.sites.push_back(built_in_site(slot));
  }
  std::vector<CatalogSite> added;
  for (const std::filesystem::path& file : definition_files(user_folder, catalog.errors)) {
    LoadedDefinition loaded = load_definition_file(file);
    if (!loaded.definition) {
      // No definition was loaded to ask for its slot, so the file name stands in: "abc.toml" is
      // looked up as "abc". Set before the error is moved into the list.
      loaded.error->built_in_kept = slot_of_id(file.stem().string());
      catalog.errors.push_back(std::move(*loaded.error));
      continue;
    }
    CatalogSite site{std::move(*loaded.definition), SiteOrigin::user_file, file,
                     std::move(loaded.text)};
    // A user file with the id of slot 2 overwrites index 1, so the slots keep their places.
    if (const int slot = site.definition.slot(); slot > 0) {
      catalog.sites[static_cast<std::size_t>(slot - 1)] = std::move(site);
    } else {
      added.push_back(std::move(site));
    }
  }
  // The files came in the order of their names, which is the order of the ids.
  for (CatalogSite& site : added) {
    catalog.sites.push_back(std::move(site));
  }
  return catalog;
}

// The first source that applies wins: command line, settings file, the definition itself, then the
// build's URL for the slot.
ChosenSite choose_site(const CatalogSite& site, const Settings& settings,
                       const SiteUrls& build_urls,
                       const std::optional<std::string>& command_line_url) {
  const SiteDefinition& definition = site.definition;
  const int slot = definition.slot();
  // Starting from build lets the last branch set the URL alone. A site with no slot and no URL
  // from any source also ends here, with an empty URL.
  ChosenSite chosen{{definition, {}}, BaseUrlSource::build};
  Text& url = chosen.target.base_url;
  // Being given is what counts here, whereas the settings and the definition are passed over when
  // empty.
  if (command_line_url) {
    url = *command_line_url;
    chosen.base_url_source = BaseUrlSource::command_line;
  } else if (slot > 0 && !settings.site_urls.at(static_cast<std::size_t>(slot - 1)).empty()) {
    url = settings.site_urls.at(static_cast<std::size_t>(slot - 1));
    chosen.base_url_source = BaseUrlSource::settings_file;
  } else if (!definition.base_url.empty()) {
    url = definition.base_url;
    chosen.base_url_source = BaseUrlSource::definition;
  } else if (slot > 0) {
    url = build_urls.of(slot);
  }
  return chosen;
}

}  // namespace sms
