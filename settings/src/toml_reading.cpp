#include "settings/toml_reading.h"

#include <algorithm>

namespace sms {

namespace {

constexpr char kStandIn = '`';

bool is_ascii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool starts(std::string_view text, std::size_t at, std::string_view sought) {
  return text.substr(at, sought.size()) == sought;
}

int line_of(const toml::source_region& source) {
  return static_cast<int>(source.begin.line);
}

// The byte at a line and column of toml++'s, counted in a text of ASCII
// alone; '\0' when there is none.
char byte_at(std::string_view text, int line, int column) {
  std::size_t start = 0;
  for (int current = 1; current < line; ++current) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) {
      return '\0';
    }
    ++start;
  }
  const std::size_t at = start + static_cast<std::size_t>(std::max(column, 1) - 1);
  return at < text.size() ? text[at] : '\0';
}

// stand_ins: the text was read with "`" for the characters outside ASCII.
TomlFailure failure_of(const toml::parse_error& error, std::string_view text, bool stand_ins) {
  std::string description(error.description());
  // On one line, whatever the text quoted in it holds.
  std::replace_if(
      description.begin(), description.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  const int line = line_of(error.source());
  const char at = byte_at(text, line, static_cast<int>(error.source().begin.column));
  if (stand_ins && !is_ascii(at)) {
    const std::string quoted = std::string("'") + kStandIn + "'";
    for (std::size_t found = description.find(quoted); found != std::string::npos;
         found = description.find(quoted, found)) {
      description.replace(found, quoted.size(), "a character outside ASCII");
    }
  }
  return {line, std::move(description)};
}

// In a text whose strings and comments stand where TOML puts them: the line
// of a """ string where a character outside ASCII follows a backslash, or
// the white space after a line-ending backslash; 0 when there is none.
int line_of_unsafe_escape(std::string_view text) {
  int line = 1;
  std::size_t at = 0;
  const auto advance = [&](std::size_t count) {
    for (std::size_t i = 0; i < count && at < text.size(); ++i, ++at) {
      line += text[at] == '\n' ? 1 : 0;
    }
  };
  const auto close = [&](char quote) {  // up to two quotes more belong to the string
    std::size_t quotes = 0;
    while (quotes < 5 && at + quotes < text.size() && text[at + quotes] == quote) {
      ++quotes;
    }
    advance(quotes);
  };
  while (at < text.size()) {
    if (text[at] == '#') {
      while (at < text.size() && text[at] != '\n') {
        advance(1);
      }
    } else if (starts(text, at, "'''")) {
      advance(3);
      while (at < text.size() && !starts(text, at, "'''")) {
        advance(1);
      }
      close('\'');
    } else if (starts(text, at, R"(""")")) {
      advance(3);
      while (at < text.size() && !starts(text, at, R"(""")")) {
        if (text[at] != '\\') {
          advance(1);
          continue;
        }
        advance(1);
        const std::size_t escaped = at;
        while (at < text.size() && is_blank(text[at])) {
          advance(1);
        }
        if (at < text.size() && !is_ascii(text[at])) {
          return line;
        }
        if (at == escaped) {
          advance(1);  // the escaped character, which cannot end the string
        }
      }
      close('"');
    } else if (text[at] == '"' || text[at] == '\'') {
      const char quote = text[at];
      advance(1);
      while (at < text.size() && text[at] != quote && text[at] != '\n') {
        advance(quote == '"' && text[at] == '\\' ? 2 : 1);
      }
      advance(1);
    } else {
      advance(1);
    }
  }
  return 0;
}

}  // namespace

std::variant<toml::table, TomlFailure> read_toml(std::string_view text) {
  if (starts(text, 0, "\xEF\xBB\xBF")) {
    text.remove_prefix(3);  // a byte order mark, which toml++ skips as well
  }
  std::string stand_in(text);
  std::replace_if(
      stand_in.begin(), stand_in.end(), [](char c) { return !is_ascii(c); }, kStandIn);
  try {
    static_cast<void>(toml::parse(stand_in));  // read for its shape alone
  } catch (const toml::parse_error& error) {
    return failure_of(error, text, true);
  }
  if (const int line = line_of_unsafe_escape(text); line > 0) {
    return TomlFailure{
        line,
        "a character outside ASCII right after a backslash in a \"\"\" string, or "
        "after a line-ending backslash, cannot be read; put another character first"};
  }
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    return failure_of(error, text, false);
  }
}

}  // namespace sms
