#pragma once

// unicode_unescape with the size of its pieces chosen by the caller, so that
// tests can cut escapes, characters and placeholders at every place.

#include <cstddef>
#include <string_view>

#include "text/types.h"

namespace sms::detail {

// The prepared text goes through the script and the conversions about
// piece_size bytes at a time.
Text unicode_unescape_in_pieces(std::string_view text, std::size_t piece_size);

}  // namespace sms::detail
