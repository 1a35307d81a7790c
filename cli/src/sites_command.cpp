#include "sites_command.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace sms::cli {
namespace {

using json = nlohmann::ordered_json;

std::string defined_in(const CatalogSite& site) {
  return site.origin == SiteOrigin::built_in ? "built in" : site.file.string();
}

const char* source_name(BaseUrlSource source) {
  switch (source) {
    case BaseUrlSource::command_line:
      return "command line";
    case BaseUrlSource::settings_file:
      return "settings file";
    case BaseUrlSource::definition:
      return "definition";
    case BaseUrlSource::build:
      break;
  }
  return "build";
}

}  // namespace

int run_sites(const Arguments& arguments, const LoadedSites& sites, std::ostream& out) {
  json list = json::array();
  std::string lines;
  for (const CatalogSite& site : sites.catalog.sites) {
    const SiteDefinition& definition = site.definition;
    const ChosenSite chosen = sites.choose(site);
    const int slot = definition.slot();
    if (arguments.json) {
      list.push_back({{"id", definition.id},
                      {"name", definition.name},
                      {"interface", slot > 0 ? json(slot) : json(nullptr)},
                      {"defined_in", defined_in(site)},
                      {"base_url", chosen.target.base_url},
                      {"base_url_from", source_name(chosen.base_url_source)}});
    } else {
      lines += definition.id + "\t" + definition.name + "\t" +
               (slot > 0 ? std::to_string(slot) : "-") + "\t" + defined_in(site) + "\t" +
               chosen.target.base_url + "\t" + source_name(chosen.base_url_source) + "\n";
    }
  }
  out << (arguments.json ? list.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"
                         : lines);
  out.flush();
  return 0;
}

int run_sites_show(const Arguments& arguments, const LoadedSites& sites, std::ostream& out,
                   std::ostream& err) {
  const CatalogSite* site = sites.catalog.find(arguments.site);
  if (site == nullptr) {
    err << "sms-fetch: " << unknown_site(arguments.site) << "\n";
    return 2;
  }
  const SiteDefinition& definition = site->definition;
  const ChosenSite chosen = sites.choose(*site);
  std::string text =
      "# " + definition.id + " (" + definition.name + "), " +
      (site->origin == SiteOrigin::built_in ? "built in" : "from " + site->file.string()) +
      "; base URL " + chosen.target.base_url + " (from the " + source_name(chosen.base_url_source) +
      ")\n";
  if (site->origin == SiteOrigin::built_in && !sites.sites_folder.empty()) {
    text += "# To mend it, save this as " +
            (sites.sites_folder / (definition.id + ".toml")).string() + " and edit it there.\n";
  }
  text += site->text;
  if (!text.empty() && text.back() != '\n') {
    text += '\n';
  }
  out << text;
  out.flush();
  return 0;
}

}  // namespace sms::cli
