#pragma once

// Decoding of \uXXXX, %uXXXX and %XX escapes as a script engine would read
// them: the text is prepared as the body of a single-quoted string literal,
// the literal is read as an ECMAScript (ES5, non-strict) engine reads it, and
// unescape() is applied to the string it denotes.

#include <optional>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms {

// The text with its escapes decoded. CR LF pairs, apostrophes and "{$}" are
// carried through the literal by placeholders; when the literal does not
// compile (or denotes an empty string), the prepared text's bytes are read as
// UTF-16LE instead.
//
// The text goes through a piece at a time: besides the text and the result,
// the work holds a fixed amount, so a page of tens of megabytes costs no copy
// of itself.
Text unicode_unescape(std::string_view text);

// The bytes read as UTF-16 little-endian text, converted to code page 936 with
// "?" for what it lacks.
Text bytes_to_text_by_charset(const Bytes& bytes);

// The value of  function xx(){var x='<body>';return unescape(x);}  called as
// xx(), or nullopt when that script does not compile. body and result are
// UTF-16 code units; lone surrogates pass through.
std::optional<std::u16string> evaluate_unescape_script(std::u16string_view body);

}  // namespace sms
