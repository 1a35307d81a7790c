#include "text/unescape.h"

#include <optional>
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {
namespace {

// Inside the literal a CR LF pair would end it and an apostrophe would close
// it, so both travel as placeholders and are put back at the end.
const Text kLineBreakPlaceholder = "{$}";
const Text kApostropheSubstitute = "\xA1\xAF";  // U+2019 in code page 936

// A text result as it arrives from the script side: code page 936 text, which
// ends at the first U+0000.
Text text_from_utf16(std::u16string_view units) {
  return utf16_to_ansi(units.substr(0, units.find(u'\0')));
}

// The text made ready to sit between the apostrophes of the literal.
Text prepare_literal_body(const Text& text) {
  Text prepared = replace_text(text, "\r\n", kLineBreakPlaceholder);
  if (!prepared.empty() && prepared.front() == '\r') {
    prepared = bytes_to_text(replace_bytes(text_to_bytes(prepared), Bytes{0x0D}, Bytes{}, 1, 1));
  }
  if (find_text(prepared, "\\u") != -1) {
    prepared = replace_text(prepared, "\\u", "%u");  // unescape() decodes %uXXXX
  }
  return replace_text(prepared, "'", kApostropheSubstitute);
}

}  // namespace

Text unicode_unescape(const Text& text) {
  const Text prepared = prepare_literal_body(text);

  const std::optional<std::u16string> script_value =
      evaluate_unescape_script(ansi_to_utf16(prepared));
  Text result = script_value ? text_from_utf16(*script_value) : Text{};
  if (result.empty()) {
    // The literal did not compile or denotes nothing: read the prepared bytes
    // as UTF-16 instead.
    result = bytes_to_text_by_charset(text_to_bytes(prepared));
  }

  result = replace_text(result, kApostropheSubstitute, "'");
  return replace_text(result, kLineBreakPlaceholder, "\r\n");
}

Text bytes_to_text_by_charset(const Bytes& bytes) {
  // The bytes taken as UTF-16LE code units (an odd last byte makes none), up to
  // the first U+0000, in code page 936.
  return wide_to_multibyte(bytes, kCodePageGbk, true);
}

}  // namespace sms
