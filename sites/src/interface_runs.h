#pragma once

// The runs of the four interfaces, one file each.

#include "scraper_run.h"
#include "sites/run_outcome.h"

namespace sms {

RunOutcome run_numbers_1(const SiteContext& context);
RunOutcome run_message_1(const SiteContext& context);
RunOutcome run_numbers_2(const SiteContext& context);
RunOutcome run_message_2(const SiteContext& context);
RunOutcome run_numbers_3(const SiteContext& context);
RunOutcome run_message_3(const SiteContext& context);
RunOutcome run_numbers_4(const SiteContext& context);
RunOutcome run_message_4(const SiteContext& context);

// Interface 1's message extraction, which interface 4's pages share: the page
// narrowed to what lies between the first two "<!--End Share-->", then the
// first sender, content and time of the narrowed page.
void extract_chat_message(ScraperRun& run);

}  // namespace sms
