#include "text/extract.h"

#include "text/codepage.h"
#include "text/message_pump.h"
#include "text/primitives.h"

namespace sms {

namespace {

using namespace sms::literals;

// Lets a caller write a marker holding a double quote without one.
Text with_quotes(const Text& marker) {
  static const Text kQuotePlaceholder = "#引号"_gbk;
  return replace_text(marker, kQuotePlaceholder, "\"");
}

}  // namespace

Text extract_between(const Text& text, const Text& left_marker, const Text& right_marker,
                     int start_position, bool ignore_case) {
  const Text left = with_quotes(left_marker);
  const Text right = with_quotes(right_marker);
  const int left_found = find_text(text, left, start_position, ignore_case);
  if (left_found == -1) {
    return {};
  }
  const int piece_start = left_found + text_length(left);
  const int right_found = find_text(text, right, piece_start, ignore_case);
  if (right_found == -1) {
    return {};
  }
  return text_mid(text, piece_start, right_found - piece_start);
}

int extract_all_between(const Text& text, const Text& left_marker, const Text& right_marker,
                        TextArray& result_array, bool ignore_case, int max_length,
                        const Text& prefix, const Text& suffix, bool keep_left_marker,
                        bool keep_right_marker, int start_position) {
  result_array.clear();
  int search_position = start_position;
  while (true) {
    const int left_found = find_text(text, left_marker, search_position, ignore_case);
    if (left_found == -1) {
      break;
    }
    search_position = left_found + text_length(left_marker);
    const int right_found = find_text(text, right_marker, search_position, ignore_case);
    if (right_found == -1) {
      break;
    }
    const Text piece = text_mid(text, search_position, right_found - search_position);
    Text element;
    element.reserve((keep_left_marker ? left_marker.size() : 0) + prefix.size() + piece.size() +
                    suffix.size() + (keep_right_marker ? right_marker.size() : 0));
    if (keep_left_marker) {
      element += left_marker;
    }
    element += prefix;
    element += piece;
    element += suffix;
    if (keep_right_marker) {
      element += right_marker;
    }
    if (max_length == 0 || text_length(element) < max_length) {
      result_array.push_back(std::move(element));
    }
    message_pump();
    message_pump();
    message_pump();
    // The empty text is found at position 1 by every search, so an empty left
    // marker would yield the same piece forever. It yields the one piece that
    // extract_between gives for it (from position 1 up to the first right
    // marker) and the scan ends there.
    if (left_marker.empty()) {
      break;
    }
  }
  return array_size(result_array);
}

Text text_after_last(const Text& text, const Text& marker, std::optional<int> start_position,
                     bool ignore_case) {
  const int start = start_position.value_or(text_length(text) + 1);
  const int found = find_text_reverse(text, marker, start, ignore_case);
  if (found == -1) {
    return {};
  }
  return text_right(text, text_length(text) - text_length(marker) - found + 1);
}

}  // namespace sms
