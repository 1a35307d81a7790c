#include "codes/message_service.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "code_glyphs.h"
#include "codes/verification_code.h"

namespace sms {
namespace {

using namespace std::string_view_literals;
using code_finder::Glyphs;
using code_finder::is_digit;
using code_finder::is_letter;
using code_finder::is_lower;
using code_finder::is_upper;
using code_finder::to_lower;

// Longer than any service's name, short enough that a bracketed sentence is
// not one.
constexpr std::size_t kMaxNameGlyphs = 24;
constexpr std::size_t kMaxEnglishHead = 48;

// Glyph indices [begin, end).
struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool empty() const { return begin >= end; }
  std::size_t size() const { return empty() ? 0 : end - begin; }
};

// Tags that say what kind of message it is, not who sent it.
constexpr std::array kGenericTags{
    U"验证码"sv,   U"驗證碼"sv,   U"校验码"sv,       U"校驗碼"sv,   U"动态码"sv,   U"動態碼"sv,
    U"验证"sv,     U"驗證"sv,     U"通知"sv,         U"提醒"sv,     U"提示"sv,     U"温馨提示"sv,
    U"溫馨提示"sv, U"重要提示"sv, U"重要通知"sv,     U"重要提醒"sv, U"安全提醒"sv, U"安全提示"sv,
    U"公告"sv,     U"重要"sv,     U"注意"sv,         U"警告"sv,     U"紧急"sv,     U"緊急"sv,
    U"广告"sv,     U"廣告"sv,     U"推广"sv,         U"推廣"sv,     U"活动"sv,     U"活動"sv,
    U"短信"sv,     U"簡訊"sv,     U"短訊"sv,         U"消息"sv,     U"系统通知"sv, U"系統通知"sv,
    U"系统消息"sv, U"系統消息"sv, U"动账提醒"sv,     U"動賬提醒"sv, U"交易提醒"sv, U"到账提醒"sv,
    U"到賬提醒"sv, U"注册"sv,     U"註冊"sv,         U"登录"sv,     U"登錄"sv,     U"alert"sv,
    U"notice"sv,   U"reminder"sv, U"info"sv,         U"ad"sv,       U"ads"sv,      U"promo"sv,
    U"otp"sv,      U"code"sv,     U"pin"sv,          U"sms"sv,      U"message"sv,  U"important"sv,
    U"warning"sv,  U"security"sv, U"verification"sv,
};

// Words that begin English sentences and never a service's name.
constexpr std::array kSentenceWords{
    U"your"sv,    U"use"sv,      U"enter"sv,     U"here"sv,         U"this"sv,        U"the"sv,
    U"a"sv,       U"an"sv,       U"dear"sv,      U"hi"sv,           U"hello"sv,       U"hey"sv,
    U"welcome"sv, U"thanks"sv,   U"thank"sv,     U"note"sv,         U"notice"sv,      U"reminder"sv,
    U"warning"sv, U"alert"sv,    U"important"sv, U"please"sv,       U"do"sv,          U"don't"sv,
    U"never"sv,   U"new"sv,      U"we"sv,        U"you"sv,          U"it"sv,          U"is"sv,
    U"for"sv,     U"from"sv,     U"to"sv,        U"re"sv,           U"fw"sv,          U"fwd"sv,
    U"sms"sv,     U"message"sv,  U"code"sv,      U"otp"sv,          U"pin"sv,         U"password"sv,
    U"card"sv,    U"order"sv,    U"account"sv,   U"payment"sv,      U"transaction"sv, U"txn"sv,
    U"ref"sv,     U"tracking"sv, U"ticket"sv,    U"verification"sv, U"security"sv,    U"login"sv,
    U"info"sv,    U"urgent"sv,   U"our"sv,       U"my"sv,
};

// Sentence beginnings that, once the spaces are gone, glue onto the next word
// ("Usepromocode", "Dearcustomer:").
constexpr std::array kGluedSentenceStarts{
    U"your"sv,  U"use"sv,  U"dear"sv,   U"hello"sv, U"welcome"sv, U"thanks"sv,
    U"thank"sv, U"note"sv, U"please"sv, U"enter"sv, U"here"sv,    U"this"sv,
};

// Words between a service's name and "code" that say what the code is for
// ("Mossbyte security code", "Microsoft account security code").
constexpr std::array kCodeQualifiers{
    U"verification"sv,   U"security"sv, U"login"sv,  U"signin"sv,  U"sign-in"sv,  U"confirmation"sv,
    U"authentication"sv, U"auth"sv,     U"access"sv, U"account"sv, U"one-time"sv, U"onetime"sv,
};

bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool is_currency(char32_t c) {
  return c == U'$' || c == U'￥' || c == U'¥' || c == U'€' || c == U'£';
}

char32_t closing_of(char32_t opening) {
  return opening == U'【' ? U'】' : opening == U'[' ? U']' : 0;
}

char32_t opening_of(char32_t closing) {
  return closing == U'】' ? U'【' : closing == U']' ? U'[' : 0;
}

std::u32string lower_text(const Glyphs& glyphs, Range range) {
  std::u32string text;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    text += to_lower(glyphs[i].ch);
  }
  return text;
}

