// Base64 both ways. The input's bytes are encoded and must decode back,
// also with spaces and line breaks put between the characters; as a text,
// the input decodes without fail, like a strict decoder wherever it is
// well-formed Base64, and the trim option only takes zero bytes off the end.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/base64.h"
#include "text/primitives.h"

namespace {

using sms::Bytes;
using sms::Text;
using sms::fuzz::check;

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabet_value(char c) {
  const std::size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// RFC 4648 decoding of a text made of alphabet characters only, then at most
// two "=" that complete the last group of four; nothing for any other text,
// and nothing for a lone character in the last group (it makes no byte).
// Unpadded, the last group may be short; padded says whether it was.
std::optional<Bytes> strict_decode(const Text& text, bool& padded) {
  std::size_t data_length = text.size();
  while (data_length > 0 && text[data_length - 1] == '=') {
    --data_length;
  }
  const std::size_t padding = text.size() - data_length;
  padded = padding > 0;
  if (padding > 2 || (padded && text.size() % 4 != 0) || data_length % 4 == 1) {
    return std::nullopt;
  }
  Bytes bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data_length; ++i) {
    const int value = alphabet_value(text[i]);
    if (value < 0) {
      return std::nullopt;
    }
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return bytes;
}

void check_encoding(const Bytes& bytes) {
  const Text encoded = sms::base64_encode(bytes);
  check(encoded.size() == (bytes.size() + 2) / 3 * 4, "four characters per group of three bytes");
  const std::size_t padding = (3 - bytes.size() % 3) % 3;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const bool pad_slot = i + padding >= encoded.size();
    check(pad_slot ? encoded[i] == '=' : alphabet_value(encoded[i]) >= 0,
          "the alphabet, then the padding the length calls for");
  }
  check(sms::base64_decode(encoded) == bytes, "decoding undoes encoding");

  // The decoder drops spaces (ASCII and full-width) and CR LF pairs wherever
  // they stand.
  static const Text kBreaks[] = {" ", "\r\n", "\xA1\xA1", "  \r\n"};
  const std::size_t every = 1 + bytes.size() % 7;
  Text spread;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (i % every == 0) {
      spread += kBreaks[(i / every + bytes.size()) % 4];
    }
    spread += encoded[i];
  }
  check(sms::base64_decode(spread) == bytes, "spaces and line breaks do not count");
}

void check_decoding(const Text& text) {
  const Bytes decoded = sms::base64_decode(text);
  const Bytes trimmed = sms::base64_decode(text, true);
  check(trimmed.size() <= decoded.size() &&
            std::equal(trimmed.begin(), trimmed.end(), decoded.begin()),
        "trimming keeps the front");
  for (std::size_t i = trimmed.size(); i < decoded.size(); ++i) {
    check(decoded[i] == 0, "trimming takes only zero bytes");
  }
  check(trimmed.empty() || trimmed.back() != 0, "trimming takes every zero byte at the end");
  check(trimmed == sms::strip_trailing_zero_bytes(decoded), "the trim option is the strip");

  bool padded = false;
  const std::optional<Bytes> strict = strict_decode(text, padded);
  if (!strict) {
    return;
  }
  if (padded || text.size() % 4 == 0) {
    check(decoded == *strict, "well-formed Base64 decodes as the standard says");
    return;
  }
  // A short last group reads as if filled up with "A": the standard bytes
  // first, a whole group in all.
  check(strict->size() <= decoded.size() &&
            std::equal(strict->begin(), strict->end(), decoded.begin()),
        "a short last group starts with the standard bytes");
  const Text filled = text + Text(4 - text.size() % 4, 'A');
  check(decoded == strict_decode(filled, padded), "a short last group is filled up with \"A\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Bytes raw(bytes, bytes + size);
  check_encoding(raw);
  check_decoding(sms::bytes_to_text(raw));
  return 0;
}
