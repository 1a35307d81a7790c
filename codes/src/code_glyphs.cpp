#include "code_glyphs.h"

#include <string>

#include "text/codepage.h"

namespace sms::code_finder {
namespace {

char32_t normalised(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) {
    return c - 0xFEE0;  // full-width ASCII forms
  }
  switch (c) {
    case U'\t':
    case U'\r':
    case U'\n':
    case 0x00A0:  // no-break space
    case 0x3000:  // ideographic space
      return U' ';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return U'-';
    case 0x2022:  // bullet
    case 0x25CF:  // black circle
    case 0x00D7:  // multiplication sign
      return U'*';
    default:
      return c;
  }
}

// A double-byte character decoded on its own, so that offsets stay exact even
// where the bytes are not valid code page 936.
char32_t decode_pair(std::string_view pair) {
  const std::u16string units = ansi_to_utf16(pair);
  if (units.size() != 1 || (units[0] >= 0xD800 && units[0] <= 0xDFFF)) {
    return 0xFFFD;
  }
  return units[0];
}

}  // namespace

Glyphs read_glyphs(const Text& content) {
  Glyphs glyphs;
  glyphs.reserve(content.size());
  const std::string_view bytes = content;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    Glyph glyph;
    glyph.offset = i;
    if (lead < 0x80) {
      glyph.ch = lead;
      glyph.length = 1;
    } else if (i + 1 < bytes.size()) {
      glyph.ch = decode_pair(bytes.substr(i, 2));
      glyph.length = 2;
    } else {
      glyph.ch = 0xFFFD;  // a lead byte without its trail byte
      glyph.length = 1;
    }
    glyph.ch = normalised(glyph.ch);
    glyphs.push_back(glyph);
    i += glyph.length;
  }
  return glyphs;
}

bool matches_at(const Glyphs& glyphs, std::size_t i, std::u32string_view word, bool fold_case) {
  if (i + word.size() > glyphs.size()) {
    return false;
  }
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char32_t c = fold_case ? to_lower(glyphs[i + k].ch) : glyphs[i + k].ch;
    if (c != word[k]) {
      return false;
    }
  }
  return true;
}

bool letters_end_with(const Glyphs& glyphs, std::size_t end, std::u32string_view word) {
  std::size_t k = word.size();
  std::size_t i = end;
  while (k > 0) {
    if (i == 0) {
      return false;
    }
    --i;
    if (glyphs[i].ch == U' ' || glyphs[i].ch == U'-') {
      continue;
    }
    if (to_lower(glyphs[i].ch) != word[k - 1]) {
      return false;
    }
    --k;
  }
  return true;
}

}  // namespace sms::code_finder
