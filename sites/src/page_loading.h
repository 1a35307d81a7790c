#pragma once

// Page loading shared by every scraper: one request with the default headers
// and time-outs, the body read as text up to its first zero byte, percent
// escapes decoded and UTF-8 converted to code page 936.

#include "text/types.h"
#include "web/http_request.h"

namespace sms {

struct LoadedPage {
  Text text;  // "" when the site did not answer
  HttpFailure failure = HttpFailure::none;

  bool answered() const { return failure == HttpFailure::none; }
};

LoadedPage load_page(const Text& url);

// A form POST; form_body must already be form-encoded.
LoadedPage load_page_by_post(const Text& url, const Text& form_body);

}  // namespace sms
