// The character-aware scan against the straightforward reference: the search,
// replace, split and extraction operations must give exactly what a plain
// step-by-step scan gives, and the space routines keep their invariants.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "text/extract.h"
#include "text/primitives.h"
#include "text/reference.h"

namespace {

using sms::Text;
namespace reference = sms::reference;

// Aborts instead of using assert, so a failed comparison still stops the fuzzer in a build with
// NDEBUG.
void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A text never holds a zero byte.
Text text_from(FuzzedDataProvider& data, std::size_t max_length) {
  Text text = data.ConsumeRandomLengthString(max_length);
  // Zeros are swapped for another byte, not removed, so the length the fuzzer chose stays.
  std::replace(text.begin(), text.end(), '\0', '\x01');
  return text;
}

// Looks at bytes, not characters, so i must be the start of a character: in B0 A1 A1 A1, index 1
// would match across two characters.
bool is_space_at(const Text& text, std::size_t i) {
  return text[i] == ' ' || (i + 1 < text.size() && text.compare(i, 2, "\xA1\xA1") == 0);
}

// One draw in four may be any int, extremes included; the others stay near the text, -2 to 6 for a
// length of 4. Once the input is used up, both draws give their minimum, so the result is INT_MIN.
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
  // The order of the draws below is the input format: changing it gives saved inputs another
  // meaning.
  FuzzedDataProvider data(bytes, size);
  const bool ignore_case = data.ConsumeBool();
  const Text sought = text_from(data, 8);
  const Text replacement = text_from(data, 8);
  // The text is drawn last, so its length is not known yet; this figure puts most starts between
  // -2 and 66.
  const int length_hint = 64;
  const int start = small_position(data, length_hint);
  const std::optional<int> count =
      data.ConsumeBool() ? std::optional<int>(small_position(data, 4)) : std::nullopt;
  const Text text = text_from(data, 4096);

  check(sms::find_text(text, sought, start, ignore_case) ==
        reference::find_text(text, sought, start, ignore_case));
  check(sms::find_text_reverse(text, sought, start, ignore_case) ==
        reference::find_text_reverse(text, sought, start, ignore_case));
  check(sms::replace_text(text, sought, replacement, start, count, !ignore_case) ==
        reference::replace_text(text, sought, replacement, start, count, !ignore_case));
  // A count of zero must leave the text whole, even with a start outside it.
  check(sms::replace_text(text, sought, replacement, start, 0) == text);
  check(sms::split_text(text, sought, count) == reference::split_text(text, sought, count));

  // Without a limit the pieces joined by the separator give the text back,
  // up to a trailing separator whose empty piece was dropped.
  if (!sought.empty() && !text.empty()) {
    const sms::TextArray pieces = sms::split_text(text, sought);
    Text joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      joined += (i == 0 ? "" : sought) + pieces[i];
    }
    // For "a,b," split at "," the pieces "a" and "b" join to "a,b", which needs one more
    // separator.
    check(joined == text || joined + sought == text);
  }

  const Text trimmed = sms::trim_spaces(text);
  check(sms::trim_spaces(trimmed) == trimmed);
  // Index 0 is a sure character start, so the byte test is exact here.
  check(trimmed.empty() || !is_space_at(trimmed, 0));
  check(sms::remove_spaces(sms::remove_spaces(text)) == sms::remove_spaces(text));
  check(sms::to_upper(text).size() == text.size());

  sms::TextArray pieces;
  // The replacement serves as the right marker here, and sought as the left one.
  const int found = sms::extract_all_between(text, sought, replacement, pieces, ignore_case, 0, {},
                                             {}, false, false, start);
  check(found == sms::array_size(pieces));
  sms::TextArray step_by_step;
  check(reference::extract_all_between(text, sought, replacement, step_by_step, ignore_case, 0, {},
                                       {}, false, false, start) == found);
  check(pieces == step_by_step);
  // An empty left marker may give one piece at most.
  check(!sought.empty() || found <= 1);
  if (found > 0) {
    // A "#" in either marker exempts the input from this comparison with the single extraction.
    check(pieces.front() == sms::extract_between(text, sought, replacement, start, ignore_case) ||
          sought.find('#') != Text::npos || replacement.find('#') != Text::npos);
  }
  for (const Text& piece : pieces) {
    check(piece.size() <= text.size());
  }
  // If the text used up the input, ConsumeBool gives false and the search runs without a start.
  const std::optional<int> after_start =
      data.ConsumeBool() ? std::optional<int>(start) : std::nullopt;
  const Text after = sms::text_after_last(text, sought, after_start, ignore_case);
  // The result must be a tail of the text: 3 bytes out of 10 are compared from offset 7. The size
  // test comes first because the subtraction would otherwise wrap and compare would throw.
  check(after.size() <= text.size() &&
        text.compare(text.size() - after.size(), Text::npos, after) == 0);
  return 0;
}
