#include "search_folding.h"

#include "text/codepage.h"
#include "text/folding.h"

namespace sms::history_detail {
namespace {

// The code point at text[i], moving i past it; U+FFFD for a broken sequence.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(text[i++]);
  if (byte < 0x80) {
    return byte;
  }
  int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
  if (more < 0) {
    return 0xFFFD;
  }
  char32_t point = byte & (0x3F >> more);
  for (; more > 0; --more) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      return 0xFFFD;
    }
    point = (point << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return point;
}

// Characters NFKC_Casefold leaves as they are, and that compose with
// nothing that may follow them here: the unified ideographs, and the
// punctuation 、。《》「」『』【】 and “”.
bool folds_to_itself(char32_t point) {
  return (point >= 0x4E00 && point <= 0x9FFF) || point == 0x3001 || point == 0x3002 ||
         (point >= 0x300A && point <= 0x3011) || point == 0x201C || point == 0x201D;
}

void append_utf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t point = text[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    append_utf8(out, point);
  }
  return out;
}

}  // namespace

std::string fold_for_search(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t point = next_code_point(text, i);
    // Full-width ASCII (，：！ and the rest) and the ideographic space are
    // compatibility forms of ASCII.
    const char32_t plain = point >= 0xFF01 && point <= 0xFF5E ? point - 0xFEE0
                           : point == 0x3000                  ? U' '
                                                              : point;
    if (plain < 0x80) {
      folded += static_cast<char>(plain >= 'A' && plain <= 'Z' ? plain + ('a' - 'A') : plain);
    } else if (folds_to_itself(point)) {
      folded.append(text.substr(start, i - start));
    } else {
      return utf16_to_utf8(fold_case_and_width(utf8_to_ansi(std::string(text))));
    }
  }
  return folded;
}

std::size_t character_count(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

}  // namespace sms::history_detail
