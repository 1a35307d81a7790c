#pragma once

// Percent decoding and the conversions between code page 936 and Unicode.
//
// Code page 936 here is the table ICU names windows-936-2000 (the euro sign is
// the byte 80).
// Decoding UTF-8 turns invalid sequences into U+FFFD; encoding to code page 936
// turns every character the code page lacks into "?" (no best-fit mapping).

#include <cstddef>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms {

inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// Decodes every %XX escape (lower-case digits too; a missing or non-hex digit
// has a fixed odd value, so malformed escapes still make one byte; a decoded
// zero byte is dropped). "+" stays "+". With convert_utf8 the result, read as
// UTF-8, is converted to code page 936.
Text url_decode(const Text& text, bool convert_utf8 = false);

// url_decode of bytes the caller holds, without a copy of them first (a page
// of tens of megabytes is then held once, not twice).
Text url_decode_view(std::string_view text, bool convert_utf8 = false);

// UTF-8 bytes to the same characters in code page 936.
Text utf8_to_ansi(const Text& utf8);

// Bytes that are code page 936 already (a page served in GBK), as a text of
// whole characters: ASCII, the euro sign 80 and every double-byte character
// of the code page stay as they are; a GB18030 four-byte sequence becomes one
// "?", and so does a pair the code page does not map, and every other byte
// that begins no character (a lead byte before a byte that cannot follow it
// becomes "?" and that byte is read on its own, so no ASCII byte is lost).
// A zero byte ends the text. With percent_decoding every %XX escape is
// decoded first, as url_decode does, as bytes of the code page.
Text gbk_to_ansi(std::string_view gbk, bool percent_decoding = false);

// The UTF-16LE buffer of the text, terminating zero unit included, reading the
// text in code_page (UTF-8 when use_code_page is false).
Bytes multibyte_to_wide(const Text& text, int code_page, bool use_code_page);

// The UTF-16LE buffer (up to its first zero unit) as text in code_page (code
// page 936, the program's ANSI code page, when use_code_page is false).
Text wide_to_multibyte(const Bytes& utf16, int code_page, bool use_code_page);

// The edges of the program: the window system speaks UTF-16, libcurl UTF-8.
std::u16string ansi_to_utf16(std::string_view ansi);
Text utf16_to_ansi(std::u16string_view utf16);
std::string ansi_to_utf8(std::string_view ansi);

// Source files are UTF-8; the program's own Chinese texts become code page 936
// through this literal:  "接口1"_gbk.
namespace literals {
Text operator""_gbk(const char* utf8, std::size_t length);
}  // namespace literals

}  // namespace sms
