#pragma once

// One HTTP exchange on a request object: the operations of the request
// object (time-outs, proxy, open, redirect switch, request headers, send,
// response body, headers and status) mapped onto libcurl.

#include <atomic>
#include <stop_token>
#include <string>
#include <vector>

#include "request_object.h"
#include "text/types.h"
#include "web/headers.h"
#include "web/http_request.h"

namespace sms::detail {

struct ExchangeRequest {
  const char* method_name = "GET";
  Text url;
  // Sent in this order after the proxy credentials. A header with an empty
  // name, or with a line break in it, is left out.
  std::vector<HeaderPair> headers;
  Bytes body_bytes;    // sent when not empty
  Text body_text;      // sent as UTF-8 otherwise
  Text proxy_address;  // empty: no proxy, unless proxy_from_environment
  bool proxy_from_environment = false;
  bool send_proxy_credentials = false;
  Text proxy_user;
  Text proxy_password;
  bool follow_redirects = true;
  // Connect time-out and the longest time without progress; the exchange
  // ends after four times as long in all. Below 1: libcurl's own limits.
  long timeout_ms = 15000;
  std::stop_token stop;  // ends the exchange as HttpFailure::cancelled
  std::atomic<long long>* shared_body_budget = nullptr;  // see HttpOptions
};

struct ExchangeResult {
  HttpFailure failure = HttpFailure::other;
  // The rest is filled only when a response came (failure none).
  int status = 0;
  Bytes body;
  Text headers;  // "Name: value" lines of the final response joined by CR LF
};

ExchangeResult perform_exchange(RequestObject& object, const ExchangeRequest& request);

}  // namespace sms::detail
