#pragma once

// Test-only hooks of the web layer. Nothing in the program calls them.

#include <string>

namespace sms::testing {

// Makes the next request object the calling thread asks for (a new one, an
// idle one kept from an earlier call, or the one of an HttpSession)
// unavailable, as if libcurl could not create it. http_request then returns an
// empty body and touches none of the caller's variables. One failure per call.
void fail_next_request_object_creation();

// Makes libcurl's option of this name ("CURLOPT_SSL_VERIFYPEER") count as
// refused on the calling thread, as an older libcurl would refuse it, beside
// those named before; "" takes them all back.
void refuse_curl_option(const std::string& name);

}  // namespace sms::testing
