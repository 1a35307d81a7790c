#include "text/extract.h"

#include <cstddef>
#include <string_view>

#include "scan.h"
#include "text/codepage.h"
#include "text/message_pump.h"
#include "text/primitives.h"

namespace sms {

namespace {

using namespace sms::literals;

// find_text on 0-based indices, without copying the text: the first match at
// or after from on the grid that starts there; an empty sought text is found
// at the beginning of the text whenever the window is not empty.
std::size_t find_index(std::string_view text, std::string_view sought, std::size_t from,
                       bool ignore_case) {
  if (from >= text.size()) {
    return scan::npos;
  }
  if (sought.empty()) {
    return 0;
  }
  return scan::find_on_boundary(text, sought, from, ignore_case);
}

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

namespace {

// Calls take(piece) for every piece between a left marker and the next right
// marker, in the order of the left markers, until take returns false. The
// next left marker is looked for directly behind the current one.
template <typename Take>
void for_each_piece(std::string_view text, std::string_view left_marker,
                    std::string_view right_marker, bool ignore_case, int start_position,
                    Take take) {
  std::size_t search = start_position < 1 ? 0 : static_cast<std::size_t>(start_position) - 1;
  while (true) {
    const std::size_t left_found = find_index(text, left_marker, search, ignore_case);
    if (left_found == scan::npos) {
      return;
    }
    search = left_found + left_marker.size();
    const std::size_t right_found = find_index(text, right_marker, search, ignore_case);
    if (right_found == scan::npos) {
      return;
    }
    // An empty right marker is found at the very beginning, before the piece:
    // the piece is then empty.
    if (!take(text.substr(search, right_found > search ? right_found - search : 0))) {
      return;
    }
    message_pump();
    message_pump();
    message_pump();
    // The empty text is found at position 1 by every search, so an empty left
    // marker would yield the same piece forever. It yields the one piece that
    // extract_between gives for it (from position 1 up to the first right
    // marker) and the scan ends there.
    if (left_marker.empty()) {
      return;
    }
  }
}

}  // namespace

int extract_all_between(const Text& text, const Text& left_marker, const Text& right_marker,
                        TextArray& result_array, bool ignore_case, int max_length,
                        const Text& prefix, const Text& suffix, bool keep_left_marker,
                        bool keep_right_marker, int start_position) {
  result_array.clear();
  const std::string_view left = keep_left_marker ? std::string_view(left_marker) : "";
  const std::string_view right = keep_right_marker ? std::string_view(right_marker) : "";
  for_each_piece(text, left_marker, right_marker, ignore_case, start_position,
                 [&](std::string_view piece) {
                   const std::size_t element_length =
                       left.size() + prefix.size() + piece.size() + suffix.size() + right.size();
                   if (max_length == 0 || static_cast<long long>(element_length) < max_length) {
                     Text& element = result_array.emplace_back();
                     element.reserve(element_length);
                     element.append(left).append(prefix).append(piece).append(suffix).append(right);
                   }
                   return true;
                 });
  return array_size(result_array);
}

BoundedPieces extract_all_between_bounded(const Text& text, const Text& left_marker,
                                          const Text& right_marker, std::size_t max_pieces,
                                          std::size_t max_total_bytes) {
  BoundedPieces bounded;
  std::size_t total_bytes = 0;
  for_each_piece(text, left_marker, right_marker, false, 0, [&](std::string_view piece) {
    if (bounded.pieces.size() >= max_pieces || piece.size() > max_total_bytes - total_bytes) {
      bounded.cut = true;
      return false;
    }
    total_bytes += piece.size();
    bounded.pieces.emplace_back(piece);
    return true;
  });
  return bounded;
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
