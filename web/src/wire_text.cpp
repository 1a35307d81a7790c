#include "wire_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "text/codepage.h"
#include "text/percent_encoding.h"

namespace sms::detail {
namespace {

std::string trim_blanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool has_line_break(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// Texts never hold a zero byte; a header line from the network may.
Text as_text(std::string utf8) {
  utf8.erase(std::remove(utf8.begin(), utf8.end(), '\0'), utf8.end());
  return utf8_to_ansi(utf8);
}

}  // namespace

std::string url_for_wire(const Text& url) {
  // The conversion comes first, so the escapes are those of UTF-8 bytes. The predicate accepts
  // 0x21 to 0x7E, '%' included, which leaves an existing "%20" as it is.
  return percent_encode(ansi_to_utf8(url),
                        [](unsigned char byte) { return byte > 0x20 && byte < 0x7F; });
}

std::optional<std::string> header_entry_for_wire(const HeaderPair& header) {
  const std::string name = ansi_to_utf8(header.first);
  const std::string value = ansi_to_utf8(header.second);
  // A line break would end this header and begin another, so such an entry is refused whole.
  if (name.empty() || has_line_break(name) || has_line_break(value)) {
    return std::nullopt;
  }
  // A value of nothing but blanks would read as "do not send" as well.
  if (value.find_first_not_of(" \t") == std::string::npos) {
    // libcurl takes "Name;" as a header with an empty value, whereas "Name:" would suppress it.
    return name + ";";
  }
  return name + ": " + value;
}

std::optional<Text> response_header_line_as_text(const std::string& wire_line) {
  // A status line such as "HTTP/1.1 200 OK" has no colon and gives nullopt.
  const std::size_t colon = wire_line.find(':');
  if (colon == std::string::npos) {
    return std::nullopt;
  }
  return as_text(trim_blanks(wire_line.substr(0, colon)) + ": " +
                 trim_blanks(wire_line.substr(colon + 1)));
}

std::optional<std::string> set_cookie_value(const std::string& wire_line) {
  constexpr std::string_view kName = "set-cookie";
  const std::size_t colon = wire_line.find(':');
  if (colon == std::string::npos) {
    return std::nullopt;
  }
  const std::string name = trim_blanks(wire_line.substr(0, colon));
  const bool named =
      std::equal(name.begin(), name.end(), kName.begin(), kName.end(),
                 [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  if (!named) {
    return std::nullopt;
  }
  return trim_blanks(wire_line.substr(colon + 1));
}

Text continuation_as_text(const std::string& wire_line) {
  // The single leading blank still marks the line as continuing the header before it.
  return as_text(" " + trim_blanks(wire_line));
}

}  // namespace sms::detail
