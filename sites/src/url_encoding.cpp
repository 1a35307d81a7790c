#include "sites/url_encoding.h"

#include <string>

#include "text/codepage.h"

namespace sms {
namespace {

bool is_alphanumeric(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

void append_escape(Text& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

Text encode_path_segment(const Text& text) {
  Text out;
  for (unsigned char byte : ansi_to_utf8(text)) {
    if (is_alphanumeric(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out += static_cast<char>(byte);
    } else {
      append_escape(out, byte);
    }
  }
  return out;
}

Text encode_form_value(const Text& text) {
  Text out;
  for (unsigned char byte : ansi_to_utf8(text)) {
    if (is_alphanumeric(byte) || byte == '*' || byte == '-' || byte == '.' || byte == '_') {
      out += static_cast<char>(byte);
    } else if (byte == ' ') {
      out += '+';
    } else {
      append_escape(out, byte);
    }
  }
  return out;
}

}  // namespace sms
