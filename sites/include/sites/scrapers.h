#pragma once

// The eight scrapers: for each interface, one that fills the number list and
// one that appends the first message of the number in the phone box to the
// log. Each call is one run; every run works on state of its own, so runs may
// overlap freely on different threads.

#include "sites/control_operations.h"
#include "sites/site_urls.h"

namespace sms {

// What a run needs from outside: where the sites are and the window.
struct SiteContext {
  const SiteUrls& urls;
  ControlOperations& controls;
};

void fetch_numbers_1(const SiteContext& context);
void fetch_numbers_2(const SiteContext& context);
void fetch_numbers_3(const SiteContext& context);
void fetch_numbers_4(const SiteContext& context);

void fetch_message_1(const SiteContext& context);
void fetch_message_2(const SiteContext& context);
void fetch_message_3(const SiteContext& context);
void fetch_message_4(const SiteContext& context);

using Scraper = void (*)(const SiteContext&);

// The scrapers of interface 1..4; nullptr for any other number.
Scraper number_scraper(int interface_number);
Scraper message_scraper(int interface_number);

}  // namespace sms
