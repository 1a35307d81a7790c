#include "text/primitives.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "scan.h"

namespace sms {

namespace {

using scan::npos;

// A 1-based start position as a 0-based index; everything below 1 is 0.
std::size_t index_of_start(int start) {
  return start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
}

// The sign is tested before the cast, since a negative n would become a huge size_t and select the
// whole length.
std::size_t clamp_count(int n, std::size_t length) {
  return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), length);
}

// Takes " " or the two-byte space A1 A1. The index must be a character boundary inside text; at a
// trail byte, two neighbouring characters could look like one wide space.
bool is_space_at(std::string_view text, std::size_t i) {
  if (text[i] == ' ') {
    return true;
  }
  return static_cast<unsigned char>(text[i]) == 0xA1 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) == 0xA1;
}

// The view borrows the array's storage and carries its length, so zero bytes stay part of it.
std::string_view as_chars(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Callers rule out npos first: npos + 1 would wrap to 0.
int to_position(std::size_t index) {
  return static_cast<int>(index + 1);
}

}  // namespace

// ---- texts ----------------------------------------------------------------

int text_length(const Text& text) {
  return static_cast<int>(text.size());
}

// Counts bytes, so an odd n can keep the first half of a two-byte character.
Text text_left(const Text& text, int n) {
  return text.substr(0, clamp_count(n, text.size()));
}

Text text_right(const Text& text, int n) {
  const std::size_t count = clamp_count(n, text.size());
  return text.substr(text.size() - count);
}

// Unlike bytes_mid, a start below 1 gives an empty text instead of counting as 1. An n beyond the
// end is cut by substr.
Text text_mid(const Text& text, int start, int n) {
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) {
    return {};
  }
  return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n));
}

// The byte is read as signed, so 0xA1 gives -95. A position outside the text gives 0, the same
// answer as a zero byte.
int char_code(const Text& text, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) {
    return 0;
  }
  return static_cast<signed char>(text[static_cast<std::size_t>(position) - 1]);
}

// Only the low eight bits count: 321 gives "A" (65), and -95 gives back the byte 0xA1 that
// char_code reported. Codes such as 0 and 256 give an empty text, not a zero byte.
Text char_from_code(int code) {
  const int low_bits = code & 0xFF;
  if (low_bits == 0) {
    return {};
  }
  return Text(1, static_cast<char>(low_bits));
}

// The start is tested before the sought text, so an empty sought text gives 1 for any start inside
// the text, but -1 past its end or in an empty text.
int find_text(const Text& text, const Text& sought, int start, bool ignore_case) {
  const std::size_t from = index_of_start(start);
  if (from >= text.size()) {
    return -1;
  }
  if (sought.empty()) {
    return 1;
  }
  // The grid begins at from, even if that is a trail byte. In B0 A1 A1 A1 the sought A1 A1 also
  // occurs at index 1, inside the first character; that is passed over and index 2 gives position
  // 3.
  const std::size_t found = scan::find_on_boundary(text, sought, from, ignore_case);
  return found == npos ? -1 : to_position(found);
}

// Scans forward and remembers the last match, because character boundaries are only known from the
// left.
int find_text_reverse(const Text& text, const Text& sought, int start, bool ignore_case) {
  if (start <= 1) {
    return -1;
  }
  // Only matches that end before start count, so the window is simply cut
  // there: the scan grid up to the cut does not depend on what follows it.
  const std::string_view window(text.data(),
                                std::min(text.size(), static_cast<std::size_t>(start) - 1));
  if (window.empty()) {
    return -1;
  }
  if (sought.empty()) {
    return 1;
  }
  std::size_t last = npos;
  std::size_t cursor = 0;
  while (true) {
    const std::size_t found = scan::find_on_boundary(window, sought, cursor, ignore_case);
    if (found == npos) {
      break;
    }
    last = found;
    // Moves on by one character, not by the whole match, so overlapping matches count: "aa" in
    // "aaa" with start 4 is found at indexes 0 and 1, giving 2.
    cursor = found + scan::char_width(window, found);
  }
  return last == npos ? -1 : to_position(last);
}

std::size_t find_in(std::string_view text, std::string_view sought, std::size_t from) {
  if (from >= text.size()) {
    return npos;
  }
  return sought.empty() ? from : scan::find_on_boundary(text, sought, from, false);
}

std::size_t find_last_in(std::string_view text, std::string_view sought, std::size_t end) {
  const std::string_view window = text.substr(0, std::min(end, text.size()));
  if (window.empty()) {
    return npos;
  }
  if (sought.empty()) {
    return 0;
  }
  std::size_t last = npos;
  for (std::size_t found = scan::find_on_boundary(window, sought, 0, false); found != npos;
       found =
           scan::find_on_boundary(window, sought, found + scan::char_width(window, found), false)) {
    last = found;
  }
  return last;
}

