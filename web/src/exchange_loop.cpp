// The loop that drives exchanges on a request object's multi handle: one
// exchange for http_request, several for http_request_all. Both go through
// the same steps, so a lone exchange and one among several keep the same
// limits and end with the same failure kinds.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "curl_runtime.h"
#include "exchange.h"

namespace sms::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Name lookup, connection, sending and receiving each get the time-out; an
// exchange never lasts longer than all four together.
constexpr long kPhases = 4;
// The longest single wait when no time limit is nearer; libcurl's own timers
// still wake the loop earlier.
constexpr long long kLongestPollMs = 1000;

long long ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// A stop requested from another thread wakes a wait in curl_multi_poll at
// once.
struct WakeOnStop {
  CURLM* multi;
  void operator()() const noexcept { curl().multi_wakeup(multi); }
};

struct EasyCloser {
  void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};

enum class Stage { waiting, running, ended };

// One exchange and where it stands.
struct Entry {
  explicit Entry(const ExchangeRequest& request)
      : transfer(request), group(connection_key(request.url, request.proxy_address)) {}

  Transfer transfer;
  std::string group;  // exchanges that may share connections
  Stage stage = Stage::waiting;
  CURL* easy = nullptr;  // while running
  Clock::time_point started;
  Clock::time_point last_activity;
  Transfer::Progress last_progress{};
  ExchangeResult result;

  long idle_ms() const { return transfer.request().timeout_ms; }
  long total_ms() const { return transfer.request().timeout_ms * kPhases; }
  const std::stop_token& stop() const { return transfer.request().stop; }
};

class ExchangeLoop {
 public:
  ExchangeLoop(RequestObject& object, std::span<const ExchangeRequest> requests)
      : multi_(object.multi()), idle_easies_{object.easy()}, begun_(Clock::now()) {
    entries_.reserve(requests.size());
    for (const ExchangeRequest& request : requests) {
      entries_.push_back(std::make_unique<Entry>(request));
      wakers_.push_back(
          std::make_unique<std::stop_callback<WakeOnStop>>(request.stop, WakeOnStop{multi_}));
    }
  }

  ~ExchangeLoop() {
    // The wakers go first: a destructor waits for a wake-up under way, and
    // the multi handle goes back to the idle objects after this.
    wakers_.clear();
    for (const auto& entry : entries_) {
      if (entry->stage == Stage::running) {
        curl().multi_remove_handle(multi_, entry->easy);
      }
    }
  }

  ExchangeLoop(const ExchangeLoop&) = delete;
  ExchangeLoop& operator=(const ExchangeLoop&) = delete;

  std::vector<ExchangeResult> run() {
    start_waiting(Clock::now());
    while (!all_ended()) {
      int running = 0;
      if (curl().multi_perform(multi_, &running) != CURLM_OK) {
        end_all_unfinished(HttpFailure::other);
        break;
      }
      collect_finished(running);
      const Clock::time_point now = Clock::now();
      long long wait_ms = kLongestPollMs;
      for (const auto& entry : entries_) {
        if (entry->stage == Stage::running) {
          wait_ms = std::min(wait_ms, check_running(*entry, now));
        }
      }
      for (const auto& entry : entries_) {
        if (entry->stage == Stage::waiting) {
          wait_ms = std::min(wait_ms, check_waiting(*entry, now));
        }
      }
      if (start_waiting(now)) {
        continue;  // a new transfer gets its first step without waiting
      }
      if (all_ended()) {
        break;
      }
      if (curl().multi_poll(multi_, nullptr, 0, static_cast<int>(std::max(wait_ms, 0LL)),
                            nullptr) != CURLM_OK) {
        end_all_unfinished(HttpFailure::other);
        break;
      }
    }
    std::vector<ExchangeResult> results;
    results.reserve(entries_.size());
    for (const auto& entry : entries_) {
      results.push_back(std::move(entry->result));
    }
    return results;
  }

 private:
  bool all_ended() const {
    return std::all_of(entries_.begin(), entries_.end(),
                       [](const auto& entry) { return entry->stage == Stage::ended; });
  }

