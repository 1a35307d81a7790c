#pragma once

// The working state of one scraper run. Every run has its own, so runs that
// overlap on different threads never see each other's page, lists or fields.

#include "text/types.h"

namespace sms {

struct ScraperRun {
  Text page_text;          // the decoded page the run works on
  TextArray number_list;   // numbers cut from a number page, untrimmed
  TextArray country_list;  // interface 2: the codes cut from its number page
  Text message_source;
  Text message_content;
  Text message_time;
};

}  // namespace sms
