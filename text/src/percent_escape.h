#pragma once

// The byte a %XX escape stands for, as url_decode reads it.

#include <array>
#include <cstddef>
#include <string_view>

namespace sms::detail {

// Value of the hex digit c, upper or lower case; -2 for anything else, the
// value the decoder gives a byte it does not find in "0123456789ABCDEF".
inline constexpr std::array<int, 256> kHexValue = [] {
  std::array<int, 256> table{};
  for (int& value : table) {
    value = -2;
  }
  for (int i = 0; i < 10; ++i) {
    table['0' + i] = i;
  }
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = 10 + i;
    table['a' + i] = 10 + i;
  }
  return table;
}();

// The byte of the escape whose "%" is at `at`. A digit past the end of the
// text counts 0; the two bytes after "%" are used up whatever they hold, and
// the low eight bits of the sum are the byte (0 adds nothing).
inline unsigned char escaped_byte(std::string_view text, std::size_t at) {
  const auto digit = [text](std::size_t i) {
    return i < text.size() ? kHexValue[static_cast<unsigned char>(text[i])] : 0;
  };
  return static_cast<unsigned char>((digit(at + 1) * 16 + digit(at + 2)) & 0xFF);
}

}  // namespace sms::detail
