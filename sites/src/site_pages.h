#pragma once

// The pages of a site's runs, fetched and decoded but not yet parsed: the
// runs parse them for their rows and message, the check also for the
// markers they lack.

#include "page_fetch.h"
#include "sites/results.h"
#include "sites/site_definition.h"
#include "sites/site_runs.h"

namespace sms::detail {

struct NumberPages {
  NumberRunResult result;  // everything but the rows and the cut
  Text joined;             // the pages' texts end to end, in page order
};
NumberPages fetch_number_pages(const SiteDefinition& site, const Text& base_url,
                               const RunOptions& options);

FetchedPage fetch_message_page(const SiteDefinition& site, const Text& base_url,
                               const Text& phone_number, const RunOptions& options);

// A message run's result without its message.
MessageRunResult message_result_of(const SiteDefinition& site, const FetchedPage& page);

}  // namespace sms::detail
