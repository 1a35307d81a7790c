/*
 * Maps an interface number, counted from 1, to the code that scrapes for that interface, in two
 * ways. run_number_scraper and run_message_scraper call the chosen run at once, hand back its
 * RunOutcome and throw on a number out of range. number_scraper and message_scraper return the
 * function uncalled, and null for such a number.
 */
#include "sites/scrapers.h"

#include <array>
#include <stdexcept>

#include "interface_runs.h"
#include "sites/run_outcome.h"

namespace sms {
namespace {

using Run = RunOutcome (*)(const SiteContext&);

// Position n - 1 holds interface n, so the order matters. If kInterfaceCount grew without a new
// entry here, the spare places would hold null pointers that pick lets through.
constexpr std::array<Run, kInterfaceCount> kNumberRuns{run_numbers_1, run_numbers_2, run_numbers_3,
                                                       run_numbers_4};
constexpr std::array<Run, kInterfaceCount> kMessageRuns{run_message_1, run_message_2, run_message_3,
                                                        run_message_4};

Run pick(const std::array<Run, kInterfaceCount>& runs, int interface_number) {
  // Checked before the subtraction, since 0 would otherwise become a huge std::size_t index.
  if (interface_number < 1 || interface_number > kInterfaceCount) {
    throw std::out_of_range("interface number must be 1..4");
  }
  return runs[static_cast<std::size_t>(interface_number - 1)];
}

}  // namespace

RunOutcome run_number_scraper(int interface_number, const SiteContext& context) {
  return pick(kNumberRuns, interface_number)(context);
}

RunOutcome run_message_scraper(int interface_number, const SiteContext& context) {
  return pick(kMessageRuns, interface_number)(context);
}

// The fetch functions drop the RunOutcome to fit the Scraper type; run_number_scraper and
// run_message_scraper keep it.
void fetch_numbers_1(const SiteContext& context) {
  run_numbers_1(context);
}
void fetch_numbers_2(const SiteContext& context) {
  run_numbers_2(context);
}
void fetch_numbers_3(const SiteContext& context) {
  run_numbers_3(context);
}
void fetch_numbers_4(const SiteContext& context) {
  run_numbers_4(context);
}

void fetch_message_1(const SiteContext& context) {
  run_message_1(context);
}
void fetch_message_2(const SiteContext& context) {
  run_message_2(context);
}
void fetch_message_3(const SiteContext& context) {
  run_message_3(context);
}
void fetch_message_4(const SiteContext& context) {
  run_message_4(context);
}

// Does not throw, unlike pick: 0 gives null, so test the result before calling it.
Scraper number_scraper(int interface_number) {
  static constexpr std::array<Scraper, kInterfaceCount> kScrapers{fetch_numbers_1, fetch_numbers_2,
                                                                  fetch_numbers_3, fetch_numbers_4};
  return interface_number >= 1 && interface_number <= kInterfaceCount
             ? kScrapers[static_cast<std::size_t>(interface_number - 1)]
             : nullptr;
}

Scraper message_scraper(int interface_number) {
  static constexpr std::array<Scraper, kInterfaceCount> kScrapers{fetch_message_1, fetch_message_2,
                                                                  fetch_message_3, fetch_message_4};
  return interface_number >= 1 && interface_number <= kInterfaceCount
             ? kScrapers[static_cast<std::size_t>(interface_number - 1)]
             : nullptr;
}

}  // namespace sms
