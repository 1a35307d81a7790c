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

// Interface 1's message run, which interface 4 shares: the page at
// /info/86<number>.html narrowed to what lies between its first two
// "<!--End Share-->", then the first sender, content and time found there.
RunOutcome run_chat_message(const SiteContext& context, int interface_number);

}  // namespace sms
