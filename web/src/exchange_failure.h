#pragma once

// What a finished exchange amounts to: a response, or the kind of failure
// that brought none. One place decides, whatever drives the transfer.

#include <curl/curl.h>

#include "proxy_route.h"
#include "web/http_failure.h"

namespace sms::detail {

// A transfer as libcurl left it.
struct FinishedTransfer {
  CURLcode code = CURLE_OK;
  long status = 0;                        // of the final response; 0 without one
  long connect_status = 0;                // the proxy's answer to CONNECT; 0 without one
  ProxyRoute route = ProxyRoute::direct;  // of the last address asked for
  bool body_too_large = false;            // the body passed its bound
  bool headers_too_large = false;         // the header lines passed theirs
};

// none for a response from the server, whatever its status. A proxy that
// refuses us (407, to the request itself or to CONNECT), cannot be reached or
// has a name that does not resolve is a failure of its own: the site was
// never asked.
HttpFailure failure_of(const FinishedTransfer& transfer);

}  // namespace sms::detail
