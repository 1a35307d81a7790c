#pragma once

// Fetching the pages of a run: the requests as the site's definition makes
// them (its headers, its session's cookies), the bodies read in its charset,
// and an answer that holds no page to read told apart (rate_limited,
// blocked).

#include <chrono>
#include <vector>

#include "sites/site_definition.h"
#include "sites/site_runs.h"
#include "text/types.h"
#include "web/cookie_jar.h"
#include "web/http_pool.h"
#include "web/http_request.h"

namespace sms::detail {

struct FetchedPage {
  Text text;  // "" when the site did not answer
  HttpFailure failure = HttpFailure::none;
  int status = 0;               // the HTTP status, 0 without a response
  Text headers;                 // the response's header lines, joined by CR LF
  std::chrono::seconds wait{};  // rate_limited: how long the site asked to wait

  bool answered() const { return failure == HttpFailure::none; }
};

// What the requests of one run share.
struct RunAccess {
  const SiteDefinition& site;
  const Text& base_url;
  const RunOptions& options;
  CookieJar* jar = nullptr;  // the session's, when the site keeps one
};

// One request of a run.
struct PageAsk {
  Text url{};
  const std::vector<HeaderSetting>* headers = nullptr;  // the definition's for this request
  Text number{};  // put in for {number}; "" for the number pages
  bool post = false;
  Text form_body{};  // POST only, form-encoded already
};

// The pages asked for together over one set of connections (at most the
// site's connections at once), in the order asked. Several pages share the
// size limit of one response.
std::vector<FetchedPage> fetch_pages(const RunAccess& access, const std::vector<PageAsk>& asks);

// The call of one request of a run, for a pool of the caller's: its header
// text is made in header_text, which must last until the pool has taken the
// call.
HttpCall page_call(const RunAccess& access, const PageAsk& ask, Text& header_text);

// The page an answer brought, read in the site's charset, an answer that
// holds no page to read told apart.
FetchedPage read_fetched(HttpAnswer answer, PageCharset charset);

// The header text of a request: the default headers, each one the
// definition names replaced by its value (left out when that is empty), and
// the others it names after them, {base_url} and {number} put in. Empty when
// the definition names none: the defaults are then added as always.
Text request_header_text(const std::vector<HeaderSetting>& headers, const Text& base_url,
                         const Text& number, const Text& url, int method);

}  // namespace sms::detail
