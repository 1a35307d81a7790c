/*
 * Makes and tests fuzz texts around one table that holds the code page bytes of each UTF-16 unit.
 * Building a text and testing whether it is whole both look units up there, so they agree on what
 * a whole character is. The other helpers search, count and join texts, or report a broken
 * invariant and abort.
 */
#include "fuzz_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::fuzz {
namespace {

using CharacterTable = std::array<Text, 0x10000>;

// An entry left empty marks a refused unit; the loop starts at 1 so that U+0000 stays one. The
// table goes on the heap because 65536 texts could overflow the stack.
std::unique_ptr<CharacterTable> make_character_table() {
  auto table = std::make_unique<CharacterTable>();
  for (std::size_t i = 1; i < table->size(); ++i) {
    const auto unit = static_cast<char16_t>(i);
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      continue;
    }
    const std::u16string units(1, unit);
    const Text bytes = utf16_to_ansi(units);
    if (ansi_to_utf16(bytes) != units) {
      continue;  // not in the code page ("?")
    }
    const bool one_byte = bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80;
    const bool two_bytes = bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81;
    if (one_byte || two_bytes) {
      (*table)[i] = bytes;
    }
  }
  return table;
}

}  // namespace

void fail(const char* invariant) {
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

const Text& whole_character(char16_t unit) {
  // Built on the first call and kept, so later calls only index it; every char16_t value has an
  // entry.
  static const std::unique_ptr<CharacterTable> table = make_character_table();
  return (*table)[unit];
}

Text whole_text(std::string_view bytes, std::u16string_view left_out) {
  Text text;
  for (const char16_t unit : ansi_to_utf16(bytes)) {
    if (left_out.find(unit) == std::u16string_view::npos) {
      text += whole_character(unit);
    }
  }
  return text;
}

Text whole_text(FuzzedDataProvider& data, std::size_t max_bytes, std::u16string_view left_out) {
  return whole_text(data.ConsumeRandomLengthString(max_bytes), left_out);
}

// The units are filled in even when the answer is false. Comparing the rebuilt bytes catches input
// that decodes to acceptable units but is not how those units are written.
bool units_of_whole_text(const Text& text, std::u16string& units) {
  units = ansi_to_utf16(text);
  Text rebuilt;
  for (const char16_t unit : units) {
    const Text& character = whole_character(unit);
    if (character.empty()) {
      return false;
    }
    rebuilt += character;
  }
  return rebuilt == text;
}

Text some_spaces(FuzzedDataProvider& data) {
  Text spaces;
  for (int n = data.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    spaces += data.ConsumeBool() ? " " : "\xA1\xA1";
  }
  return spaces;
}

bool holds(const Text& text, const Text& sought, bool ignore_case) {
  return find_text(text, sought, 1, ignore_case) != -1;
}

std::size_t byte_occurrences(std::string_view text, std::string_view sought) {
  std::size_t count = 0;
  // Moving on by one byte counts overlaps: "aa" occurs twice in "aaa". An empty sought text
  // matches at every position and at the end, 4 times in "aaa".
  for (std::size_t at = text.find(sought); at != std::string_view::npos;
       at = text.find(sought, at + 1)) {
    ++count;
  }
  return count;
}

Text joined(const TextArray& pieces, const Text& separator) {
  Text text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      text += separator;
    }
    text += pieces[i];
  }
  return text;
}

}  // namespace sms::fuzz
