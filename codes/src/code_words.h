#pragma once

// The words that say what a number in a message is: keywords that announce a
// one-time code, and labels that name some other kind of number.

#include <vector>

#include "code_glyphs.h"

namespace sms::code_finder {

struct WordHit {
  Span span;
  // A keyword of a one-time code; otherwise a label of another number (尾号,
  // 订单号, 取件码, "order", "promo code" ...).
  bool keyword = false;
};

// Every keyword and label of the text, in text order.
std::vector<WordHit> find_words(const Glyphs& glyphs);

}  // namespace sms::code_finder
