#pragma once

// The three commands of sms-fetch. Each returns the exit status: 0 when the
// site answered, 1 when it did not.

#include <chrono>
#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <stop_token>

#include "arguments.h"
#include "sites/site_urls.h"

namespace sms::cli {

// Waits that a stop request cuts short at once.
class StoppableWait {
 public:
  explicit StoppableWait(std::stop_token stop);
  // Waits until the deadline or a stop; true when stopped.
  bool wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::stop_token stop_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
};

int run_numbers(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err);
int run_message(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err);
// Ends early, with the status so far, once stop is requested: the wait
// between fetches and a request in flight end at once.
int run_watch(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
              std::ostream& err, std::stop_token stop);

}  // namespace sms::cli