Range trimmed(const Glyphs& glyphs, Range range) {
  while (!range.empty() && glyphs[range.begin].ch == U' ') {
    ++range.begin;
  }
  while (!range.empty() && glyphs[range.end - 1].ch == U' ') {
    --range.end;
  }
  return range;
}

Text bytes_of(const Text& content, const Glyphs& glyphs, Range range) {
  const std::size_t from = glyphs[range.begin].offset;
  const code_finder::Glyph& last = glyphs[range.end - 1];
  return content.substr(from, last.offset + last.length - from);
}

template <typename Words>
bool is_one_of(std::u32string_view word, const Words& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// What a tag's inside says: a name, or a code, an amount, a number, a
// sentence or a word that names no one.
class TagReader {
 public:
  TagReader(const Text& content, const Glyphs& glyphs) : content_(content), glyphs_(glyphs) {}

  bool names_service(Range inner) const {
    if (inner.empty() || inner.size() > kMaxNameGlyphs) {
      return false;
    }
    if (holds_the_code(inner)) {
      return false;  // the tag holds the code: "验证码为【5821】"
    }
    if (is_one_of(lower_text(glyphs_, inner), kGenericTags)) {
      return false;
    }
    bool named = false;  // a letter or a Chinese character
    bool digits = false;
    bool letters_and_digits_only = true;
    int words = 1;
    for (std::size_t i = inner.begin; i < inner.end; ++i) {
      const char32_t c = glyphs_[i].ch;
      named = named || is_letter(c) || is_han(c);
      digits = digits || is_digit(c);
      letters_and_digits_only = letters_and_digits_only && (is_letter(c) || is_digit(c));
      words += c == U' ' ? 1 : 0;
      if (c == U'<' || c == U'>') {
        return false;  // markup, which no name holds
      }
      if (is_currency(c) || c == U'%' ||
          std::u32string_view(U"，。！？；：,!?;:").find(c) != std::u32string_view::npos) {
        return false;  // money, or a sentence rather than a name
      }
      if (is_digit(c) && i + 1 < inner.end) {
        const char32_t next = glyphs_[i + 1].ch;
        if (std::u32string_view(U"元块塊角万萬").find(next) != std::u32string_view::npos ||
            (next == U'.' && i + 2 < inner.end && is_digit(glyphs_[i + 2].ch))) {
          return false;  // an amount: "38.50", "100元"
        }
      }
    }
    // "【AB12】" reads as a code, "【1/2】" as the part of a long message.
    const bool code_shaped =
        letters_and_digits_only && digits && inner.size() >= 4 && inner.size() <= 8;
    return named && !code_shaped && words <= 4;
  }

 private:
  // A code holds a digit, and punctuation (a tag's bracket) ends it, so only
  // a tag with a digit inside can hold it: the message's code is looked for
  // then, once, and most tags ("【云途出行】") never need it.
  bool holds_the_code(Range inner) const {
    const bool digit = std::any_of(glyphs_.begin() + static_cast<std::ptrdiff_t>(inner.begin),
                                   glyphs_.begin() + static_cast<std::ptrdiff_t>(inner.end),
                                   [](const code_finder::Glyph& g) { return is_digit(g.ch); });
    if (!digit) {
      return false;
    }
    if (!code_) {
      code_ = find_verification_code(content_);
    }
    if (!*code_) {
      return false;
    }
    const std::size_t from = glyphs_[inner.begin].offset;
    const std::size_t to = glyphs_[inner.end - 1].offset + glyphs_[inner.end - 1].length;
    return (*code_)->offset < to && from < (*code_)->offset + (*code_)->length;
  }

  const Text& content_;
  const Glyphs& glyphs_;
  // The message's code, once looked for.
  mutable std::optional<std::optional<VerificationCode>> code_;
};

// The first tag that names a service among the tags in a row from index i
// on.
std::optional<Range> leading_tag(const Glyphs& glyphs, std::size_t i, const TagReader& reader) {
  while (i < glyphs.size()) {
    const char32_t closing = closing_of(glyphs[i].ch);
    if (closing == 0) {
      return std::nullopt;
    }
    std::size_t close = i + 1;
    while (close < glyphs.size() && close <= i + kMaxNameGlyphs + 1 &&
           glyphs[close].ch != closing) {
      ++close;
    }
    if (close >= glyphs.size() || glyphs[close].ch != closing) {
      return std::nullopt;
    }
    const Range inner = trimmed(glyphs, {i + 1, close});
    if (reader.names_service(inner)) {
      return inner;
    }
    i = close + 1;
    while (i < glyphs.size() && glyphs[i].ch == U' ') {
      ++i;
    }
  }
  return std::nullopt;
}

// The last tag that names a service among the tags in a row that end at end.
std::optional<Range> trailing_tag(const Glyphs& glyphs, std::size_t end, const TagReader& reader) {
  while (end > 0) {
    const char32_t opening = opening_of(glyphs[end - 1].ch);
    if (opening == 0) {
      return std::nullopt;
    }
    const std::size_t close = end - 1;
    std::size_t open = close;
    while (open > 0 && close - open <= kMaxNameGlyphs + 1 && glyphs[open - 1].ch != opening) {
      --open;
    }
    if (open == 0 || glyphs[open - 1].ch != opening) {
      return std::nullopt;
    }
    const Range inner = trimmed(glyphs, {open, close});
    if (reader.names_service(inner)) {
      return inner;
    }
    end = open - 1;
    while (end > 0 && glyphs[end - 1].ch == U' ') {
      --end;
    }
  }
  return std::nullopt;
}

bool joins_name(const Glyphs& glyphs, std::size_t i) {
  // "T-Mobile", "AT&T", "Booking.com", "McDonald's": inside a word only.
  const char32_t c = glyphs[i].ch;
  const bool joiner = c == U'-' || c == U'&' || c == U'.' || c == U'\'';
  return joiner && i > 0 && is_letter(glyphs[i - 1].ch) && i + 1 < glyphs.size() &&
         is_letter(glyphs[i + 1].ch);
}

// Where "code" (or "passcode"), "OTP" or "PIN" begins in the head, glued or
// not; "OTP" and "PIN" as words or in capitals.
std::optional<std::size_t> code_word_in(const Glyphs& glyphs, Range head) {
  const std::u32string text = lower_text(glyphs, head);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::size_t i = head.begin + k;
    if (std::u32string_view(text).substr(k).starts_with(U"passcode")) {
      return i;
    }
    if (std::u32string_view(text).substr(k).starts_with(U"code")) {
      return i;
    }
    for (std::u32string_view word : {U"otp"sv, U"pin"sv}) {
      if (!std::u32string_view(text).substr(k).starts_with(word)) {
        continue;
      }
      const bool capitals =
          is_upper(glyphs[i].ch) && is_upper(glyphs[i + 1].ch) && is_upper(glyphs[i + 2].ch);
      const bool word_alone =
          (k == 0 || !is_letter(text[k - 1])) && (k + 3 >= text.size() || !is_letter(text[k + 3]));
      if (capitals || word_alone) {
        return i;
      }
    }
  }
  return std::nullopt;
}

