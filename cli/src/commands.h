#pragma once

// The three commands of sms-fetch. Each returns the exit status: 0 when the
// site answered, 1 when it did not.

#include <atomic>
#include <condition_variable>
#include <iosfwd>
#include <mutex>

#include "arguments.h"
#include "sites/site_urls.h"

namespace sms::cli {

// Lets a running watch end early: request_stop() wakes its wait at once.
class StopSignal {
 public:
  void request_stop();
  bool stop_requested() const { return stopped_; }
  // Waits until the deadline or a stop; true when stopped.
  bool wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stopped_{false};
};

int run_numbers(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err);
int run_message(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err);
int run_watch(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
              std::ostream& err, StopSignal& stop);

}  // namespace sms::cli
