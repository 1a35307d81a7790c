#pragma once

// libcurl's process-wide state: initialised once, before any other use, and
// never torn down (worker threads may still be inside libcurl while the
// program exits).

#include <curl/curl.h>

namespace sms::detail {

// Runs curl_global_init exactly once, whichever thread gets here first;
// false when it failed, and then libcurl must not be used.
bool ensure_curl_initialised();

// The share handle every request object joins: name lookups and TLS sessions
// are remembered across objects and threads, under our locks.
CURLSH* shared_lookup_and_tls_caches();

}  // namespace sms::detail
