#pragma once

// Text, byte-array and number operations on code page 936 texts.
//
// The search, replace, split, case and space operations scan a text
// character-aware: at each step they look at the bytes under the cursor and
// advance two bytes over a lead byte (>= 0x80), one byte otherwise, so a match
// only ever begins on a character boundary of that scan and a trail byte is
// never examined on its own. A lead byte directly before the end stops the
// scan; the copying operations drop such a dangling lead byte. Length,
// positions and the left/right/mid operations count plain bytes and may cut a
// double-byte character in half.
//
// Spaces are the ASCII space 0x20 and the full-width space A1 A1; tabs, CR and
// LF are not spaces.
//
// Every operation returns a new value and leaves its arguments alone. Out of
// range positions and counts are clamped as documented; nothing throws.

#include <limits>
#include <optional>
#include <string_view>

#include "text/types.h"

namespace sms {

// ---- texts ----------------------------------------------------------------

int text_length(const Text& text);

// The first n bytes; n <= 0 gives "", n beyond the length the whole text.
Text text_left(const Text& text, int n);

// The last n bytes, clamped like text_left.
Text text_right(const Text& text, int n);

// n bytes from the 1-based position start. A start below 1 or beyond the
// length gives "", so does n <= 0; n past the end stops at the end.
Text text_mid(const Text& text, int start, int n);

// The byte at the 1-based position as a signed value -128..127; 0 outside
// 1..length.
int char_code(const Text& text, int position = 1);

// A one-byte text of the low 8 bits of code; "" when those bits are 0.
Text char_from_code(int code);

// Position of the first occurrence of sought at or after start (below 1 means
// 1), or -1. An empty sought text gives 1 when the window from start to the
// end is not empty, else -1. ignore_case folds the ASCII letters at every
// compared byte, trail bytes included.
int find_text(const Text& text, const Text& sought, int start = 1, bool ignore_case = false);

// Position of the last occurrence that ends before start, or -1. A start left
// out or beyond the end means the whole text; a start of 1 or less leaves
// nothing to search. An empty sought text gives 1 when the window is not
// empty, else -1.
int find_text_reverse(const Text& text, const Text& sought,
                      int start = std::numeric_limits<int>::max(), bool ignore_case = false);

// The same searches on a piece of text, with 0-based indices and npos for
// none, for readers that cut many pieces out of one text without copying:
// the first occurrence at or after from (taken as a character boundary),
// and the last occurrence that ends at or before end. An empty sought text
// is found at from, and at 0.
inline constexpr std::size_t kNotFound = std::string_view::npos;
std::size_t find_in(std::string_view text, std::string_view sought, std::size_t from = 0);
std::size_t find_last_in(std::string_view text, std::string_view sought,
                         std::size_t end = kNotFound);

// ASCII a-z to A-Z; double-byte characters untouched.
Text to_upper(const Text& text);

// Without the spaces at both ends.
Text trim_spaces(const Text& text);

// Without any space.
Text remove_spaces(const Text& text);

// Replaces occurrences of sought from start (below 1 counts as 1) on; count
// limits the number of replacements (nullopt: all, 0: none). case_sensitive
// true compares bytes exactly, false folds ASCII letters (the opposite sense
// of find_text's switch). An empty text, an empty sought text or a start
// beyond the length give the text unchanged.
Text replace_text(const Text& text, const Text& sought, const Text& replacement = {}, int start = 1,
                  std::optional<int> count = std::nullopt, bool case_sensitive = true);

// The pieces of text between separators, compared exactly. Empty pieces
// between two separators count, a trailing empty piece does not. An empty
// text or max_count <= 0 give no element; an empty separator gives the whole
// text as the only element; at most max_count elements are made (nullopt: no
// limit).
TextArray split_text(const Text& text, const Text& separator = ",",
                     std::optional<int> max_count = std::nullopt);

// n ASCII spaces; n < 1 gives "".
Text blank_text(int n);

// Same bytes, letter case counts.
bool texts_equal(const Text& a, const Text& b);

// The texts one after the other.
template <typename... More>
Text concat_text(const Text& first, const Text& second, const More&... more) {
  Text result;
  result.reserve(first.size() + second.size() +
                 (Text::size_type{0} + ... + std::string_view(more).size()));
  result += first;
  result += second;
  (result.append(std::string_view(more)), ...);
  return result;
}

// Formatted like "%.13g".
Text number_to_text(double number);

// ---- byte arrays ----------------------------------------------------------

Bytes text_to_bytes(const Text& text);

// The bytes before the first zero byte; all of them when there is none.
Text bytes_to_text(const Bytes& bytes);

int bytes_length(const Bytes& bytes);

// The first n bytes, n clamped to 0..length.
Bytes bytes_left(const Bytes& bytes, int n);

// The last n bytes, clamped like bytes_left.
Bytes bytes_right(const Bytes& bytes, int n);

// n bytes from the 1-based position start. A start below 1 counts as 1 (unlike
// text_mid), a start beyond the length gives an empty array, n below 0 counts
// as 0.
Bytes bytes_mid(const Bytes& bytes, int start, int n);

// Replaces occurrences of sought, compared exactly, scanning one byte at a
// time. An empty array, empty sought bytes, a start beyond the length or a
// count of 0 give an unchanged copy.
Bytes replace_bytes(const Bytes& bytes, const Bytes& sought, const Bytes& replacement = {},
                    int start = 1, std::optional<int> count = std::nullopt);

// n zero bytes; n <= 0 gives an empty array.
Bytes blank_bytes(int n);

bool bytes_equal(const Bytes& a, const Bytes& b);

template <typename... More>
Bytes concat_bytes(const Bytes& first, const Bytes& second, const More&... more) {
  Bytes result;
  result.reserve(first.size() + second.size() + (Bytes::size_type{0} + ... + more.size()));
  result.insert(result.end(), first.begin(), first.end());
  result.insert(result.end(), second.begin(), second.end());
  (result.insert(result.end(), more.begin(), more.end()), ...);
  return result;
}

// ---- numbers --------------------------------------------------------------

// Low 8 bits as 0..255.
int to_byte(int number);

template <typename... More>
std::int32_t bit_and(std::int32_t first, std::int32_t second, More... more) {
  return ((first & second) & ... & static_cast<std::int32_t>(more));
}

template <typename... More>
std::int32_t bit_or(std::int32_t first, std::int32_t second, More... more) {
  return ((first | second) | ... | static_cast<std::int32_t>(more));
}

// Shifted left, the count taken modulo 32.
std::int32_t shift_left(std::int32_t value, int count);

// Shifted right arithmetically, the count taken modulo 32.
std::int32_t shift_right(std::int32_t value, int count);

// Real remainder with the sign of number.
double remainder(double number, double divisor);

// Quotient truncated toward zero.
std::int32_t int_divide(double number, double divisor);

// Truncated toward zero.
std::int32_t to_integer(double number);

}  // namespace sms