// Changes ASCII letters only. Stepping by character width leaves trail bytes alone: in 81 61 the
// second byte equals "a" but belongs to the character before it.
Text to_upper(const Text& text) {
  Text result = text;
  for (std::size_t i = 0; i < result.size(); i += scan::char_width(result, i)) {
    if (result[i] >= 'a' && result[i] <= 'z') {
      result[i] = static_cast<char>(result[i] - ('a' - 'A'));
    }
  }
  return result;
}

// One pass finds both ends: begin moves past leading spaces, and run_start marks the latest run of
// spaces that may turn out to be trailing. For "  a b  " begin is 2, the space at 3 is forgotten
// when "b" comes, and the run at 5 sets the end, leaving "a b".
Text trim_spaces(const Text& text) {
  const std::string_view view = text;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t run_start = npos;
  bool leading = true;
  for (std::size_t i = 0; i < view.size();) {
    const std::size_t width = scan::char_width(view, i);
    if (i + width > view.size()) {
      break;  // dangling lead byte: dropped
    }
    if (is_space_at(view, i)) {
      if (leading) {
        begin = i + width;
      } else if (run_start == npos) {
        run_start = i;
      }
    } else {
      leading = false;
      run_start = npos;
    }
    i += width;
    // Set only after a complete character, which is what keeps a dangling lead byte out of the
    // result.
    end = i;
  }
  if (run_start != npos) {
    end = run_start;
  }
  // In a text of nothing but spaces begin catches up with end, so the result is empty.
  return begin < end ? text.substr(begin, end - begin) : Text{};
}

Text remove_spaces(const Text& text) {
  const std::string_view view = text;
  Text result;
  result.reserve(view.size());
  std::size_t kept_from = 0;  // start of the run of characters still to copy
  std::size_t i = 0;
  while (i < view.size()) {
    const std::size_t width = scan::char_width(view, i);
    if (i + width > view.size()) {
      break;  // dangling lead byte: dropped
    }
    if (is_space_at(view, i)) {
      result.append(view.substr(kept_from, i - kept_from));
      kept_from = i + width;
    }
    i += width;
  }
  // After the break i is still at the dangling byte, so this last run stops before it.
  result.append(view.substr(kept_from, std::min(i, view.size()) - kept_from));
  return result;
}

// Copies everything before start unchanged, then alternates unmatched stretches with the
// replacement. Inserted text is not searched again: "aa" to "b" in "aaa" gives "ba".
Text replace_text(const Text& text, const Text& sought, const Text& replacement, int start,
                  std::optional<int> count, bool case_sensitive) {
  const std::size_t from = index_of_start(start);
  // An absent count does not equal 0 and so means no limit. The empty sought text must leave here,
  // as the scan below requires a non-empty one.
  if (text.empty() || sought.empty() || from >= text.size() || count == 0) {
    return text;
  }
  const std::string_view view = text;
  const bool ignore_case = !case_sensitive;
  // A negative count is counted down like any other and never reaches 0.
  const bool limited = count.has_value();
  std::int64_t remaining = count.value_or(0);
  Text result;
  result.reserve(view.size());
  result.append(view.substr(0, from));

  std::size_t cursor = from;
  bool stopped = false;
  while (!stopped) {
    const std::size_t found = scan::find_on_boundary(view, sought, cursor, ignore_case);
    if (found == npos) {
      break;
    }
    result.append(view.substr(cursor, found - cursor));
    result += replacement;
    // The next search takes the byte after the match as a character boundary, starting a new grid
    // there.
    cursor = found + sought.size();
    if (limited && --remaining == 0) {
      stopped = true;
    }
  }
  // The character-by-character copy drops a lead byte that ends the text, but
  // only when the scan still examines it: a one-byte sought text and replacing
  // not stopped. Otherwise the rest goes over unchanged.
  std::size_t tail_end = view.size();
  if (!stopped && sought.size() == 1 && cursor < view.size() &&
      scan::last_boundary(view, cursor) == view.size() - 1 && scan::is_lead_byte(view.back())) {
    tail_end = view.size() - 1;
  }
  if (cursor < tail_end) {
    result.append(view.substr(cursor, tail_end - cursor));
  }
  return result;
}

// At most max_count pieces are returned and the rest of the text is discarded: "a,b,c" with a
// limit of 2 gives "a" and "b". Neighbouring or leading separators give empty pieces.
TextArray split_text(const Text& text, const Text& separator, std::optional<int> max_count) {
  TextArray pieces;
  if (text.empty() || (max_count && *max_count <= 0)) {
    return pieces;
  }
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  const std::string_view view = text;
  std::size_t piece_start = 0;
  while (true) {
    const std::size_t found = scan::find_on_boundary(view, separator, piece_start, false);
    if (found == npos) {
      break;
    }
    pieces.emplace_back(view.substr(piece_start, found - piece_start));
    if (max_count && pieces.size() == static_cast<std::size_t>(*max_count)) {
      return pieces;
    }
    piece_start = found + separator.size();
  }
  // A separator at the very end adds no empty piece, so "a," gives just "a".
  if (piece_start < view.size()) {
    pieces.emplace_back(view.substr(piece_start));
  }
  return pieces;
}

