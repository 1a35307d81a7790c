#include "sites/built_in_sites.h"

#include <array>
#include <stdexcept>
#include <string>

#include "built_in_texts.h"
#include "sites/definition_loader.h"
#include "sites/site_urls.h"

namespace sms {
namespace {

std::size_t index_of(int interface_number) {
  if (interface_number < 1 || interface_number > kInterfaceCount) {
    throw std::out_of_range("interface number must be 1..4, not " +
                            std::to_string(interface_number));
  }
  return static_cast<std::size_t>(interface_number - 1);
}

std::array<SiteDefinition, kInterfaceCount> read_built_in() {
  std::array<SiteDefinition, kInterfaceCount> definitions;
  for (int slot = 1; slot <= kInterfaceCount; ++slot) {
    const std::string id = slot_id(slot);
    LoadedDefinition loaded =
        parse_definition(id, built_in_definition_text(slot), "built-in " + id + ".toml");
    if (!loaded.definition) {
      // The files are checked by the tests; this is a build gone wrong.
      throw std::logic_error(describe(*loaded.error));
    }
    definitions[index_of(slot)] = std::move(*loaded.definition);
  }
  return definitions;
}

}  // namespace

std::string_view built_in_definition_text(int interface_number) {
  const std::string id = slot_id(static_cast<int>(index_of(interface_number)) + 1);
  for (const detail::BuiltInText& text : detail::built_in_texts()) {
    if (text.id == id) {
      return text.text;
    }
  }
  throw std::logic_error("the build holds no " + id + ".toml");
}

const SiteDefinition& built_in_definition(int interface_number) {
  static const std::array<SiteDefinition, kInterfaceCount> definitions = read_built_in();
  return definitions[index_of(interface_number)];
}

}  // namespace sms
