// The character-aware scan against a straightforward reference: the search,
// replace and split operations must give exactly what a plain step-by-step
// scan gives, and the space and extraction routines keep their invariants.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "text/extract.h"
#include "text/primitives.h"

namespace {

using sms::Text;

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A text never holds a zero byte.
Text text_from(FuzzedDataProvider& data, std::size_t max_length) {
  Text text = data.ConsumeRandomLengthString(max_length);
  std::replace(text.begin(), text.end(), '\0', '\x01');
  return text;
}

std::size_t width(const Text& text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
}

bool same_byte(char a, char b, bool ignore_case) {
  const auto fold = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return ignore_case ? fold(a) == fold(b) : a == b;
}

bool matches_at(const Text& text, std::size_t i, const Text& sought, bool ignore_case) {
  if (i + sought.size() > text.size()) {
    return false;
  }
  for (std::size_t k = 0; k < sought.size(); ++k) {
    if (!same_byte(text[i + k], sought[k], ignore_case)) {
      return false;
    }
  }
  return true;
}

std::size_t start_index(int start) {
  return start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
}

int reference_find(const Text& text, const Text& sought, int start, bool ignore_case) {
  const std::size_t from = start_index(start);
  if (from >= text.size()) {
    return -1;
  }
  if (sought.empty()) {
    return 1;
  }
  for (std::size_t i = from; i < text.size(); i += width(text, i)) {
    if (matches_at(text, i, sought, ignore_case)) {
      return static_cast<int>(i + 1);
    }
  }
  return -1;
}

int reference_find_reverse(const Text& text, const Text& sought, int start, bool ignore_case) {
  if (start <= 1) {
    return -1;
  }
  const std::size_t window = std::min(text.size(), static_cast<std::size_t>(start) - 1);
  if (window == 0) {
    return -1;
  }
  if (sought.empty()) {
    return 1;
  }
  int last = -1;
  for (std::size_t i = 0; i < text.size(); i += width(text, i)) {
    if (i + sought.size() <= window && matches_at(text, i, sought, ignore_case)) {
      last = static_cast<int>(i + 1);
    }
  }
  return last;
}

Text reference_replace(const Text& text, const Text& sought, const Text& replacement, int start,
                       std::optional<int> count, bool case_sensitive) {
  const std::size_t from = start_index(start);
  if (text.empty() || sought.empty() || from >= text.size() || count == 0) {
    return text;
  }
  Text result = text.substr(0, from);
  long long remaining = count.value_or(0);
  bool stopped = false;
  std::size_t i = from;
  while (i < text.size()) {
    if (stopped || text.size() - i < sought.size()) {
      result += text.substr(i);
      break;
    }
    if (matches_at(text, i, sought, !case_sensitive)) {
      result += replacement;
      i += sought.size();
      stopped = count.has_value() && --remaining == 0;
      continue;
    }
    const std::size_t w = width(text, i);
    if (i + w > text.size()) {
      break;  // dangling lead byte
    }
    result += text.substr(i, w);
    i += w;
  }
  return result;
}

sms::TextArray reference_split(const Text& text, const Text& separator,
                               std::optional<int> max_count) {
  sms::TextArray pieces;
  if (text.empty() || (max_count && *max_count <= 0)) {
    return pieces;
  }
  if (separator.empty()) {
    return {text};
  }
  std::size_t piece_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (matches_at(text, i, separator, false)) {
      pieces.push_back(text.substr(piece_start, i - piece_start));
      if (max_count && pieces.size() == static_cast<std::size_t>(*max_count)) {
        return pieces;
      }
      i = piece_start = i + separator.size();
      continue;
    }
    i += width(text, i);
  }
  if (piece_start < text.size()) {
    pieces.push_back(text.substr(piece_start));
  }
  return pieces;
}

bool is_space_at(const Text& text, std::size_t i) {
  return text[i] == ' ' || (i + 1 < text.size() && text.compare(i, 2, "\xA1\xA1") == 0);
}

int small_position(FuzzedDataProvider& data, int length) {
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return data.ConsumeIntegral<int>();
    default:
      return data.ConsumeIntegralInRange(-2, length + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool ignore_case = data.ConsumeBool();
  const Text sought = text_from(data, 8);
  const Text replacement = text_from(data, 8);
  const int length_hint = 64;
  const int start = small_position(data, length_hint);
  const std::optional<int> count =
      data.ConsumeBool() ? std::optional<int>(small_position(data, 4)) : std::nullopt;
  const Text text = text_from(data, 4096);

  check(sms::find_text(text, sought, start, ignore_case) ==
        reference_find(text, sought, start, ignore_case));
  check(sms::find_text_reverse(text, sought, start, ignore_case) ==
        reference_find_reverse(text, sought, start, ignore_case));
  check(sms::replace_text(text, sought, replacement, start, count, !ignore_case) ==
        reference_replace(text, sought, replacement, start, count, !ignore_case));
  check(sms::replace_text(text, sought, replacement, start, 0) == text);
  check(sms::split_text(text, sought, count) == reference_split(text, sought, count));

  // Without a limit the pieces joined by the separator give the text back,
  // up to a trailing separator whose empty piece was dropped.
  if (!sought.empty() && !text.empty()) {
    const sms::TextArray pieces = sms::split_text(text, sought);
    Text joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      joined += (i == 0 ? "" : sought) + pieces[i];
    }
    check(joined == text || joined + sought == text);
  }

  const Text trimmed = sms::trim_spaces(text);
  check(sms::trim_spaces(trimmed) == trimmed);
  check(trimmed.empty() || !is_space_at(trimmed, 0));
  check(sms::remove_spaces(sms::remove_spaces(text)) == sms::remove_spaces(text));
  check(sms::to_upper(text).size() == text.size());

  sms::TextArray pieces;
  const int found = sms::extract_all_between(text, sought, replacement, pieces, ignore_case, 0, {},
                                             {}, false, false, start);
  check(found == sms::array_size(pieces));
  check(!sought.empty() || found <= 1);
  if (found > 0) {
    check(pieces.front() == sms::extract_between(text, sought, replacement, start, ignore_case) ||
          sought.find('#') != Text::npos || replacement.find('#') != Text::npos);
  }
  for (const Text& piece : pieces) {
    check(piece.size() <= text.size());
  }
  const std::optional<int> after_start =
      data.ConsumeBool() ? std::optional<int>(start) : std::nullopt;
  const Text after = sms::text_after_last(text, sought, after_start, ignore_case);
  check(after.size() <= text.size() &&
        text.compare(text.size() - after.size(), Text::npos, after) == 0);
  return 0;
}
