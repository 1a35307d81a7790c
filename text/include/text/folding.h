#pragma once

// Texts compared as people read them: without regard to the case or the width
// of letters ("Telegram", "TELEGRAM" and "ｔｅｌｅｇｒａｍ" are one word).

#include <string>
#include <string_view>

namespace sms {

// The text (code page 936) in UTF-16, case folded and with compatibility
// forms (full-width letters and digits, the ideographic space) made plain.
std::u16string fold_case_and_width(std::string_view ansi);

// Whether text holds wanted, both read without regard to case and width; an
// empty wanted is in every text.
bool contains_folded(std::string_view text, std::string_view wanted);

}  // namespace sms
