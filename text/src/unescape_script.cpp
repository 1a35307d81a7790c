// The unescape script without a script engine: the one string literal of
//   function xx(){var x='<body>';return unescape(x);}
// is read the way an ECMAScript 5 engine reads it outside strict mode, and the
// global unescape() is applied to the string it denotes.
//
// Everything works on UTF-16 code units, as the engine does: a lone surrogate
// is an ordinary code unit in the source and in the result.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/unescape.h"

namespace sms {
namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool is_line_terminator(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == kLineSeparator || unit == kParagraphSeparator;
}

// The value of a hex digit (either case), or -1.
int hex_digit_value(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') {
    return unit - u'0';
  }
  if (unit >= u'a' && unit <= u'f') {
    return unit - u'a' + 10;
  }
  if (unit >= u'A' && unit <= u'F') {
    return unit - u'A' + 10;
  }
  return -1;
}

// The number spelled by `count` hex digits at `start`, or nullopt when the text
// is too short or one of them is not a hex digit.
std::optional<char16_t> read_hex(std::u16string_view text, std::size_t start, std::size_t count) {
  if (start > text.size() || text.size() - start < count) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (std::size_t i = start; i < start + count; ++i) {
    const int digit = hex_digit_value(text[i]);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(value);
}

bool is_octal_digit(char16_t unit) {
  return unit >= u'0' && unit <= u'7';
}

// The string denoted by the literal '<body>', or nullopt when  '<body>'  is
// not one complete single-quoted literal (the script would not compile, or,
// for a raw apostrophe, the rest of the body would be read as code, which is
// never run here).
std::optional<std::u16string> read_single_quoted_literal(std::u16string_view body) {
  std::u16string value;
  value.reserve(body.size());
  std::size_t i = 0;
  while (i < body.size()) {
    const char16_t unit = body[i++];
    if (unit == u'\'' || is_line_terminator(unit)) {
      return std::nullopt;
    }
    if (unit != u'\\') {
      value += unit;
      continue;
    }
    if (i == body.size()) {
      return std::nullopt;  // the backslash escapes the closing quote
    }
    const char16_t escaped = body[i++];
    switch (escaped) {
      case u'b':
        value += u'\b';
        break;
      case u't':
        value += u'\t';
        break;
      case u'n':
        value += u'\n';
        break;
      case u'v':
        value += u'\v';
        break;
      case u'f':
        value += u'\f';
        break;
      case u'r':
        value += u'\r';
        break;
      case u'\r':  // line continuation; CR LF counts as one line terminator
        if (i < body.size() && body[i] == u'\n') {
          ++i;
        }
        break;
      case u'\n':
      case kLineSeparator:
      case kParagraphSeparator:
        break;
      case u'x':
      case u'u': {
        // Exactly two or four hex digits; "\u{" is a later edition's syntax.
        const std::size_t digits = escaped == u'x' ? 2 : 4;
        const std::optional<char16_t> code = read_hex(body, i, digits);
        if (!code) {
          return std::nullopt;
        }
        value += *code;
        i += digits;
        break;
      }
      default:
        if (is_octal_digit(escaped)) {
          // Legacy octal escape of non-strict code: as many octal digits as
          // keep the value below 256, at most three ("\0" alone is U+0000,
          // "\08" is U+0000 followed by "8").
          unsigned code = escaped - u'0';
          for (int more = 0; more < 2 && i < body.size() && is_octal_digit(body[i]); ++more) {
            const unsigned next = code * 8 + (body[i] - u'0');
            if (next > 0xFF) {
              break;
            }
            code = next;
            ++i;
          }
          value += static_cast<char16_t>(code);
        } else {
          // Quotes, backslash, "8", "9" and every other character stand for
          // themselves.
          value += escaped;
        }
        break;
    }
  }
  return value;
}

// The global unescape(): %uXXXX and %XX (either case of hex digits) become the
// code unit they spell; everything else, malformed escapes included, stays.
std::u16string unescape(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'%') {
      if (i + 1 < text.size() && text[i + 1] == u'u') {
        if (const std::optional<char16_t> code = read_hex(text, i + 2, 4)) {
          result += *code;
          i += 6;
          continue;
        }
      }
      if (const std::optional<char16_t> code = read_hex(text, i + 1, 2)) {
        result += *code;
        i += 3;
        continue;
      }
    }
    result += text[i++];
  }
  return result;
}

}  // namespace

std::optional<std::u16string> evaluate_unescape_script(std::u16string_view body) {
  std::optional<std::u16string> literal = read_single_quoted_literal(body);
  if (!literal) {
    return std::nullopt;
  }
  return unescape(*literal);
}

}  // namespace sms