// Takes words that say what the code is for off the end of the name:
// "Mossbyte security" gives "Mossbyte", and so does "Mossbytesecurity" once
// the spaces are gone (a qualifier in lower case glued to a word).
Range without_qualifiers(const Glyphs& glyphs, Range name) {
  bool stripped = true;
  while (stripped) {
    stripped = false;
    name = trimmed(glyphs, name);
    const std::u32string text = lower_text(glyphs, name);
    for (std::u32string_view qualifier : kCodeQualifiers) {
      if (text.size() <= qualifier.size() || !std::u32string_view(text).ends_with(qualifier)) {
        continue;
      }
      const std::size_t at = name.end - qualifier.size();
      const char32_t left = glyphs[at - 1].ch;
      const bool word = left == U' ' || left == U'-';
      const bool glued = is_lower(left) && is_lower(glyphs[at].ch);
      if (word || glued) {
        name.end = at;
        stripped = true;
        break;
      }
    }
  }
  return name;
}

// "Your Uber" and "YourUber" give "Uber"; "Yourcode" stays.
Range without_your(const Glyphs& glyphs, Range name) {
  const std::u32string text = lower_text(glyphs, name);
  if (!text.starts_with(U"your") || name.size() == 4) {
    return text == U"your" ? Range{name.end, name.end} : name;
  }
  const char32_t next = glyphs[name.begin + 4].ch;
  if (next == U' ' || is_upper(next)) {
    return trimmed(glyphs, {name.begin + 4, name.end});
  }
  return name;
}

