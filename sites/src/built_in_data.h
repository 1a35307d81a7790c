#pragma once

// The built-in site definitions, generated into the build from
// sites/definitions by built_in_sites_generator: each file as it stands and
// the definition it gives, read when the program was built.

#include <span>
#include <string_view>
#include <vector>

#include "sites/site_definition.h"

namespace sms::detail {

struct BuiltInText {
  std::string_view id;    // "interface1" ...
  std::string_view text;  // the TOML file, byte for byte
};

// In the order of their ids.
std::span<const BuiltInText> built_in_texts();

// What the texts give, in the same order.
std::vector<SiteDefinition> built_in_definitions();

}  // namespace sms::detail