  std::size_t running_in(const std::string& group) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&group](const auto& entry) {
          return entry->stage == Stage::running && entry->group == group;
        }));
  }

  // Starts the waiting exchanges, in their order, while their server has
  // room; one whose stop was already requested fails at once. True when any
  // transfer was added.
  bool start_waiting(Clock::time_point now) {
    bool added = false;
    for (const auto& entry : entries_) {
      if (entry->stage != Stage::waiting) {
        continue;
      }
      if (entry->stop().stop_requested()) {
        end(*entry, HttpFailure::cancelled);
        continue;
      }
      if (running_in(entry->group) >= kMaxHostConnections) {
        continue;
      }
      CURL* const easy = take_easy();
      if (easy == nullptr) {
        continue;  // waits for the handle of an exchange that ends
      }
      entry->easy = easy;
      if (const Transfer::Prepared prepared = entry->transfer.prepare(easy);
          prepared != Transfer::Prepared::ready) {
        end(*entry, prepared == Transfer::Prepared::option_refused ? HttpFailure::option_refused
                                                                   : HttpFailure::other);
        continue;
      }
      if (curl().multi_add_handle(multi_, easy) != CURLM_OK) {
        end(*entry, HttpFailure::other);
        continue;
      }
      entry->stage = Stage::running;
      entry->started = now;
      entry->last_activity = now;
      entry->last_progress = {};
      added = true;
    }
    return added;
  }

  void collect_finished(int running) {
    int queued = 0;
    while (CURLMsg* message = curl().multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) {
        continue;
      }
      for (const auto& entry : entries_) {
        if (entry->stage == Stage::running && entry->easy == message->easy_handle) {
          end(*entry, std::nullopt, message->data.result);
          break;
        }
      }
    }
    if (running == 0) {
      // Nothing runs any more, so whatever did not say how it ended got
      // nothing.
      for (const auto& entry : entries_) {
        if (entry->stage == Stage::running) {
          end(*entry, std::nullopt, CURLE_GOT_NOTHING);
        }
      }
    }
  }

  // Ends a running exchange that is stopped or out of time; otherwise the
  // milliseconds until its nearest limit.
  long long check_running(Entry& entry, Clock::time_point now) {
    if (entry.stop().stop_requested()) {
      end(entry, HttpFailure::cancelled);
      return kLongestPollMs;
    }
    const Transfer::Progress progress = entry.transfer.progress(entry.easy);
    if (progress != entry.last_progress) {
      entry.last_progress = progress;
      entry.last_activity = now;
      group_activity_[entry.group] = now;
    }
    long long wait_ms = kLongestPollMs;
    if (entry.total_ms() > 0) {
      const long long running_for = ms_between(entry.started, now);
      if (running_for >= entry.total_ms()) {
        end(entry, HttpFailure::timeout);
        return kLongestPollMs;
      }
      wait_ms = std::min(wait_ms, entry.total_ms() - running_for);
    }
    if (entry.idle_ms() > 0) {
      const long long idle_for = ms_between(entry.last_activity, now);
      if (idle_for >= entry.idle_ms()) {
        end(entry, HttpFailure::timeout);
        return kLongestPollMs;
      }
      wait_ms = std::min(wait_ms, entry.idle_ms() - idle_for);
    }
    return wait_ms;
  }

  // A waiting exchange is stopped with its owner, and times out when the
  // exchanges ahead of it with its server have got nowhere for its time-out:
  // a server that does not answer costs one time-out, not one per round.
  long long check_waiting(Entry& entry, Clock::time_point now) {
    if (entry.stop().stop_requested()) {
      end(entry, HttpFailure::cancelled);
      return kLongestPollMs;
    }
    if (entry.idle_ms() <= 0) {
      return kLongestPollMs;
    }
    Clock::time_point last_activity = begun_;
    if (const auto found = group_activity_.find(entry.group); found != group_activity_.end()) {
      last_activity = std::max(last_activity, found->second);
    }
    const long long idle_for = ms_between(last_activity, now);
    if (idle_for >= entry.idle_ms()) {
      end(entry, HttpFailure::timeout);
      return kLongestPollMs;
    }
    return std::min(kLongestPollMs, entry.idle_ms() - idle_for);
  }

  // The result of an exchange, from libcurl's code or a forced failure. A
  // running transfer is taken off the multi handle first: an unfinished one
  // loses its connection, a finished one leaves it for the next exchange.
  void end(Entry& entry, std::optional<HttpFailure> forced, CURLcode code = CURLE_OK) {
    if (entry.stage == Stage::running) {
      curl().multi_remove_handle(multi_, entry.easy);
    }
    if (entry.easy != nullptr) {
      entry.result = entry.transfer.finish(entry.easy, forced, code);
      idle_easies_.push_back(entry.easy);
      entry.easy = nullptr;
    } else {
      entry.result.failure = forced.value_or(HttpFailure::other);
    }
    entry.stage = Stage::ended;
  }

  void end_all_unfinished(HttpFailure failure) {
    for (const auto& entry : entries_) {
      if (entry->stage != Stage::ended) {
        end(*entry, failure);
      }
    }
  }

  // A handle for the next transfer: one an ended exchange left, or a new
  // one; nullptr when libcurl cannot make one now.
  CURL* take_easy() {
    if (!idle_easies_.empty()) {
      CURL* const easy = idle_easies_.back();
      idle_easies_.pop_back();
      return easy;
    }
    CURL* const easy = RequestObject::create_easy();
    if (easy != nullptr) {
      extra_easies_.emplace_back(easy);
    }
    return easy;
  }

  CURLM* const multi_;
  std::vector<CURL*> idle_easies_;
  // Declared before the entries: their transfers may still point at them
  // while the loop is torn down.
  std::vector<std::unique_ptr<CURL, EasyCloser>> extra_easies_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<std::stop_callback<WakeOnStop>>> wakers_;
  std::map<std::string, Clock::time_point> group_activity_;
  const Clock::time_point begun_;
};

}  // namespace

std::vector<ExchangeResult> perform_exchanges(RequestObject& object,
                                              std::span<const ExchangeRequest> requests) {
  return ExchangeLoop(object, requests).run();
}

ExchangeResult perform_exchange(RequestObject& object, const ExchangeRequest& request) {
  return std::move(perform_exchanges(object, std::span(&request, 1)).front());
}

}  // namespace sms::detail
