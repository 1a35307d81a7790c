#pragma once

// Reads the sample sites' pages with a client of its own, independently of the
// scrapers, to say what a scraper should have found.

#include <string>
#include <vector>

#include "sample_sites/sample_sites.h"

namespace sms::test {

// The numbers the site shows, in page order.
std::vector<std::string> published_numbers(const SampleSites& sites, int interface_number);

// The first message the site shows for the number, each field as the entry
// should hold it (UTF-8, spaces removed from sender and content, the time
// trimmed).
struct FirstMessage {
  std::string source;
  std::string content;
  std::string time;
};
FirstMessage published_first_message(const SampleSites& sites, int interface_number,
                                     const std::string& number);

}  // namespace sms::test
