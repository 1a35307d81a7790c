#pragma once

// Dates as HTTP writes them: in a cookie's Expires attribute, a Retry-After
// header, a Date header.

#include <chrono>
#include <optional>
#include <string_view>

namespace sms {

// The moment a date names, read leniently as browsers read a cookie's
// Expires (RFC 6265, 5.1.1): "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday,
// 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994" all read, in UTC
// whatever zone is named. Nothing when it names no valid day and time.
std::optional<std::chrono::system_clock::time_point> parse_http_date(std::string_view text);

}  // namespace sms
