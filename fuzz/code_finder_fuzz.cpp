// The code finder on arbitrary bytes: besides never crashing, whatever it
// reports is a code of the allowed form standing in the bytes its span covers;
// and a service found is a piece of the content.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "codes/message_service.h"
#include "codes/verification_code.h"
#include "text/codepage.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool is_code_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters and digits of a span, full-width forms folded to ASCII.
std::string code_characters(const sms::Text& span) {
  std::string characters;
  for (char16_t unit : sms::ansi_to_utf16(span)) {
    if (unit >= 0xFF10 && unit <= 0xFF5A) {
      unit = static_cast<char16_t>(unit - 0xFEE0);
    }
    if (unit < 0x80 && is_code_character(static_cast<char>(unit))) {
      characters += static_cast<char>(unit);
    }
  }
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sms::Text content(reinterpret_cast<const char*>(data), size);
  content = content.substr(0, content.find('\0'));  // a text never holds a zero byte
  if (const auto service = sms::find_service(content)) {
    check(!service->empty() && content.find(*service) != sms::Text::npos);
  }
  const auto found = sms::find_verification_code(content);
  if (!found) {
    return 0;
  }
  const std::string& code = found->code;
  check(code.size() >= 4 && code.size() <= 8);
  bool digit = false;
  for (char c : code) {
    check(is_code_character(c));
    digit = digit || (c >= '0' && c <= '9');
  }
  check(digit);
  check(found->offset + found->length <= content.size());
  check(code_characters(content.substr(found->offset, found->length)) == code);
  return 0;
}
