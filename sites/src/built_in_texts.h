#pragma once

// The built-in site definitions as their files hold them, generated into the
// build from sites/definitions.

#include <span>
#include <string_view>

namespace sms::detail {

struct BuiltInText {
  std::string_view id;    // "interface1" ...
  std::string_view text;  // the TOML file, byte for byte
};

// In the order of their ids.
std::span<const BuiltInText> built_in_texts();

}  // namespace sms::detail
