// The escape decoder. Every input is read twice:
//
// - as a text of any bytes: no crash, no zero byte in the result, the same
//   result whether the text goes through whole or in pieces of one or two
//   bytes, and that result the one the whole-text steps give; a text with
//   nothing to decode (whole characters, no backslash, percent sign or line
//   break, neither "{$}" nor the right single quote that stands for an
//   apostrophe) comes back unchanged;
// - as a text of whole characters written with a fuzzer-chosen escape for
//   each character (\uXXXX, %uXXXX, %XX, \xXX, octal, the one-letter and the
//   identity escapes of a script literal, or the character itself where it
//   may stand as it is): decoding gives the text back.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/primitives.h"
#include "text/reference.h"
#include "text/unescape.h"
#include "unescape_pieces.h"

namespace {

using sms::Text;
using sms::fuzz::check;

constexpr char16_t kRightSingleQuote = 0x2019;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool has_nothing_to_decode(const Text& text) {
  std::u16string units;
  if (!sms::fuzz::units_of_whole_text(text, units)) {
    return false;
  }
  for (const char16_t unit : units) {
    switch (unit) {
      case u'\\':
      case u'%':
      case u'\r':
      case u'\n':
      case kRightSingleQuote:
      case kLineSeparator:
      case kParagraphSeparator:
        return false;
      default:
        break;
    }
  }
  return text.find("{$}") == Text::npos;
}

void append_hex(Text& text, unsigned value, int digits, bool upper) {
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kUpper[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    text += (upper ? kUpper : kLower)[(value >> shift) & 0xF];
  }
}

// May the unit stand for itself on the page?
bool stands_as_itself(char16_t unit) {
  return unit != u'\\' && unit != u'%' && unit != u'\r' && unit != u'\n' &&
         unit != kLineSeparator && unit != kParagraphSeparator;
}

// One way of writing the unit that the literal and unescape() turn back into
// it. A unit the literal reads (\x, octal, one-letter, identity) must not be a
// "%", which unescape() would then read on.
Text written(char16_t unit, int form, bool upper) {
  Text text;
  switch (form) {
    case 1:
      text = "\\u";
      append_hex(text, unit, 4, upper);
      return text;
    case 2:
      text = "%u";
      append_hex(text, unit, 4, upper);
      return text;
    case 3:
      if (unit < 0x100) {
        text = "%";
        append_hex(text, unit, 2, upper);
        return text;
      }
      break;
    case 4:
      if (unit < 0x100 && unit != u'%') {
        text = "\\x";
        append_hex(text, unit, 2, upper);
        return text;
      }
      break;
    case 5:
      if (unit < 0x100 && unit != u'%') {
        text = "\\";
        text += static_cast<char>('0' + ((unit >> 6) & 7));
        text += static_cast<char>('0' + ((unit >> 3) & 7));
        text += static_cast<char>('0' + (unit & 7));
        return text;
      }
      break;
    case 6:
      switch (unit) {
        case u'\b':
          return "\\b";
        case u'\t':
          return "\\t";
        case u'\n':
          return "\\n";
        case u'\v':
          return "\\v";
        case u'\f':
          return "\\f";
        case u'\r':
          return "\\r";
        default:
          break;
      }
      break;
    case 7: {
      // "\" before a character that is no escape letter, digit or line break
      // stands for that character.
      const Text letters_and_digits = "bfnrtvux0123456789";
      const bool escape_letter =
          unit < 0x80 && letters_and_digits.find(static_cast<char>(unit)) != Text::npos;
      if (!escape_letter && stands_as_itself(unit)) {
        return "\\" + sms::fuzz::whole_character(unit);
      }
      break;
    }
    default:
      break;
  }
  if (stands_as_itself(unit)) {
    return sms::fuzz::whole_character(unit);
  }
  text = "%u";
  append_hex(text, unit, 4, upper);
  return text;
}

void check_escaped_round_trip(FuzzedDataProvider& data) {
  const Text original = sms::fuzz::whole_text(data, 64, u"\u2019");
  if (original.find("{$}") != Text::npos) {
    return;  // the decoder's own stand-in for CR LF
  }
  std::u16string units;
  check(sms::fuzz::units_of_whole_text(original, units), "a whole text is made of characters");
  Text page;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // A CR LF pair may stand as it is: the decoder carries it through.
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n' && data.ConsumeBool()) {
      page += "\r\n";
      ++i;
      continue;
    }
    const int form = data.ConsumeIntegralInRange(0, 7);
    page += written(units[i], form, data.ConsumeBool());
  }
  check(sms::unicode_unescape(page) == original, "an escaped text decodes to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Text text = sms::bytes_to_text(sms::Bytes(bytes, bytes + size));
  const Text decoded = sms::unicode_unescape(text);
  check(decoded.find('\0') == Text::npos, "a decoded text holds no zero byte");
  check(decoded == sms::reference::unicode_unescape(text), "the whole-text steps give the same");
  for (const std::size_t piece_size : {1, 2}) {
    check(sms::detail::unicode_unescape_in_pieces(text, piece_size) == decoded,
          "pieces give what the whole text gives");
  }
  if (has_nothing_to_decode(text)) {
    check(decoded == text, "a text with nothing to decode comes back unchanged");
  }

  FuzzedDataProvider data(bytes, size);
  check_escaped_round_trip(data);
  return 0;
}
