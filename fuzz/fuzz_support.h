#pragma once

// What the fuzz targets share: a broken invariant says which one and aborts,
// so libFuzzer keeps the input; and texts built from fuzzer bytes that hold
// whole characters only, so that where the library's character-aware scans
// find a marker is plain to see from the characters put in.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms::fuzz {

[[noreturn]] void fail(const char* invariant);

inline void check(bool condition, const char* invariant) {
  if (!condition) {
    fail(invariant);
  }
}

// The code page 936 form of a UTF-16 unit when it is one character to the
// scans as well (one byte below 0x80, or a lead byte and a trail byte), else
// "" (the units the code page lacks, surrogates, U+0000, and the two that take
// a single byte of 0x80 or above: the euro sign and U+F8F5).
const Text& whole_character(char16_t unit);

// The bytes read as code page 936, then written back character by character,
// leaving out every unit that whole_character refuses and every unit listed
// in left_out.
Text whole_text(std::string_view bytes, std::u16string_view left_out = {});

// Up to max_bytes bytes of the fuzzer's data as a whole text.
Text whole_text(FuzzedDataProvider& data, std::size_t max_bytes, std::u16string_view left_out = {});

// The units of a text when it is made of whole characters only; nothing
// (false) when some byte does not belong to one.
bool units_of_whole_text(const Text& text, std::u16string& units);

// Up to three spaces, ASCII or full-width, as the fuzzer picks.
Text some_spaces(FuzzedDataProvider& data);

// Whether the character-aware scan finds sought in text (any case when
// ignore_case).
bool holds(const Text& text, const Text& sought, bool ignore_case = false);

// How often sought occurs in text byte by byte, overlapping occurrences
// included: a bound on what any scan can find.
std::size_t byte_occurrences(std::string_view text, std::string_view sought);

// "a", "b" joined with separator.
Text joined(const TextArray& pieces, const Text& separator);

}  // namespace sms::fuzz
