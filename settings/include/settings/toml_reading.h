#pragma once

// Every TOML text of the program (the settings file, the site definitions)
// is read here. TOML allows characters outside ASCII only in strings and
// comments. Where one stands elsewhere, or in a """ string right after a
// backslash (or after a line-ending backslash and the white space it skips),
// the toml++ of Debian 12 (3.3) asks whether it is white space with a table
// that has gaps and reaches code it marks unreachable: the outcome is
// undefined. So the text is first read with those characters as "`" (a
// character TOML allows in strings and comments alone), and read as it is
// only when that shows them to stand where toml++ reads them safely.

#include <toml++/toml.h>

#include <string>
#include <string_view>
#include <variant>

namespace sms {

struct TomlFailure {
  int line = 0;             // 1-based
  std::string description;  // English, one line
};

std::variant<toml::table, TomlFailure> read_toml(std::string_view text);

}  // namespace sms
