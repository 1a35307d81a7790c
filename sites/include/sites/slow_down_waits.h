#pragma once

// Polling that honours a site's "ask again later": after a run of a site
// fails as rate_limited, no run to that site starts before the wait the
// site asked for is over, and then polling goes on as before. The wait is
// said once: a run that overlapped it and brings another such answer within
// it is not said again. For the window's ticks and sms-fetch's watch and
// code alike; it holds no lock, so each owner uses it from one thread.
//
//   if (!waits.may_run(site)) return;            // a tick during the wait
//   ...
//   if (waits.note(site, result)) say(failure_line(result));

#include <chrono>
#include <map>
#include <string>

#include "sites/results.h"
#include "sites/site_runs.h"

namespace sms {

class SlowDownWaits {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether a run to the site may start at now.
  bool may_run(const SiteTarget& site, Clock::time_point now = Clock::now()) const;

  // When the site's wait is over; now, or earlier, when it has none.
  Clock::time_point resume_at(const SiteTarget& site, Clock::time_point now = Clock::now()) const;

  // A run's result, arrived at now. True when whatever it says is to be
  // said: always, but for a rate_limited answer that comes within a wait
  // already said (which then lasts as long as the longer of the two asks).
  bool note(const SiteTarget& site, const MessageRunResult& result,
            Clock::time_point now = Clock::now());
  bool note(const SiteTarget& site, const NumberRunResult& result,
            Clock::time_point now = Clock::now());

 private:
  bool note_wait(const SiteTarget& site, std::chrono::seconds wait, Clock::time_point now);

  std::map<std::string, Clock::time_point> ends_;  // by site: its id and base URL
};

}  // namespace sms
