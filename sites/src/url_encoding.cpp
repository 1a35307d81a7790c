/*
 * Converts ANSI text to UTF-8, then percent-encodes the bytes outside the set kept for its
 * destination, a path segment or a form value.
 */
#include "sites/url_encoding.h"

#include "text/codepage.h"
#include "text/percent_encoding.h"

namespace sms {
namespace {

bool is_alphanumeric(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

}  // namespace

Text encode_path_segment(const Text& text) {
  return percent_encode(ansi_to_utf8(text), [](unsigned char byte) {
    return is_alphanumeric(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
  });
}

// Differs from a path segment: "*" stays, "~" is escaped and a space becomes "+".
Text encode_form_value(const Text& text) {
  return percent_encode(
      ansi_to_utf8(text),
      [](unsigned char byte) {
        return is_alphanumeric(byte) || byte == '*' || byte == '-' || byte == '.' || byte == '_';
      },
      /*space_as_plus=*/true);
}

}  // namespace sms
