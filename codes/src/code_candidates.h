#pragma once

// The numbers and letter-digit tokens of a message that could be a one-time
// code by their form alone, before any keyword is looked at.

#include <string>
#include <vector>

#include "code_glyphs.h"
#include "code_words.h"

namespace sms::code_finder {

enum class CodeKind { digits, mixed };

struct Candidate {
  // The code as written, an inner separator included ("731 508").
  Span span;
  // Where the token begins with a service prefix such as "G-" (else
  // span.begin); nearness to a keyword is measured from here.
  std::size_t outer_begin = 0;
  std::string code;  // ASCII, separators and prefix left out
  CodeKind kind = CodeKind::digits;
  // Shaped like a service number, a year or a compact date: only a code when a
  // keyword is bound to it.
  bool needs_bound_keyword = false;
  // Digits cut off a duration glued behind them ("验证码12345分钟" after its
  // spaces were removed): only a code right after its keyword.
  bool needs_keyword_before = false;
};

// Every candidate, with the numbers that say what they are (dates, times,
// amounts, phone numbers, masked and durations) already left out.
std::vector<Candidate> find_candidates(const Glyphs& glyphs, const std::vector<WordHit>& words);

}  // namespace sms::code_finder
