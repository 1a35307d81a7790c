#include "sites/built_in_sites.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "built_in_data.h"
#include "sites/site_urls.h"

namespace sms {
namespace {

// The generated data holds interface1 .. interface4 in this order (the
// build lists the files so, and the generator refuses any other).
std::size_t index_of(int interface_number) {
  if (interface_number < 1 || interface_number > kInterfaceCount) {
    throw std::out_of_range("interface number must be 1..4, not " +
                            std::to_string(interface_number));
  }
  return static_cast<std::size_t>(interface_number - 1);
}

}  // namespace

std::string_view built_in_definition_text(int interface_number) {
  return detail::built_in_texts()[index_of(interface_number)].text;
}

const SiteDefinition& built_in_definition(int interface_number) {
  static const std::vector<SiteDefinition> definitions = detail::built_in_definitions();
  return definitions[index_of(interface_number)];
}

}  // namespace sms
