#pragma once

// The three kinds of value the program handles.
//
// Text: code page 936 (GBK) bytes. A text never holds a zero byte; routines
// that make a text out of arbitrary bytes stop at the first zero. Lengths and
// positions count bytes; positions are 1-based and -1 means "not found".
// A byte of 0x80 or above is the lead byte of a double-byte character and the
// byte after it is its trail byte, whatever its value.
//
// Bytes: a counted byte string that may hold zero bytes (response bodies,
// decoded Base64, UTF-16 buffers).
//
// TextArray: a 1-based array of texts that grows by appending.

#include <cstdint>
#include <string>
#include <vector>

namespace sms {

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;
using TextArray = std::vector<Text>;

// Number of elements.
int array_size(const TextArray& array);

// Appends a copy of the text as the new last element.
void array_append(TextArray& array, const Text& text);

// The element at the 1-based index. An index outside 1..size is a programming
// error and throws std::out_of_range.
const Text& array_element(const TextArray& array, int index);

}  // namespace sms
