#pragma once

// The text operations that have fast paths, written out the straightforward
// way: one byte or one character per step, exactly as their contracts read.
// Tests and fuzz targets compare the library against these; the program
// itself never uses them.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/message_pump.h"
#include "text/primitives.h"
#include "text/types.h"
#include "text/unescape.h"

namespace sms::reference {

// Gives 2 even for a lead byte at the very end, so an index advanced by it can pass the size by
// one; the loops compare with < for that reason.
inline std::size_t char_width(const Text& text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
}

// Folds ASCII letters wherever they stand, so with ignore_case two double-byte characters whose
// trail bytes differ just in letter case count as the same.
inline bool same_byte(char a, char b, bool ignore_case) {
  const auto fold = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return ignore_case ? fold(a) == fold(b) : a == b;
}

// An empty sought would match at any position, so the callers deal with that case before they
// scan.
inline bool matches_at(const Text& text, std::size_t i, const Text& sought, bool ignore_case) {
  if (i + sought.size() > text.size()) {
    return false;
  }
  for (std::size_t k = 0; k < sought.size(); ++k) {
    if (!same_byte(text[i + k], sought[k], ignore_case)) {
      return false;
    }
  }
  return true;
}

inline std::size_t start_index(int start) {
  return start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
}

inline int find_text(const Text& text, const Text& sought, int start = 1,
                     bool ignore_case = false) {
  const std::size_t from = start_index(start);
  // Tested before the empty sought, so an empty text gives -1 even then.
  if (from >= text.size()) {
    return -1;
  }
  if (sought.empty()) {
    return 1;
  }
  // Stepping by character keeps trail bytes from starting a match: sought "A" in the bytes B0 41
  // 41 is found at position 3, not 2.
  for (std::size_t i = from; i < text.size(); i += char_width(text, i)) {
    if (matches_at(text, i, sought, ignore_case)) {
      return static_cast<int>(i + 1);
    }
  }
  return -1;
}

inline int find_text_reverse(const Text& text, const Text& sought, int start, bool ignore_case) {
  if (start <= 1) {
    return -1;
  }
  // A match has to end inside the first start - 1 bytes. For "ab" in "abab" with start 4 the
  // window is 3, so the match ending at byte 4 is refused and the result is 1.
  const std::size_t window = std::min(text.size(), static_cast<std::size_t>(start) - 1);
  if (window == 0) {
    return -1;
  }
  if (sought.empty()) {
    return 1;
  }
  int last = -1;
  // Scans from the front although the last match is wanted, because whether a byte is a lead or a
  // trail byte depends on the bytes before it.
  for (std::size_t i = 0; i < text.size(); i += char_width(text, i)) {
    if (i + sought.size() <= window && matches_at(text, i, sought, ignore_case)) {
      last = static_cast<int>(i + 1);
    }
  }
  return last;
}

inline Text replace_text(const Text& text, const Text& sought, const Text& replacement, int start,
                         std::optional<int> count, bool case_sensitive) {
  const std::size_t from = start_index(start);
  // A missing count does not equal 0, so it passes this test and means no limit.
  if (text.empty() || sought.empty() || from >= text.size() || count == 0) {
    return text;
  }
  Text result = text.substr(0, from);
  long long remaining = count.value_or(0);
  bool stopped = false;
  std::size_t i = from;
  while (i < text.size()) {
    // The rest is copied as it stands, a dangling lead byte included.
    if (stopped || text.size() - i < sought.size()) {
      result += text.substr(i);
      break;
    }
    if (matches_at(text, i, sought, !case_sensitive)) {
      result += replacement;
      // Moves past the whole match, so neither the replaced bytes nor the replacement are searched
      // again.
      i += sought.size();
      stopped = count.has_value() && --remaining == 0;
      continue;
    }
    const std::size_t w = char_width(text, i);
    // Only a one-byte sought gets here with a lead byte at the end; a longer one no longer fits
    // and has left through the copy above.
    if (i + w > text.size()) {
      break;  // dangling lead byte
    }
    result += text.substr(i, w);
    i += w;
  }
  return result;
}

inline TextArray split_text(const Text& text, const Text& separator, std::optional<int> max_count) {
  TextArray pieces;
  if (text.empty() || (max_count && *max_count <= 0)) {
    return pieces;
  }
  if (separator.empty()) {
    return {text};
  }
  std::size_t piece_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (matches_at(text, i, separator, false)) {
      pieces.push_back(text.substr(piece_start, i - piece_start));
      // At the limit the rest of the text is dropped, not joined to the last piece: "a,b,c" with a
      // limit of 2 gives "a" and "b".
      if (max_count && pieces.size() == static_cast<std::size_t>(*max_count)) {
        return pieces;
      }
      i = piece_start = i + separator.size();
      continue;
    }
    i += char_width(text, i);
  }
  // A separator at the very end leaves nothing behind it, so "a,,b," gives "a", "" and "b".
  if (piece_start < text.size()) {
    pieces.push_back(text.substr(piece_start));
  }
  return pieces;
}

