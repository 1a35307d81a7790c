/*
 * Picks the number in a message that a keyword ties to most closely, or gives nothing. The content
 * is read into glyphs, words and candidates are found among them, and each candidate gets its
 * closest keyword and closest label. Candidates that pass the tests on those ties are ranked, and
 * the lowest rank wins. Spans count glyphs throughout; only the winner's span is turned into an
 * offset and length in the content.
 */
#include "codes/verification_code.h"

#include <algorithm>
#include <tuple>

#include "code_binding.h"
#include "code_candidates.h"
#include "code_glyphs.h"
#include "code_words.h"

namespace sms {

using code_finder::Binding;
using code_finder::Candidate;
using code_finder::CodeKind;
using code_finder::Glyphs;
using code_finder::Span;
using code_finder::WordHit;

namespace {

// Words further than this (in glyphs) from a candidate are not looked at; the
// binding itself gives up sooner.
constexpr std::size_t kReach = 96;

struct Ties {
  std::optional<Binding> keyword;
  std::optional<Binding> label;
};

Ties ties_of(const Glyphs& glyphs, const std::vector<WordHit>& words, const Candidate& candidate) {
  const Span span{candidate.outer_begin, candidate.span.end};
  // The positions are unsigned, so a candidate near the start must not go below zero: begin 40
  // gives 0, begin 100 gives 4.
  const std::size_t from = span.begin > kReach ? span.begin - kReach : 0;
  Ties ties;
  // The search, and the loop that stops at the first word out of reach, need the words sorted by
  // where they begin.
  auto it = std::lower_bound(
      words.begin(), words.end(), from,
      [](const WordHit& hit, std::size_t position) { return hit.span.begin < position; });
  for (; it != words.end() && it->span.begin <= span.end + kReach; ++it) {
    const std::optional<Binding> binding = code_finder::bind(glyphs, span, it->span);
    // A label names the number next to it, not one beyond ("account ***1234:
    // 556677").
    if (!binding || (!it->keyword && binding->numbers_between > 0)) {
      continue;
    }
    std::optional<Binding>& best = it->keyword ? ties.keyword : ties.label;
    if (!best || code_finder::closer(*binding, *best)) {
      best = binding;
    }
  }
  return ties;
}

// 6 digits before 4, 4 before other lengths, digits before letters and digits.
int kind_rank(const Candidate& candidate) {
  if (candidate.kind == CodeKind::mixed) {
    return 3;
  }
  return candidate.code.size() == 6 ? 0 : candidate.code.size() == 4 ? 1 : 2;
}

bool qualifies(const Candidate& candidate, const Ties& ties) {
  if (!ties.keyword) {
    return false;
  }
  const Binding& keyword = *ties.keyword;
  // A number a label names more closely than any keyword is that label's.
  if (ties.label && !code_finder::closer(keyword, *ties.label)) {
    return false;
  }
  // A tie of any other tier is enough for plain digits only.
  const bool bound = keyword.tier == 0;
  if (!bound && (candidate.kind == CodeKind::mixed || candidate.needs_bound_keyword)) {
    return false;
  }
  return !candidate.needs_keyword_before || keyword.word_before;
}

}  // namespace

std::optional<VerificationCode> find_verification_code(const Text& content) {
  const Glyphs glyphs = code_finder::read_glyphs(content);
  const std::vector<WordHit> words = code_finder::find_words(glyphs);
  // No candidate qualifies without a keyword, so the search for candidates can be skipped.
  if (std::none_of(words.begin(), words.end(), [](const WordHit& hit) { return hit.keyword; })) {
    return std::nullopt;
  }
  const std::vector<Candidate> candidates = code_finder::find_candidates(glyphs, words);

  const Candidate* best = nullptr;
  // Compared from left to right: within a tier, 4 digits at distance 2 beat 6 digits at distance
  // 5. Position comes last, so the earlier candidate wins an otherwise equal rank.
  std::tuple<int, int, int, std::size_t> best_rank;
  for (const Candidate& candidate : candidates) {
    const Ties ties = ties_of(glyphs, words, candidate);
    if (!qualifies(candidate, ties)) {
      continue;
    }
    const auto rank = std::make_tuple(ties.keyword->tier, ties.keyword->distance,
                                      kind_rank(candidate), candidate.span.begin);
    if (best == nullptr || rank < best_rank) {
      best = &candidate;
      best_rank = rank;
    }
  }
  if (best == nullptr) {
    return std::nullopt;
  }
  const code_finder::Glyph& first = glyphs[best->span.begin];
  // The span's end is exclusive. With a first offset of 10 and a last glyph of 2 bytes at 20, the
  // length is 12, whatever stands between included.
  const code_finder::Glyph& last = glyphs[best->span.end - 1];
  return VerificationCode{best->code, first.offset, last.offset + last.length - first.offset};
}

}  // namespace sms