Text blank_text(int n) {
  return n < 1 ? Text{} : Text(static_cast<std::size_t>(n), ' ');
}

bool texts_equal(const Text& a, const Text& b) {
  return a == b;
}

// Rounds to 13 significant digits, so 0.1 + 0.2 gives "0.3".
Text number_to_text(double number) {
  // "%.13g" without the locale: the window toolkit may set one whose decimal
  // point is a comma.
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 13);
  return error == std::errc{} ? Text(buffer, end) : Text{};
}

// ---- byte arrays ----------------------------------------------------------

Bytes text_to_bytes(const Text& text) {
  return Bytes(text.begin(), text.end());
}

// Stops at the first zero byte; without one, find gives npos and substr takes everything. A text
// holding a zero byte therefore does not survive text_to_bytes and back.
Text bytes_to_text(const Bytes& bytes) {
  const std::string_view chars = as_chars(bytes);
  return Text(chars.substr(0, chars.find('\0')));
}

int bytes_length(const Bytes& bytes) {
  return static_cast<int>(bytes.size());
}

Bytes bytes_left(const Bytes& bytes, int n) {
  const auto count = static_cast<std::ptrdiff_t>(clamp_count(n, bytes.size()));
  return Bytes(bytes.begin(), bytes.begin() + count);
}

Bytes bytes_right(const Bytes& bytes, int n) {
  const auto count = static_cast<std::ptrdiff_t>(clamp_count(n, bytes.size()));
  return Bytes(bytes.end() - count, bytes.end());
}

Bytes bytes_mid(const Bytes& bytes, int start, int n) {
  const std::size_t from = index_of_start(start);
  if (from >= bytes.size() || n <= 0) {
    return {};
  }
  // Iterators do not clamp as substr does, so the count is limited here to the bytes left after
  // from.
  const std::size_t count = std::min(static_cast<std::size_t>(n), bytes.size() - from);
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
  return Bytes(first, first + static_cast<std::ptrdiff_t>(count));
}

// Matches at any byte offset, with no character grid. An empty sought array must return early,
// because it would match at the cursor forever without moving it.
Bytes replace_bytes(const Bytes& bytes, const Bytes& sought, const Bytes& replacement, int start,
                    std::optional<int> count) {
  const std::size_t from = index_of_start(start);
  if (bytes.empty() || sought.empty() || from >= bytes.size() || count == 0) {
    return bytes;
  }
  const std::string_view view = as_chars(bytes);
  const std::string_view needle = as_chars(sought);
  const bool limited = count.has_value();
  std::int64_t remaining = count.value_or(0);
  Bytes result;
  result.reserve(bytes.size());
  const auto append = [&result](std::string_view part) {
    result.insert(result.end(), part.begin(), part.end());
  };
  append(view.substr(0, from));
  std::size_t cursor = from;
  // A negative count moves away from 0 and so acts as no limit.
  while (!(limited && remaining == 0)) {
    const std::size_t found = view.find(needle, cursor);
    if (found == npos) {
      break;
    }
    append(view.substr(cursor, found - cursor));
    result.insert(result.end(), replacement.begin(), replacement.end());
    cursor = found + needle.size();
    if (limited) {
      --remaining;
    }
  }
  append(view.substr(cursor));
  return result;
}

Bytes blank_bytes(int n) {
  return n <= 0 ? Bytes{} : Bytes(static_cast<std::size_t>(n), 0);
}

bool bytes_equal(const Bytes& a, const Bytes& b) {
  return a == b;
}

// ---- numbers --------------------------------------------------------------

int to_byte(int number) {
  return number & 0xFF;
}

// Shifts as unsigned so that bits can run into and past the sign bit. The count is taken modulo
// 32: 33 shifts by 1, and -1 by 31.
std::int32_t shift_left(std::int32_t value, int count) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (count & 31));
}

// The sign bit is copied in, so -8 shifted by 1 gives -4.
std::int32_t shift_right(std::int32_t value, int count) {
  return value >> (count & 31);
}

// The result takes the sign of number: -7 and 3 give -1. A zero divisor gives NaN.
double remainder(double number, double divisor) {
  return std::fmod(number, divisor);
}

// Truncates toward zero, so -7 and 2 give -3. Dividing a nonzero number by zero yields an
// infinity, which to_integer saturates; 0 / 0 is NaN and gives 0.
std::int32_t int_divide(double number, double divisor) {
  return to_integer(number / divisor);
}

std::int32_t to_integer(double number) {
  // Out of range values saturate and NaN gives 0, rather than the undefined
  // behaviour of a plain conversion.
  if (std::isnan(number)) {
    return 0;
  }
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Clamped while still a double, which holds both limits exactly, so the cast cannot go out of
  // range.
  return static_cast<std::int32_t>(std::clamp(std::trunc(number), kMin, kMax));
}

}  // namespace sms
