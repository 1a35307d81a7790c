#pragma once

// The characters of a message as the code finder reads them.

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/types.h"

namespace sms::code_finder {

// One character of the content with the bytes it takes in the code page 936
// original. Full-width ASCII forms are folded to ASCII, every kind of space
// and line break to ' ', dashes to '-' and mask dots to '*', so the rules need
// to know one form only.
struct Glyph {
  char32_t ch = 0;
  std::size_t offset = 0;
  std::size_t length = 0;
};

using Glyphs = std::vector<Glyph>;

// A range of glyph indices [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

Glyphs read_glyphs(const Text& content);

inline bool is_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
inline bool is_upper(char32_t c) {
  return c >= U'A' && c <= U'Z';
}
inline bool is_lower(char32_t c) {
  return c >= U'a' && c <= U'z';
}
inline bool is_letter(char32_t c) {
  return is_upper(c) || is_lower(c);
}
inline bool is_alnum(char32_t c) {
  return is_digit(c) || is_letter(c);
}
inline char32_t to_lower(char32_t c) {
  return is_upper(c) ? c + (U'a' - U'A') : c;
}

// The glyph at index i, or 0 outside the text, so neighbours can be looked at
// without bounds checks.
inline char32_t at(const Glyphs& glyphs, std::size_t i) {
  return i < glyphs.size() ? glyphs[i].ch : 0;
}
inline char32_t before(const Glyphs& glyphs, std::size_t i) {
  return i > 0 ? glyphs[i - 1].ch : 0;
}

// Whether word matches the glyphs at index i; ASCII letters of the text are
// compared in lower case when fold_case is set (word is then lower case).
bool matches_at(const Glyphs& glyphs, std::size_t i, std::u32string_view word, bool fold_case);

// Whether the glyphs that end at index end, spaces and hyphens left out, end
// with word (lower case, compared with the text folded to lower case).
bool letters_end_with(const Glyphs& glyphs, std::size_t end, std::u32string_view word);

}  // namespace sms::code_finder
