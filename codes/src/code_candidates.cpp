#include "code_candidates.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sms::code_finder {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kMinLength = 4;
constexpr std::size_t kMaxLength = 8;

// Characters after a number that make it a date, a time, a quantity or money.
constexpr std::u32string_view kUnitGlyphs =
    U"年月日号號时時点點分秒天周週个個次位条條人张張件岁歲元块塊角万萬亿億斤克米楼樓层層室栋棟倍折"
    U"%°℃";

// Words after a number that make it a duration, a quantity or money
// (compared with the start of the letters that follow, in lower case).
constexpr std::array kUnitWords{
    U"minute"sv, U"min"sv,   U"second"sv, U"sec"sv,  U"hour"sv,   U"hr"sv,  U"day"sv,
    U"week"sv,   U"month"sv, U"year"sv,   U"yuan"sv, U"dollar"sv, U"usd"sv, U"rmb"sv,
    U"cny"sv,    U"kg"sv,    U"km"sv,     U"gb"sv,   U"mb"sv,
};
// Units that only count as the whole word ("24h", "3pm"), as they also begin
// ordinary words.
constexpr std::array kShortUnitWords{U"h"sv,  U"s"sv,  U"d"sv,  U"am"sv, U"pm"sv,
                                     U"st"sv, U"nd"sv, U"rd"sv, U"th"sv};

// A duration glued to the digits before it once the spaces are gone.
constexpr std::u32string_view kDurationGlyphs = U"分秒小天时時";
constexpr std::array kDurationWords{U"min"sv, U"sec"sv, U"hour"sv, U"hr"sv, U"day"sv};

bool is_currency(char32_t c) {
  return c == U'$' || c == U'￥' || c == U'¥' || c == U'€' || c == U'£';
}

bool contains(std::u32string_view set, char32_t c) {
  return c != 0 && set.find(c) != std::u32string_view::npos;
}

// Glyphs that tie what stands on either side of them into one identifier,
// path or address ("AB12-CD34", "example.com/1234", "name@host").
bool is_joiner(char32_t c) {
  return c == U'-' || c == U'/' || c == U'.' || c == U'_' || c == U'@' || c == U'\\';
}

bool masked_letters(const Glyphs& glyphs, std::size_t i) {
  const auto is_x = [](char32_t c) { return c == U'x' || c == U'X'; };
  return is_x(at(glyphs, i)) && (is_x(at(glyphs, i + 1)) || is_x(before(glyphs, i)));
}

// The letters from index i on, in lower case, up to the first non-letter
// (enough of them to compare with the short words here).
std::u32string letters_from(const Glyphs& glyphs, std::size_t i) {
  constexpr std::size_t kEnough = 12;
  std::u32string word;
  for (; i < glyphs.size() && is_letter(glyphs[i].ch) && word.size() < kEnough; ++i) {
    word += to_lower(glyphs[i].ch);
  }
  return word;
}

template <typename Words>
bool starts_with_any(std::u32string_view text, const Words& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::u32string_view word) { return text.starts_with(word); });
}

