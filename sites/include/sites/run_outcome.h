#pragma once

// The scrapers with what a caller beyond the window wants to know: whether
// the site answered. They do exactly what the scrapers of scrapers.h do to the
// controls (rows, entry or error line) and report the requests that brought
// no HTTP response at all.

#include <vector>

#include "sites/scrapers.h"
#include "web/http_request.h"

namespace sms {

struct UnansweredPage {
  int page = 1;  // 1 except for interface 4's index pages 1..10
  HttpFailure failure = HttpFailure::other;
};

struct RunOutcome {
  std::vector<UnansweredPage> unanswered;

  bool site_answered() const { return unanswered.empty(); }
};

// interface_number must be 1..4 (std::out_of_range otherwise).
RunOutcome run_number_scraper(int interface_number, const SiteContext& context);
RunOutcome run_message_scraper(int interface_number, const SiteContext& context);

}  // namespace sms
