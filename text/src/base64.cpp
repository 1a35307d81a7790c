#include "text/base64.h"

#include <array>
#include <string_view>

#include "text/message_pump.h"
#include "text/primitives.h"

namespace sms {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kNotInAlphabet = -1;

// Value of each byte in the alphabet. The byte 0 stands for a position past
// the end of the text and counts as "A".
constexpr std::array<int, 256> kDecodeTable = [] {
  std::array<int, 256> table{};
  for (int& value : table) {
    value = kNotInAlphabet;
  }
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  table[0] = 0;
  return table;
}();

constexpr int kGroupReadCompletely = 5;

}  // namespace

Bytes base64_decode(const Text& text, bool trim_trailing_zeros) {
  const Text cleaned = replace_text(remove_spaces(text), "\r\n", "");
  const std::size_t length = cleaned.size();
  const std::size_t groups = length / 4 + (length % 4 != 0 ? 1 : 0);

  Bytes result;
  result.reserve(groups * 3);
  // The slots live for the whole call: a group that stops early leaves the
  // later slots with the previous group's values.
  std::array<std::uint8_t, 4> slots{};
  int stop_slot = kGroupReadCompletely;
  for (std::size_t group = 0; group < groups; ++group) {
    stop_slot = kGroupReadCompletely;
    for (std::size_t slot = 0; slot < 4; ++slot) {
      const std::size_t position = group * 4 + slot;
      const auto byte = static_cast<std::uint8_t>(position < length ? cleaned[position] : 0);
      slots[slot] = byte;
      const int value = kDecodeTable[byte];
      if (value == kNotInAlphabet) {
        stop_slot = static_cast<int>(slot) + 1;
        break;
      }
      slots[slot] = static_cast<std::uint8_t>(value);
    }
    const int a = slots[0];
    const int b = slots[1];
    const int c = slots[2];
    const int d = slots[3];
    result.push_back(static_cast<std::uint8_t>((a * 4) | (b / 16)));
    result.push_back(static_cast<std::uint8_t>((b * 16) | (c / 4)));
    result.push_back(static_cast<std::uint8_t>((c * 64) | d));
    message_pump();
  }
  // The stop slot of the last group says how many of the decoded bytes were
  // never read; a stop at slot 1 also takes the previous group's last byte.
  if (stop_slot < kGroupReadCompletely) {
    const auto cut = static_cast<std::size_t>(kGroupReadCompletely - stop_slot);
    result.resize(result.size() > cut ? result.size() - cut : 0);
  }
  return trim_trailing_zeros ? strip_trailing_zero_bytes(result) : result;
}

Bytes strip_trailing_zero_bytes(const Bytes& bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == 0) {
    --end;
  }
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

Text base64_encode(const Bytes& bytes) {
  Text result;
  result.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    result += kAlphabet[(group >> 18) & 63];
    result += kAlphabet[(group >> 12) & 63];
    result += kAlphabet[(group >> 6) & 63];
    result += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const unsigned group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    result += kAlphabet[(group >> 18) & 63];
    result += kAlphabet[(group >> 12) & 63];
    result += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    result += '=';
  }
  return result;
}

}  // namespace sms
