#pragma once

// Base64 with the standard alphabet.

#include "text/types.h"

namespace sms {

// Lenient decoder: drops spaces and CR LF pairs first, reads groups of four,
// treats a missing tail as "A", stops a group at the first character outside
// the alphabet (that slot keeps the character's byte, the later slots keep the
// previous group's values) and, after the last group, cuts the bytes the stop
// slot says were never read. trim_trailing_zeros removes the zero bytes at the
// end. Never fails.
Bytes base64_decode(const Text& text, bool trim_trailing_zeros = false);

// A copy without the zero bytes at its end.
Bytes strip_trailing_zero_bytes(const Bytes& bytes);

// RFC 4648 Base64 with "=" padding and no line breaks.
Text base64_encode(const Bytes& bytes);

}  // namespace sms