// glued: the message lost its spaces, so a sentence's first word may be glued
// to the next one.
bool reads_as_name(const Glyphs& glyphs, Range name, bool glued) {
  if (name.empty() || name.size() > kMaxNameGlyphs) {
    return false;
  }
  std::size_t words = 1;
  bool capital = false;
  for (std::size_t i = name.begin; i < name.end; ++i) {
    words += glyphs[i].ch == U' ' ? 1 : 0;
    capital = capital || is_upper(glyphs[i].ch);
  }
  // A name begins with a capital or a digit, or holds one ("eBay").
  const char32_t first = glyphs[name.begin].ch;
  if (words > 3 || !(is_upper(first) || is_digit(first) || (is_lower(first) && capital))) {
    return false;
  }
  std::size_t first_end = name.begin;
  while (first_end < name.end && glyphs[first_end].ch != U' ') {
    ++first_end;
  }
  const std::u32string first_word = lower_text(glyphs, {name.begin, first_end});
  if (is_one_of(first_word, kSentenceWords)) {
    return false;
  }
  return !glued ||
         std::none_of(kGluedSentenceStarts.begin(), kGluedSentenceStarts.end(),
                      [&](std::u32string_view start) { return first_word.starts_with(start); });
}

// "Amazon: …", "Telegram code 12345", "Your Uber code is …".
std::optional<Range> leading_english_name(const Glyphs& glyphs, std::size_t i, bool glued) {
  const std::size_t start = i;
  bool colon = false;
  while (i < glyphs.size() && i - start < kMaxEnglishHead) {
    const char32_t c = glyphs[i].ch;
    if (c == U':') {
      colon = true;
      break;
    }
    if (is_digit(c)) {
      // A digit at the start of a word ends the head ("code 12345"); inside
      // one it is part of a name ("1Password" only at the very start).
      if (i == start || (i > start && is_letter(glyphs[i - 1].ch))) {
        ++i;
        continue;
      }
      break;
    }
    if (!(is_letter(c) || c == U' ' || joins_name(glyphs, i))) {
      break;
    }
    ++i;
  }
  const Range head = trimmed(glyphs, {start, i});
  if (head.empty()) {
    return std::nullopt;
  }
  Range name;
  if (const std::optional<std::size_t> code_word = code_word_in(glyphs, head)) {
    name = {head.begin, *code_word};
  } else if (colon) {
    name = head;
  } else {
    return std::nullopt;
  }
  name = without_your(glyphs, without_qualifiers(glyphs, name));
  if (!reads_as_name(glyphs, name, glued)) {
    return std::nullopt;
  }
  return name;
}

}  // namespace

std::optional<Text> find_service(const Text& content) {
  const Glyphs glyphs = code_finder::read_glyphs(content);
  std::size_t begin = 0;
  while (begin < glyphs.size() && glyphs[begin].ch == U' ') {
    ++begin;
  }
  // The mark some phones use to pick up a code on their own.
  if (code_finder::matches_at(glyphs, begin, U"<#>", false)) {
    begin += 3;
    while (begin < glyphs.size() && glyphs[begin].ch == U' ') {
      ++begin;
    }
  }
  std::size_t end = glyphs.size();
  while (end > begin && glyphs[end - 1].ch == U' ') {
    --end;
  }
  if (begin >= end) {
    return std::nullopt;
  }

  const TagReader reader(content, glyphs);
  std::optional<Range> name = leading_tag(glyphs, begin, reader);
  if (!name) {
    name = trailing_tag(glyphs, end, reader);
  }
  const bool chinese = std::any_of(glyphs.begin(), glyphs.end(),
                                   [](const code_finder::Glyph& g) { return is_han(g.ch); });
  if (!name && !chinese) {
    const bool glued = std::none_of(glyphs.begin() + static_cast<std::ptrdiff_t>(begin),
                                    glyphs.begin() + static_cast<std::ptrdiff_t>(end),
                                    [](const code_finder::Glyph& g) { return g.ch == U' '; });
    name = leading_english_name(glyphs, begin, glued);
  }
  if (!name) {
    return std::nullopt;
  }
  return bytes_of(content, glyphs, *name);
}

}  // namespace sms
