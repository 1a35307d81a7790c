// The unescape script without a script engine: the one string literal of
//   function xx(){var x='<body>';return unescape(x);}
// is read the way an ECMAScript 5 engine reads it outside strict mode, and the
// global unescape() is applied to the string it denotes (see
// unescape_script.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/unescape.h"
#include "unescape_script.h"

namespace sms {
namespace detail {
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

// Every escape is at most this many units long, backslash or "%" included
// (\uXXXX, %uXXXX): with that many at hand, what an escape means is known.
constexpr std::size_t kLongestEscape = 6;

// The units, or, when some were held back from the piece before, those
// followed by the units (put together in joined).
std::u16string_view joined_with_pending(std::u16string& pending, std::u16string_view units,
                                        std::u16string& joined) {
  if (pending.empty()) {
    return units;
  }
  joined = std::move(pending);
  pending.clear();
  joined += units;
  return joined;
}

bool ends_plain_run(char16_t unit) {
  return unit == u'\\' || unit == u'\'' || is_line_terminator(unit);
}

}  // namespace

bool LiteralReader::read(std::u16string_view units, bool last, std::u16string& value) {
  if (failed_) {
    return false;
  }
  std::u16string joined;
  const std::u16string_view body = joined_with_pending(pending_, units, joined);
  const std::size_t n = body.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run_start = i;
    while (i < n && !ends_plain_run(body[i])) {
      ++i;
    }
    value.append(body.substr(run_start, i - run_start));
    if (i == n) {
      break;
    }
    if (body[i] != u'\\') {
      failed_ = true;  // a raw apostrophe or line break ends the literal early
      return false;
    }
    if (!last && n - i < kLongestEscape) {
      break;  // the escape may go on in the next piece
    }
    ++i;
    if (i == n) {
      failed_ = true;  // the backslash escapes the closing quote
      return false;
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
        if (i < n && body[i] == u'\n') {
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
          failed_ = true;
          return false;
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
          for (int more = 0; more < 2 && i < n && is_octal_digit(body[i]); ++more) {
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
  pending_.assign(body.substr(i));
  return true;
}

void Unescaper::write(std::u16string_view units, bool last, std::u16string& result) {
  std::u16string joined;
  const std::u16string_view text = joined_with_pending(pending_, units, joined);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t percent = text.find(u'%', i);
    const std::size_t run_end = percent == std::u16string_view::npos ? n : percent;
    result.append(text.substr(i, run_end - i));
    i = run_end;
    if (i == n) {
      break;
    }
    if (!last && n - i < kLongestEscape) {
      break;  // the escape may go on in the next piece
    }
    if (i + 1 < n && text[i + 1] == u'u') {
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
    result += text[i++];
  }
  pending_.assign(text.substr(i));
}

}  // namespace detail

std::optional<std::u16string> evaluate_unescape_script(std::u16string_view body) {
  std::u16string literal;
  literal.reserve(body.size());
  if (!detail::LiteralReader().read(body, true, literal)) {
    return std::nullopt;
  }
  std::u16string value;
  value.reserve(literal.size());
  detail::Unescaper().write(literal, true, value);
  return value;
}

}  // namespace sms
