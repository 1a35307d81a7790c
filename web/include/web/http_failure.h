#pragma once

// The kinds of failure of an exchange, in a header of their own so that a
// result can name one without the whole request API.

namespace sms {

// Why an exchange brought no HTTP response at all. An answer of the server
// with any status, 404 and 500 included, is a response (HttpFailure::none);
// a proxy's refusal is not. The last three kinds are the sites layer's
// reading of an answer that holds no page to read (rate_limited, blocked) and
// a request that was never sent because libcurl refused an option that keeps
// it safe (option_refused).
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
  // The proxy wants credentials, or refused the ones given: it answered 407
  // to the request or to CONNECT.
  proxy_auth,
  proxy_connection,       // the proxy could not be reached
  proxy_name_resolution,  // the proxy's name does not resolve
  other,
  // The site answered 429, or 503 with Retry-After: ask again later.
  rate_limited,
  // The site answered 403 or 503 with a browser check or a captcha.
  blocked,
  // The libcurl in use refused an option of the request (last_refused_option
  // in libcurl_options.h names it); the request was not sent.
  option_refused,
};

}  // namespace sms
