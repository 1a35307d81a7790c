#pragma once

// Fetching one page of a site: one request with the default headers and
// time-outs, the body decoded into page text.

#include <stop_token>

#include "text/types.h"
#include "web/http_request.h"

namespace sms::detail {

struct FetchedPage {
  Text text;  // "" when the site did not answer
  HttpFailure failure = HttpFailure::none;
  int status = 0;  // the HTTP status, 0 without a response

  bool answered() const { return failure == HttpFailure::none; }
};

FetchedPage fetch_page(const Text& url, std::stop_token stop);

// A form POST; form_body must already be form-encoded.
FetchedPage post_form(const Text& url, const Text& form_body, std::stop_token stop);

}  // namespace sms::detail
