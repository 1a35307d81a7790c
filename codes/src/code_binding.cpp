#include "code_binding.h"

#include <string>
#include <string_view>
#include <vector>

namespace sms::code_finder {
namespace {

// Beyond these a word says nothing about a number.
constexpr std::size_t kMaxGapGlyphs = 80;
constexpr int kMaxDistance = 20;

enum class TokenKind { word, number, sign };

struct Token {
  TokenKind kind;
  std::u32string text;  // a word in lower case, or the sign
};

std::vector<Token> tokens_of(const Glyphs& glyphs, std::size_t begin, std::size_t end) {
  std::vector<Token> tokens;
  std::size_t i = begin;
  while (i < end) {
    const char32_t c = glyphs[i].ch;
    if (c == U' ') {
      ++i;
    } else if (is_letter(c) || is_digit(c)) {
      const bool letters = is_letter(c);
      Token token{letters ? TokenKind::word : TokenKind::number, {}};
      while (i < end && (letters ? is_letter(glyphs[i].ch) : is_digit(glyphs[i].ch))) {
        token.text += to_lower(glyphs[i].ch);
        ++i;
      }
      tokens.push_back(std::move(token));
    } else {
      tokens.push_back({TokenKind::sign, std::u32string(1, c)});
      ++i;
    }
  }
  return tokens;
}

bool is_sign(const Token& token, std::u32string_view signs) {
  return token.kind == TokenKind::sign && signs.find(token.text[0]) != std::u32string_view::npos;
}

// Brackets, quotes, colons and the like, and the filler of "No. 1234".
constexpr std::u32string_view kConnectorSigns = U":=()[]{}\"'#-~【】「」『』《》〔〕〖〗“”‘’";
constexpr std::u32string_view kOpeningSigns = U"([{\"'【「『《〔〖“‘:-=";
constexpr std::u32string_view kTerminatorSigns = U"。!?;.";
constexpr std::u32string_view kLinkGlyphs = U"为是為";

bool is_filler(const Token& token) {
  return token.kind == TokenKind::word && (token.text == U"no" || token.text == U"nr" ||
                                           token.text == U"num" || token.text == U"number");
}

bool is_connector(const std::vector<Token>& tokens, std::size_t k) {
  const Token& token = tokens[k];
  if (is_filler(token) || is_sign(token, kConnectorSigns)) {
    return true;
  }
  return token.text == U"." && k > 0 && is_filler(tokens[k - 1]);  // "No."
}

bool is_terminator(const std::vector<Token>& tokens, std::size_t k) {
  return is_sign(tokens[k], kTerminatorSigns) && !is_connector(tokens, k);
}

// "验证码为 123456", "code is 123456", "验证码：123456".
bool leads_into_code(const std::vector<Token>& tokens) {
  std::size_t k = tokens.size();
  bool assigned = false;
  while (k > 0 && is_connector(tokens, k - 1)) {
    assigned = assigned || is_sign(tokens[k - 1], U":=");
    --k;
  }
  if (assigned) {
    return true;
  }
  if (k == 0) {
    return false;
  }
  const Token& last = tokens[k - 1];
  if (last.kind == TokenKind::word) {
    return last.text.ends_with(U"is") || last.text.ends_with(U"was") || last.text.ends_with(U"are");
  }
  return is_sign(last, kLinkGlyphs);
}

// "123456 is your code", "778604为您的验证码", "123456（…验证码）".
bool follows_from_code(const std::vector<Token>& tokens) {
  std::size_t k = 0;
  bool opened = false;
  while (k < tokens.size() && is_connector(tokens, k)) {
    opened = opened || is_sign(tokens[k], kOpeningSigns);
    ++k;
  }
  if (opened) {
    return true;
  }
  if (k == tokens.size()) {
    return false;
  }
  const Token& first = tokens[k];
  if (first.kind == TokenKind::word) {
    return first.text.starts_with(U"is") || first.text.starts_with(U"was") ||
           first.text.starts_with(U"as");
  }
  return is_sign(first, kLinkGlyphs);
}

}  // namespace

std::optional<Binding> bind(const Glyphs& glyphs, Span candidate, Span word) {
  Binding binding;
  std::size_t begin = 0;
  std::size_t end = 0;
  if (word.end <= candidate.begin) {
    binding.word_before = true;
    begin = word.end;
    end = candidate.begin;
  } else if (candidate.end <= word.begin) {
    begin = candidate.end;
    end = word.begin;
  } else {
    return std::nullopt;
  }
  if (end - begin > kMaxGapGlyphs) {
    return std::nullopt;
  }
  const std::vector<Token> tokens = tokens_of(glyphs, begin, end);
  binding.distance = static_cast<int>(tokens.size());
  if (binding.distance > kMaxDistance) {
    return std::nullopt;
  }
  bool pure = true;
  bool terminated = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    binding.numbers_between += tokens[k].kind == TokenKind::number ? 1 : 0;
    pure = pure && is_connector(tokens, k);
    terminated = terminated || is_terminator(tokens, k);
  }
  const bool linked = binding.word_before ? leads_into_code(tokens) : follows_from_code(tokens);
  binding.tier = pure || (linked && !terminated) ? 0 : 1;
  return binding;
}

}  // namespace sms::code_finder
