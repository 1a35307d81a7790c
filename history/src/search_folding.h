#pragma once

// The texts the history searches, folded as --from folds them
// (fold_case_and_width: case and width ignored), in UTF-8.

#include <string>
#include <string_view>

namespace sms::history_detail {

// text: UTF-8 of characters of code page 936 (as the store keeps them).
// Texts of ASCII, full-width ASCII and the common Chinese characters and
// punctuation are folded here (ASCII's capitals made small, full-width forms
// made plain, the rest left alone, as ICU does); any other goes to ICU.
std::string fold_for_search(std::string_view text);

// How many characters a UTF-8 text holds.
std::size_t character_count(std::string_view utf8);

}  // namespace sms::history_detail
