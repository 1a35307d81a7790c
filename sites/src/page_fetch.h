#pragma once

// Fetching one page of a site: one request with the default headers and
// time-outs, the body decoded into page text.

#include <atomic>

#include "sites/site_runs.h"
#include "text/types.h"
#include "web/http_request.h"

namespace sms::detail {

struct FetchedPage {
  Text text;  // "" when the site did not answer
  HttpFailure failure = HttpFailure::none;
  int status = 0;  // the HTTP status, 0 without a response

  bool answered() const { return failure == HttpFailure::none; }
};

// body_budget, when given, is shared with the other pages of the run (see
// HttpOptions::shared_body_budget).
FetchedPage fetch_page(const Text& url, const RunOptions& options,
                       std::atomic<long long>* body_budget = nullptr);

// A form POST; form_body must already be form-encoded.
FetchedPage post_form(const Text& url, const Text& form_body, const RunOptions& options);

}  // namespace sms::detail
