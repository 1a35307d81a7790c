#pragma once

// Reading a site definition from its TOML text. Every key is checked: an
// unknown key, a missing or empty marker, a path without the number's place,
// a bad base URL or a text that is not TOML makes the whole definition
// unusable, and the first such problem (by line) is said, in English for the
// command line and in Chinese for the window's log.
//
//   name = "接口1"
//
//   [numbers]
//   pages = ["/"]
//   number = { left = "+86", right = "</h3>" }
//   country = "+86"
//
//   [message]
//   path = "/info/86{number}.html"
//   block = { left = "<!--End Share-->", right = "<!--End Share-->" }
//   sender = { left = 'header-phone">', right = "<" }
//   content = { left = 'msg-body">', right = "<" }
//   time = { left = 'header-time">', right = "<" }
//
// The README documents every key.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sites/site_definition.h"
#include "text/types.h"

namespace sms {

// Far above any real definition; a larger file is refused unread.
inline constexpr std::size_t kMaxDefinitionBytes = 1024 * 1024;
// Far above the ten pages of interface 4; every page is asked for at once.
inline constexpr std::size_t kMaxNumberPages = 100;

struct DefinitionError {
  std::string file;   // the path as given
  int line = 0;       // 1-based; 0 when it concerns the file as a whole
  std::string what;   // English, one line
  Text what_chinese;  // the same in Chinese, code page 936
  // A user's file for interface1..4 that cannot be used: the built-in
  // definition of that slot stays in use. 0 otherwise.
  int built_in_kept = 0;
};

struct LoadedDefinition {
  std::optional<SiteDefinition> definition;
  std::optional<DefinitionError> error;  // set exactly when definition is not
  std::string text;                      // load_definition_file: the file's bytes
};

// Whether an id can name a site: 1 to 64 letters, digits, "-", "_" and ".",
// starting with a letter or a digit.
bool is_site_id(std::string_view id);

// The definition of the site id in text; file names the source in errors.
LoadedDefinition parse_definition(std::string_view id, std::string_view text,
                                  const std::string& file);

// The definition in a file, the site's id its name without ".toml". A file
// that cannot be read, or is larger than kMaxDefinitionBytes, is an error
// like any other.
LoadedDefinition load_definition_file(const std::filesystem::path& file);

// "FILE:LINE: what", or "FILE: what" when line is 0, and what stays in use
// instead; for the command line.
std::string describe(const DefinitionError& error);

// The window's log line, code page 936, ending in "\r\n":
// "站点定义 FILE 第N行：what_chinese。这个站点未载入。\r\n".
Text definition_error_line(const DefinitionError& error);

}  // namespace sms