// Step by step: find the left marker, find the right marker behind it, cut
// the piece with 1-based positions, build the element, pump, and search the
// next left marker directly behind the current one.
inline int extract_all_between(const Text& text, const Text& left_marker, const Text& right_marker,
                               TextArray& result_array, bool ignore_case = false,
                               int max_length = 0, const Text& prefix = {}, const Text& suffix = {},
                               bool keep_left_marker = false, bool keep_right_marker = false,
                               int start_position = 0) {
  result_array.clear();
  int search_position = start_position;
  while (true) {
    const int left_found = find_text(text, left_marker, search_position, ignore_case);
    if (left_found == -1) {
      break;
    }
    // Both the right marker and the next left marker are searched from here, which is what lets
    // pieces overlap: "((a)" with "(" and ")" gives "(a" and then "a".
    search_position = left_found + static_cast<int>(left_marker.size());
    const int right_found = find_text(text, right_marker, search_position, ignore_case);
    if (right_found == -1) {
      break;
    }
    // Zero when the markers touch. An empty right marker is reported at position 1, which can make
    // this negative; the piece is then empty too.
    const int piece_length = right_found - search_position;
    const Text piece = piece_length <= 0
                           ? Text{}
                           : text.substr(static_cast<std::size_t>(search_position) - 1,
                                         static_cast<std::size_t>(piece_length));
    Text element = prefix + piece + suffix;
    if (keep_left_marker) {
      element = left_marker + element;
    }
    if (keep_right_marker) {
      element += right_marker;
    }
    // The bound applies to the finished element, with prefix, suffix and kept markers, and a
    // dropped element does not end the search.
    if (max_length == 0 || static_cast<int>(element.size()) < max_length) {
      result_array.push_back(element);
    }
    message_pump();
    message_pump();
    message_pump();
    // An empty left marker is found at position 1 every time, so the loop would otherwise cut the
    // same piece forever.
    if (left_marker.empty()) {
      break;  // the one piece an empty left marker gives
    }
  }
  return static_cast<int>(result_array.size());
}

// Through a UTF-16 buffer, as the two conversion routines do it.
inline Text utf8_to_ansi(const Text& utf8) {
  return wide_to_multibyte(multibyte_to_wide(utf8, kCodePageUtf8, true), kCodePageGbk, true);
}

// ICU reads the whole text into UTF-16.
inline std::u16string ansi_to_utf16(std::string_view ansi) {
  const Bytes wide = multibyte_to_wide(Text(ansi), kCodePageGbk, true);
  std::u16string units;
  for (std::size_t i = 0; i + 3 < wide.size(); i += 2) {  // the last pair ends the text
    units += static_cast<char16_t>(wide[i] | (wide[i + 1] << 8));
  }
  return units;
}

