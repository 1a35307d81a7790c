#pragma once

// The kinds of failure of an exchange, in a header of their own so that a
// result can name one without the whole request API.

namespace sms {

// Why an exchange brought no HTTP response at all. An answer with any status,
// 404 and 500 included, is a response (HttpFailure::none).
enum class HttpFailure {
  none,
  object_creation,  // the request object could not be made; nothing was touched
  name_resolution,
  connection,
  tls,
  timeout,
  cancelled,          // HttpOptions::stop was requested
  too_large,          // the body passed kMaxResponseBytes
  headers_too_large,  // the response headers passed kMaxResponseHeaderBytes
  other,
};

}  // namespace sms
