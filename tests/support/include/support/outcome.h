#pragma once

// One call of http_request with every output asked for.

#include <chrono>
#include <string>
#include <utility>

#include "support/budget.h"
#include "web/http_request.h"

namespace sms::test {

// Everything one call hands back; the starting values show what a call left
// untouched.
struct Outcome {
  Bytes body;
  Text headers = "untouched";
  int status = -7;
  Text received_cookies = "untouched";
  HttpFailure failure = HttpFailure::object_creation;
};

inline Outcome fetch(const Text& url, HttpOptions options = {},
                     std::chrono::seconds budget = kNetworkBudget) {
  Outcome outcome;
  options.response_headers = &outcome.headers;
  options.status_code = &outcome.status;
  options.received_cookies = &outcome.received_cookies;
  options.failure = &outcome.failure;
  outcome.body = within_budget(
      [&](std::stop_token stop) {
        options.stop = std::move(stop);
        return http_request(url, options);
      },
      budget);
  return outcome;
}

inline Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace sms::test
