#pragma once

// How closely a word (a keyword or a label) is tied to a candidate code, from
// what stands between them.

#include <optional>

#include "code_glyphs.h"

namespace sms::code_finder {

struct Binding {
  // 0: bound, only connectors between ("验证码：", "code is", "为您的",
  // "（…验证码"); 1: merely near.
  int tier = 1;
  // Words, numbers and signs between the two.
  int distance = 0;
  bool word_before = false;
  int numbers_between = 0;
};

// Orders bindings from the closest tie on.
inline bool closer(const Binding& a, const Binding& b) {
  return a.tier != b.tier ? a.tier < b.tier : a.distance < b.distance;
}

// The tie between a candidate (its span, service prefix included) and a word,
// or nothing when they overlap or lie too far apart.
std::optional<Binding> bind(const Glyphs& glyphs, Span candidate, Span word);

}  // namespace sms::code_finder
