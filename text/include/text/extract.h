#pragma once

// Cutting text out from between a left and a right marker.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/types.h"

namespace sms {

// The first piece between left_marker and the next right_marker after it, or
// "" when either is missing. "#引号" in either marker stands for a double
// quote. start_position <= 0 means the beginning of the text.
Text extract_between(const Text& text, const Text& left_marker, const Text& right_marker,
                     int start_position = 0, bool ignore_case = false);

// Every piece between a left marker and the next right marker, in the order of
// the left markers. The next left marker is looked for directly behind the
// current one, so pieces may overlap. result_array is emptied and refilled;
// returns its size. Markers are used exactly as passed (no "#引号"). An empty
// left marker, which every search finds at position 1, yields at most the one
// piece extract_between gives for it.
//
// max_length != 0 keeps only elements shorter than max_length bytes. An
// element is prefix + piece + suffix, with the left marker in front when
// keep_left_marker and the right marker behind when keep_right_marker.
int extract_all_between(const Text& text, const Text& left_marker, const Text& right_marker,
                        TextArray& result_array, bool ignore_case = false, int max_length = 0,
                        const Text& prefix = {}, const Text& suffix = {},
                        bool keep_left_marker = false, bool keep_right_marker = false,
                        int start_position = 0);

// The pieces extract_all_between gives with its defaults, up to bounds on
// their count and their total length: a page can make overlapping pieces add
// up to far more than itself (each left marker inside a piece starts another
// piece), and the bounds keep that in proportion. cut says that a piece was
// left out because it would have passed a bound; the pieces before it stay.
// The pieces are views into the text, which must outlive them: a reader
// copies only what it keeps.
struct BoundedPieces {
  std::vector<std::string_view> pieces;
  bool cut = false;
};
BoundedPieces extract_all_between_bounded(const Text& text, const Text& left_marker,
                                          const Text& right_marker, std::size_t max_pieces,
                                          std::size_t max_total_bytes);

// Every byte behind the last occurrence of marker, or "" when there is none.
// When start_position is given, only occurrences ending before it count (a
// given 0 or 1 leaves nothing to search); left out, the whole text counts.
Text text_after_last(const Text& text, const Text& marker,
                     std::optional<int> start_position = std::nullopt, bool ignore_case = false);

}  // namespace sms