template <typename Words>
bool equals_any(std::u32string_view text, const Words& words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

class CandidateFinder {
 public:
  CandidateFinder(const Glyphs& glyphs, const std::vector<WordHit>& words)
      : glyphs_(glyphs),
        keyword_(glyphs.size(), false),
        keyword_begins_(glyphs.size() + 1, false),
        keyword_ends_(glyphs.size() + 1, false) {
    for (const WordHit& hit : words) {
      if (!hit.keyword) {
        continue;
      }
      keyword_begins_[hit.span.begin] = true;
      keyword_ends_[hit.span.end] = true;
      for (std::size_t i = hit.span.begin; i < hit.span.end; ++i) {
        keyword_[i] = true;
      }
      keyword_spans_.push_back(hit.span);
    }
  }

  std::vector<Candidate> run() {
    find_digit_codes();
    find_mixed_codes();
    return std::move(found_);
  }

 private:
  struct Group {
    std::size_t begin;
    std::size_t end;
    std::size_t size() const { return end - begin; }
  };

  // --- numbers -------------------------------------------------------------

  void find_digit_codes() {
    std::vector<Group> groups;
    for (std::size_t i = 0; i < glyphs_.size();) {
      if (!is_digit(glyphs_[i].ch)) {
        ++i;
        continue;
      }
      const std::size_t begin = i;
      while (i < glyphs_.size() && is_digit(glyphs_[i].ch)) {
        ++i;
      }
      groups.push_back({begin, i});
    }
    // links[k]: the one glyph that ties group k to group k + 1, or 0.
    std::vector<char32_t> links(groups.size(), 0);
    for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
      links[k] = link_between(groups[k], groups[k + 1]);
    }

    // Groups tied by spaces form a chain of pieces; within a piece the groups
    // are tied by anything else (a date, a time, an amount, "123-456").
    std::size_t k = 0;
    while (k < groups.size()) {
      std::vector<std::pair<std::size_t, std::size_t>> pieces;  // group ranges
      std::size_t first = k;
      while (true) {
        std::size_t last = first;
        while (last + 1 < groups.size() && links[last] != 0 && links[last] != U' ') {
          ++last;
        }
        pieces.emplace_back(first, last + 1);
        if (last + 1 < groups.size() && links[last] == U' ') {
          first = last + 1;
          continue;
        }
        k = last + 1;
        break;
      }
      take_chain(groups, links, pieces);
    }
  }

  char32_t link_between(const Group& left, const Group& right) const {
    if (right.begin != left.end + 1) {
      return 0;
    }
    const char32_t sep = glyphs_[left.end].ch;
    switch (sep) {
      case U',':
        // A thousands separator, or else the end of a clause.
        return left.size() <= 3 && right.size() == 3 ? sep : 0;
      case U'.':
        // "482913.10minutes" once spaces are gone is a sentence end and a
        // duration, not a decimal.
        if (left.size() >= kMinLength) {
          const char32_t next = at(glyphs_, right.end);
          if (is_letter(next) || contains(kDurationGlyphs, next)) {
            return 0;
          }
        }
        return sep;
      case U':':
      case U'/':
      case U'-':
      case U' ':
        return sep;
      default:
        return 0;
    }
  }

  void take_chain(const std::vector<Group>& groups, const std::vector<char32_t>& links,
                  const std::vector<std::pair<std::size_t, std::size_t>>& pieces) {
    const Group& head = groups[pieces.front().first];
    // Three or more spaced groups are a phone or card number; so is anything
    // after a "+".
    if (pieces.size() >= 3 || before(glyphs_, head.begin) == U'+') {
      return;
    }
    const auto single = [](const std::pair<std::size_t, std::size_t>& piece) {
      return piece.second - piece.first == 1;
    };
    if (pieces.size() == 2 && single(pieces[0]) && single(pieces[1])) {
      const Group& a = groups[pieces[0].first];
      const Group& b = groups[pieces[1].first];
      if (a.size() == b.size() && (a.size() == 3 || a.size() == 4)) {
        take_joined(a, b);
        return;
      }
    }
    // Two groups that do not make one code: either may be the code only when
    // the other says what it is ("1234 5分钟", "12:30 482913"); "93 1846"
    // could be read either way.
    if (pieces.size() == 2) {
      const auto says_what_it_is = [&](const std::pair<std::size_t, std::size_t>& piece) {
        return !single(piece) || !right_context_ok(groups[piece.second - 1].end);
      };
      if (!says_what_it_is(pieces[0]) && !says_what_it_is(pieces[1])) {
        return;
      }
    }
    for (const auto& piece : pieces) {
      if (single(piece)) {
        take_group(groups[piece.first]);
      } else if (piece.second - piece.first == 2 && links[piece.first] == U'-' &&
                 groups[piece.first].size() == 3 && groups[piece.first + 1].size() == 3) {
        take_joined(groups[piece.first], groups[piece.first + 1]);
      }
      // Any other tied groups are a date, a time, an amount or a phone number.
    }
  }

  void take_joined(const Group& a, const Group& b) {
    if (!left_glue_ok(a.begin) || !right_glue_ok(b.end)) {
      return;
    }
    const std::size_t outer = outer_begin(a.begin);
    if (!left_context_ok(outer, a.begin) || !right_context_ok(b.end)) {
      return;
    }
    Candidate candidate;
    candidate.span = {a.begin, b.end};
    candidate.outer_begin = outer;
    candidate.code = ascii(a.begin, a.end) + ascii(b.begin, b.end);
    candidate.kind = CodeKind::digits;
    add(std::move(candidate));
  }

  void take_group(const Group& group) {
    if (!left_glue_ok(group.begin)) {
      return;
    }
    const std::size_t outer = outer_begin(group.begin);
    if (!left_context_ok(outer, group.begin)) {
      return;
    }
    const std::size_t size = group.size();
    if (size >= kMinLength && size <= kMaxLength && right_glue_ok(group.end) &&
        right_context_ok(group.end)) {
      Candidate candidate;
      candidate.span = {group.begin, group.end};
      candidate.outer_begin = outer;
      candidate.code = ascii(group.begin, group.end);
      candidate.kind = CodeKind::digits;
      candidate.needs_bound_keyword = service_shaped(candidate.code);
      add(std::move(candidate));
    }
    if (size > kMinLength && duration_glued(group.end)) {
      take_heads(group, outer);
    }
  }

  // "验证码12345分钟" is "验证码 1234 5分钟" with its spaces removed: the last
  // one or two digits may be the duration (1 to 60).
  void take_heads(const Group& group, std::size_t outer) {
    for (std::size_t tail = 1; tail <= 2; ++tail) {
      const std::size_t head = group.size() - tail;
      if (head < kMinLength || head > kMaxLength) {
        continue;
      }
      const std::string duration = ascii(group.end - tail, group.end);
      const int minutes = std::stoi(duration);
      if (duration.front() == '0' || minutes < 1 || minutes > 60) {
        continue;
      }
      Candidate candidate;
      candidate.span = {group.begin, group.end - tail};
      candidate.outer_begin = outer;
      candidate.code = ascii(group.begin, group.end - tail);
      candidate.kind = CodeKind::digits;
      candidate.needs_bound_keyword = true;
      candidate.needs_keyword_before = true;
      add(std::move(candidate));
    }
  }

  bool duration_glued(std::size_t end) const {
    const char32_t next = at(glyphs_, end);
    if (contains(kDurationGlyphs, next)) {
      return true;
    }
    return is_letter(next) && starts_with_any(letters_from(glyphs_, end), kDurationWords);
  }

  // Digits glued to letters stand on their own only where the letters are a
  // keyword or a lower-case word run into them by removed spaces
  // ("Yourcodeis274915"); after capitals they belong to an identifier
  // ("SF1234567890", "ID12345").
  bool left_glue_ok(std::size_t begin) const {
    const char32_t left = before(glyphs_, begin);
    if (!is_letter(left)) {
      return true;
    }
    if (keyword_ends_[begin]) {
      return true;
    }
    return is_lower(left) && !masked_letters(glyphs_, begin - 1);
  }

  bool right_glue_ok(std::size_t end) const {
    const char32_t right = at(glyphs_, end);
    if (!is_letter(right)) {
      return true;
    }
    if (keyword_begins_[end]) {
      return true;
    }
    return is_lower(right) && !masked_letters(glyphs_, end);
  }

  // "G-123456": one to three capitals and a hyphen before the digits.
  std::size_t outer_begin(std::size_t begin) const {
    if (before(glyphs_, begin) != U'-') {
      return begin;
    }
    std::size_t p = begin - 1;
    while (p > 0 && is_upper(glyphs_[p - 1].ch) && !keyword_[p - 1]) {
      --p;
    }
    const std::size_t letters = begin - 1 - p;
    if (letters < 1 || letters > 3 || is_alnum(before(glyphs_, p))) {
      return begin;
    }
    return p;
  }

  // What stands right before a code: no currency, sign, mask, path or
  // address, and not the sender's tag at the start of the message.
  bool left_context_ok(std::size_t outer, std::size_t begin) const {
    const char32_t left = before(glyphs_, outer);
    if (is_currency(left) || left == U'+' || left == U'*' || left == U'/' || left == U'\\' ||
        left == U'@' || left == U'_' || left == U'%') {
      return false;
    }
    if (outer == begin && left == U'-' && is_alnum(before(glyphs_, outer - 1)) &&
        !keyword_ends_[outer - 1]) {
      return false;  // "AB-1234-CD", a part number
    }
    return !is_leading_tag(outer);
  }

  bool right_context_ok(std::size_t end) const {
    const char32_t right = at(glyphs_, end);
    if (right == U'@' || right == U'*') {
      return false;
    }
    if ((right == U'_' || right == U'/' || right == U'\\' || right == U'-') &&
        is_alnum(at(glyphs_, end + 1))) {
      return false;
    }
    std::size_t next = end;
    while (at(glyphs_, next) == U' ') {
      ++next;
    }
    const char32_t unit = at(glyphs_, next);
    if (contains(kUnitGlyphs, unit)) {
      return false;
    }
    if (is_letter(unit) && !keyword_begins_[next]) {
      const std::u32string word = letters_from(glyphs_, next);
      if (starts_with_any(word, kUnitWords) || equals_any(word, kShortUnitWords)) {
        return false;
      }
    }
    return true;
  }

  // A message opens with its sender's name in brackets: 【AB12】.
  bool is_leading_tag(std::size_t begin) const {
    const char32_t open = before(glyphs_, begin);
    if (open != U'【' && open != U'[') {
      return false;
    }
    for (std::size_t i = 0; i + 1 < begin; ++i) {
      if (glyphs_[i].ch != U' ') {
        return false;
      }
    }
    return true;
  }

  // Numbers that are usually something else: service lines (100xx, 12xxx,
  // 95xxx, 96xxx, 106... message ports), years and compact dates.
  static bool service_shaped(const std::string& digits) {
    const std::size_t n = digits.size();
    if (n == 5 && (digits.starts_with("100") || digits.starts_with("12") ||
                   digits.starts_with("95") || digits.starts_with("96"))) {
      return true;
    }
    if (n >= 7 &&
        (digits.starts_with("106") || digits.starts_with("400") || digits.starts_with("800"))) {
      return true;
    }
    const bool year = digits.starts_with("19") || digits.starts_with("20");
    if (n == 4 && year) {
      return true;
    }
    if (n == 8 && year) {
      const int month = std::stoi(digits.substr(4, 2));
      const int day = std::stoi(digits.substr(6, 2));
      return month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    return false;
  }

  // --- letters and digits --------------------------------------------------

  void find_mixed_codes() {
    for (std::size_t i = 0; i < glyphs_.size();) {
      if (!is_alnum(glyphs_[i].ch)) {
        ++i;
        continue;
      }
      const std::size_t begin = i;
      while (i < glyphs_.size() && is_alnum(glyphs_[i].ch)) {
        ++i;
      }
      take_run(begin, i);
    }
  }

  void take_run(std::size_t begin, std::size_t end) {
    const bool has_keyword = std::any_of(keyword_.begin() + static_cast<std::ptrdiff_t>(begin),
                                         keyword_.begin() + static_cast<std::ptrdiff_t>(end),
                                         [](bool flag) { return flag; });
    if (!has_keyword) {
      take_mixed(begin, end);
      return;
    }
    // Text with its spaces removed glues the code to its keyword and the
    // small words around it: "YourcodeisA1B2C3", "A1B2C3isyourcode".
    const auto first = std::lower_bound(
        keyword_spans_.begin(), keyword_spans_.end(), begin,
        [](const Span& span, std::size_t position) { return span.begin < position; });
    for (auto it = first; it != keyword_spans_.end() && it->begin < end; ++it) {
      const Span& keyword = *it;
      if (keyword.end > end) {
        continue;
      }
      std::size_t after = keyword.end;
      while (after < end && is_lower(glyphs_[after].ch)) {
        ++after;
      }
      take_mixed(after, end);
      std::size_t before_keyword = keyword.begin;
      while (before_keyword > begin && is_lower(glyphs_[before_keyword - 1].ch)) {
        --before_keyword;
      }
      take_mixed(begin, before_keyword);
    }
    // "A7K2M9isyourMossbytelogincode": a brand between the small words and
    // the keyword; the code is what comes before "is".
    std::size_t lower = begin;
    while (lower < end && !is_lower(glyphs_[lower].ch)) {
      ++lower;
    }
    const std::u32string rest = letters_from(glyphs_, lower);
    if (lower < end &&
        (rest.starts_with(U"is") || rest.starts_with(U"as") || rest.starts_with(U"was"))) {
      take_mixed(begin, lower);
    }
  }

  // Letters and digits: capitals only (lower case is words), a digit and a
  // letter, and no run of four letters ("SAVE20" is a word and a number).
  void take_mixed(std::size_t begin, std::size_t end) {
    const std::size_t size = end - begin;
    if (size < kMinLength || size > kMaxLength) {
      return;
    }
    bool digit = false;
    bool letter = false;
    std::size_t letter_run = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const char32_t c = glyphs_[i].ch;
      if (is_lower(c) || keyword_[i]) {
        return;
      }
      if (is_digit(c)) {
        digit = true;
        letter_run = 0;
      } else {
        letter = true;
        if (++letter_run > 3) {
          return;
        }
      }
    }
    if (!digit || !letter) {
      return;
    }
    const char32_t left = before(glyphs_, begin);
    const char32_t right = at(glyphs_, end);
    // Letters and digits also run into the app hash some services append
    // ("123456FA+9qCX9VSu" once spaces are gone).
    if ((is_joiner(left) && is_alnum(before(glyphs_, begin - 1))) ||
        ((is_joiner(right) || right == U'+' || right == U'=') && is_alnum(at(glyphs_, end + 1)))) {
      return;
    }
    if (is_currency(left) || left == U'+' || left == U'*' || right == U'*' || right == U'%' ||
        is_leading_tag(begin)) {
      return;
    }
    Candidate candidate;
    candidate.span = {begin, end};
    candidate.outer_begin = begin;
    candidate.code = ascii(begin, end);
    candidate.kind = CodeKind::mixed;
    add(std::move(candidate));
  }

  // --- helpers -------------------------------------------------------------

  std::string ascii(std::size_t begin, std::size_t end) const {
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
      text += static_cast<char>(glyphs_[i].ch);
    }
    return text;
  }

  void add(Candidate candidate) { found_.push_back(std::move(candidate)); }

  const Glyphs& glyphs_;
  std::vector<bool> keyword_;
  std::vector<bool> keyword_begins_;
  std::vector<bool> keyword_ends_;
  std::vector<Span> keyword_spans_;
  std::vector<Candidate> found_;
};

}  // namespace

std::vector<Candidate> find_candidates(const Glyphs& glyphs, const std::vector<WordHit>& words) {
  return CandidateFinder(glyphs, words).run();
}

}  // namespace sms::code_finder
