#pragma once

// Hex views of texts and byte arrays, so a failing check shows the bytes.

#include <cstdio>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms::testing {

// "D6 D0" for the text "中" in code page 936.
inline std::string hex(std::string_view bytes) {
  std::string result;
  for (const char byte : bytes) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(byte));
    if (!result.empty()) {
      result += ' ';
    }
    result += buffer;
  }
  return result;
}

inline std::string hex(const Bytes& bytes) {
  return hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The bytes written as "4D 0F 40" (spaces optional).
inline Bytes bytes_from_hex(std::string_view digits) {
  Bytes result;
  std::string pair;
  for (const char digit : digits) {
    if (digit == ' ') {
      continue;
    }
    pair += digit;
    if (pair.size() == 2) {
      result.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
      pair.clear();
    }
  }
  return result;
}

inline Text text_from_hex(std::string_view digits) {
  const Bytes bytes = bytes_from_hex(digits);
  return Text(bytes.begin(), bytes.end());
}

}  // namespace sms::testing
