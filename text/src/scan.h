#pragma once

// The character-aware scan shared by the search, replace and split operations.
//
// A scan starts at a given byte and treats that byte as a character boundary;
// from there it steps two bytes over a lead byte (>= 0x80) and one byte over
// anything else. Matches only count on the boundaries of that grid.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sms::scan {

inline constexpr std::size_t npos = std::string_view::npos;

inline bool is_lead_byte(char byte) {
  return static_cast<unsigned char>(byte) >= 0x80;
}

// Bytes taken by the character at index i (a dangling lead byte still counts
// two, which moves the cursor past the end and so ends the scan).
inline std::size_t char_width(std::string_view text, std::size_t i) {
  return is_lead_byte(text[i]) ? 2 : 1;
}

inline constexpr std::array<unsigned char, 256> kFoldTable = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  }
  return table;
}();

// Folds only the ASCII letters; every other byte value stays itself.
inline unsigned char fold(char byte) {
  return kFoldTable[static_cast<unsigned char>(byte)];
}

// Whether sought matches the bytes of text at index i (the caller makes sure
// they fit).
inline bool matches_at(std::string_view text, std::size_t i, std::string_view sought,
                       bool ignore_case) {
  if (!ignore_case) {
    return std::memcmp(text.data() + i, sought.data(), sought.size()) == 0;
  }
  for (std::size_t k = 0; k < sought.size(); ++k) {
    if (fold(text[i + k]) != fold(sought[k])) {
      return false;
    }
  }
  return true;
}

// The first boundary at or after `from` (itself a boundary) where a non-empty
// sought text matches completely inside text, or npos.
//
// The exact path lets string_view::find (memchr and memcmp underneath) jump
// to each candidate and then walks the boundary cursor up to it; the cursor
// only moves forward, so the whole search stays linear in the text plus the
// cost of the candidate comparisons.
inline std::size_t find_on_boundary(std::string_view text, std::string_view sought,
                                    std::size_t from, bool ignore_case) {
  const std::size_t n = text.size();
  const std::size_t m = sought.size();
  std::size_t cursor = from;
  if (!ignore_case) {
    while (cursor < n && m <= n - cursor) {
      const std::size_t candidate = text.find(sought, cursor);
      if (candidate == npos) {
        return npos;
      }
      while (cursor < candidate) {
        cursor += char_width(text, cursor);
      }
      if (cursor == candidate) {
        return candidate;
      }
    }
    return npos;
  }
  const unsigned char first = fold(sought[0]);
  while (cursor < n && m <= n - cursor) {
    if (fold(text[cursor]) == first && matches_at(text, cursor, sought, true)) {
      return cursor;
    }
    cursor += char_width(text, cursor);
  }
  return npos;
}

// Where a scan from `from` ends: the first boundary at or past n - 1. It is
// n - 1 exactly when the text ends in a byte the scan sees as a lone
// character or a dangling lead byte.
inline std::size_t last_boundary(std::string_view text, std::size_t from) {
  std::size_t cursor = from;
  while (cursor + 1 < text.size()) {
    cursor += char_width(text, cursor);
  }
  return cursor;
}

}  // namespace sms::scan
