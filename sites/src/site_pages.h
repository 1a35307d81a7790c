#pragma once

// The pages of a site's runs, fetched and decoded but not yet parsed: the
// runs parse them for their rows and message, the check also for the
// markers they lack.

#include <memory>
#include <optional>

#include "page_fetch.h"
#include "sites/results.h"
#include "sites/site_definition.h"
#include "sites/site_runs.h"
#include "sites/site_sessions.h"

namespace sms::detail {

struct NumberPages {
  NumberRunResult result;  // everything but the rows and the cut
  Text joined;             // the pages' texts end to end, in page order
  Text first_headers;      // the response headers of the first page that answered
};

// One run of a site: its requests, with the session the site keeps (the
// options' one, or one of the run's own), which may first want its start
// page.
class SiteRun {
 public:
  SiteRun(const SiteDefinition& site, const Text& base_url, const RunOptions& options);

  // Fetches the start page, when the site names one and its session holds
  // no cookie that would go with it; a start page that brought no page to
  // read is the run's failure.
  std::optional<FetchedPage> start();

  NumberPages number_pages();
  FetchedPage message_page(const Text& phone_number);
  // The request of a number's page, for a pool of the caller's.
  PageAsk message_ask(const Text& phone_number) const;

  // A run's result without its rows, or without its message.
  NumberRunResult number_result() const;
  MessageRunResult message_result(const FetchedPage& page);

  // Whether the session's jar passed its bounds, said once per session.
  bool cookies_bounded();

  // What the run's requests share.
  RunAccess access() const;

 private:
  const SiteDefinition& site_;
  const Text& base_url_;
  const RunOptions& options_;
  std::shared_ptr<SiteSession> session_;  // none when the site keeps no session
};

}  // namespace sms::detail
