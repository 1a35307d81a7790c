#pragma once

// The commands of sms-fetch. Each returns the exit status: 0 when the site
// answered, 1 when it did not; 'code' 0 once it printed a code, 3 when none
// came. What is new on a page, for 'watch --new-only' and 'code', is
// decided by NewMessages (sites/new_messages.h), as in the window.

#include <chrono>
#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <stop_token>
#include <string>

#include "arguments.h"
#include "kept_history.h"
#include "site_settings.h"
#include "sites/results.h"

namespace sms::cli {

inline constexpr auto kPollingPeriod = std::chrono::milliseconds(4000);
inline constexpr int kExitNoCode = 3;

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

// --from: whether a message is one of those asked for.
class MessageFilter {
 public:
  explicit MessageFilter(const std::string& from);  // UTF-8; "" takes every message
  bool takes(const Message& message) const;

 private:
  Text from_;  // code page 936
};

// setup: the site (with --base-url already applied) and the proxy of every
// request.
int run_numbers(const Arguments& arguments, const FetchSetup& setup, std::ostream& out,
                std::ostream& err);
// message, inbox, watch and code keep the pages they read in history.
int run_message(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
                std::ostream& out, std::ostream& err);
// Every message of the page, in page order, those --from keeps.
int run_inbox(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
              std::ostream& out, std::ostream& err);
// Ends early, with the status so far, once stop is requested: the wait
// between fetches and a request in flight end at once.
int run_watch(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
              std::ostream& out, std::ostream& err, std::stop_token stop);
// Fetches until a message holds a verification code and prints the code
// alone; gives up when arguments.timeout has passed since the start (a
// request in flight then ends at once) or when stop is requested.
int run_code(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
             std::ostream& out, std::ostream& err, std::stop_token stop);

}  // namespace sms::cli
