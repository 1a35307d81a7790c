#pragma once

// Names in settings are matched without regard to case, ASCII letters only,
// whatever the locale.

#include <algorithm>
#include <string>
#include <string_view>

namespace sms {

inline std::string ascii_lower_case(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

}  // namespace sms