// ICU reads the whole text into UTF-16; each character is then written out
// as UTF-8.
inline std::string ansi_to_utf8(std::string_view ansi) {
  std::string utf8;
  const std::u16string units = reference::ansi_to_utf16(ansi);
  for (std::size_t i = 0; i < units.size(); ++i) {
    unsigned code_point = units[i];
    if (code_point >= 0xD800 && code_point <= 0xDBFF && i + 1 < units.size()) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (code_point < 0x80) {
      utf8 += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
      utf8 += static_cast<char>(0xC0 | code_point >> 6);
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      utf8 += static_cast<char>(0xE0 | code_point >> 12);
      utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | code_point >> 18);
      utf8 += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    }
  }
  return utf8;
}

// One byte per step; a digit is its place in "0123456789ABCDEF" after
// upper-casing, -2 when it is not there and 0 when it lies past the end.
inline Text url_decode(const Text& text, bool convert_utf8 = false) {
  static const std::string kDigits = "0123456789ABCDEF";
  const auto digit_at = [&text](std::size_t i) {
    if (i >= text.size()) {
      return 0;
    }
    const char upper = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
    const std::size_t found = kDigits.find(upper);
    return found == std::string::npos ? -2 : static_cast<int>(found);
  };
  Text result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      result += text[i];
      continue;
    }
    const int high = digit_at(i + 1);
    const int low = digit_at(i + 2);
    // Both places are skipped whether or not they held digits: "%%41" makes the byte E4 from "%4"
    // and leaves "1" as text.
    i += 2;
    // The mask brings negative sums back into a byte: "%4G" is 64 - 2 = 62, which is ">", and
    // "%G1" is -32 + 1 = -31, which is E1.
    const int byte = (high * 16 + low) & 0xFF;
    if (byte != 0) {
      result += static_cast<char>(byte);
    }
  }
  // Converted after all escapes are decoded, since one UTF-8 character may be spread over several
  // of them.
  return convert_utf8 ? utf8_to_ansi(result) : result;
}

// The whole text at each step: each replacement over the whole text, the
// script on the whole prepared text in UTF-16, the fallback on all its bytes.
inline Text unicode_unescape(const Text& text) {
  // A raw line break or apostrophe would break or end the single-quoted literal, so both travel as
  // substitutes and are put back at the end.
  const Text line_break_placeholder = "{$}";
  const Text apostrophe_substitute = "\xA1\xAF";
  Text prepared = replace_text(text, "\r\n", line_break_placeholder, 1, std::nullopt, true);
  // The CR LF pairs are gone by now, so a CR in front stands alone; just that one is removed.
  if (!prepared.empty() && prepared.front() == '\r') {
    prepared = bytes_to_text(replace_bytes(text_to_bytes(prepared), Bytes{0x0D}, Bytes{}, 1, 1));
  }
  if (find_text(prepared, "\\u") != -1) {
    // The scan steps over whole characters, so a trail byte 5C followed by "u" is not taken for an
    // escape.
    prepared = replace_text(prepared, "\\u", "%u", 1, std::nullopt, true);
  }
  prepared = replace_text(prepared, "'", apostrophe_substitute, 1, std::nullopt, true);

  const std::optional<std::u16string> value = evaluate_unescape_script(ansi_to_utf16(prepared));
  Text result;
  if (value) {
    // Cuts at the first zero unit, as a Text holds no zero byte; without one, find gives npos and
    // the whole value is taken.
    result = utf16_to_ansi(std::u16string_view(*value).substr(0, value->find(u'\0')));
  }
  if (result.empty()) {
    // Reads the prepared text, not the original, so the substitutions undone below apply on this
    // path as well.
    result = bytes_to_text_by_charset(text_to_bytes(prepared));
  }
  result = replace_text(result, apostrophe_substitute, "'", 1, std::nullopt, true);
  return replace_text(result, line_break_placeholder, "\r\n", 1, std::nullopt, true);
}

}  // namespace sms::reference
