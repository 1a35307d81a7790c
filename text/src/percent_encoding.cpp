/*
 * Percent-encodes bytes in one pass, copying those the caller keeps.
 */
#include "text/percent_encoding.h"

namespace sms {

std::string percent_encode(std::string_view bytes, KeepByte keep, bool space_as_plus) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (const char c : bytes) {
    // Unsigned, so 0xE4 gives digit indexes 14 and 4 instead of a negative one.
    const auto byte = static_cast<unsigned char>(c);
    // keep is asked first, so a kept space never becomes "+".
    if (keep(byte)) {
      encoded += c;
    } else if (space_as_plus && byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace sms
