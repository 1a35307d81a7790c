#pragma once

// Percent-encoding bytes for URLs and form bodies (upper-case hex digits).

#include <string>
#include <string_view>

namespace sms {

// Which bytes stand for themselves; every other byte becomes %XX.
using KeepByte = bool (*)(unsigned char byte);

// The bytes with every byte keep() refuses written as %XX. With
// space_as_plus, a space becomes "+" instead (form values).
std::string percent_encode(std::string_view bytes, KeepByte keep, bool space_as_plus = false);

}  // namespace sms
