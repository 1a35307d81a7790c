#pragma once

// The options the web layer sets on libcurl are checked as they are set.
// libcurl is loaded when the program runs, so it may be older than the one
// the program was built with; an option it refuses fails the request rather
// than letting it go on without what the option promised (the protocols
// allowed, certificate and host checks, size and time limits, ...).

#include <optional>
#include <string>

namespace sms {

// The lowest libcurl whose options and functions the web layer uses; the
// Debian package depends on it.
inline constexpr const char* kLowestLibcurlVersion = SMS_LOWEST_LIBCURL_VERSION;

struct RefusedOption {
  std::string option;           // "CURLOPT_SSL_VERIFYPEER"
  std::string libcurl_version;  // of the libcurl in use: "7.88.1"
};

// The option the libcurl in use refused last, which failed its request as
// HttpFailure::option_refused; none while no option was refused.
std::optional<RefusedOption> last_refused_option();

}  // namespace sms
