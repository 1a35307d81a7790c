#pragma once

// UTF-8 to code page 936 in one pass over the text, percent escapes decoded
// on the way when asked: what every downloaded page goes through.
//
// Runs of plain ASCII are copied sixteen bytes at a time; a well-formed
// character of two or three bytes (escaped or not) is looked up in a table
// built from ICU's converter (gbk_table.h); anything else (invalid or cut
// sequences, characters beyond the BMP) goes to ICU itself, a span at a
// time, up to the next ASCII byte, where every sequence has ended. So the
// result is byte for byte what ICU's converter gives, at a fraction of its
// cost.

#include <string_view>

#include "text/types.h"

namespace sms::detail {

// The text read as UTF-8, in code page 936: invalid sequences become "?",
// and so does every character the code page lacks. A zero byte ends the
// text. With percent_decoding every %XX escape is first decoded as
// url_decode does (a decoded zero adds nothing; a zero only ends the text
// when it stands in the text itself).
Text utf8_to_gbk(std::string_view text, bool percent_decoding);

}  // namespace sms::detail
