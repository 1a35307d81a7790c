// The loop that drives exchanges on a request object's multi handle: one
// exchange for http_request, a feed of them for a job of many pages. Both go
// through the same steps, so a lone exchange and one among many keep the
// same limits and end with the same failure kinds.
//
// The exchanges in hand are those running and those waiting for a
// connection to their server, each server's in a queue of its own; a turn
// looks at the running ones and at the head of each queue, so it costs the
// same whether a job has ten pages or ten thousand. Stops are signalled to
// the loop rather than polled for.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "curl_runtime.h"
#include "exchange.h"
#include "jar_hops.h"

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

// A stop requested from any thread is noted for the loop, and wakes a wait
// in curl_multi_poll at once.
struct SignalStop {
  CURLM* multi;
  std::atomic<bool>* raised;
  void operator()() const noexcept {
    raised->store(true, std::memory_order_release);
    curl().multi_wakeup(multi);
  }
};

struct EasyCloser {
  void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};

// One exchange in hand and where it stands.
struct Entry {
  Entry(std::size_t number, ExchangeRequest given, const SignalStop& signal)
      : index(number), request(std::move(given)), transfer(request) {
    if (request.cookie_jar != nullptr) {
      hops.emplace(request, *request.cookie_jar);
    }
    group = connection_key(request.url, request.proxy_address);
    // Last, so that a stop already requested finds the entry whole.
    waker.emplace(request.stop, signal);
  }

  long idle_ms() const { return request.timeout_ms; }
  long total_ms() const { return request.timeout_ms * kPhases; }
  bool stopped() const { return request.stop.stop_requested(); }

  const std::size_t index;
  ExchangeRequest request;
  Transfer transfer;  // reads request
  std::optional<JarHops> hops;
  std::string group;  // the server: exchanges that may share connections
  bool running = false;
  CURL* easy = nullptr;  // while running
  Clock::time_point first_started;
  Clock::time_point started;
  Clock::time_point last_activity;
  Transfer::Progress last_progress{};
  std::optional<std::stop_callback<SignalStop>> waker;
};

// The exchanges with one server.
struct Group {
  std::deque<Entry*> waiting;             // in the order offered (a redirect's next hop first)
  std::multiset<long> waiting_time_outs;  // of those waiting that have one
  std::size_t running = 0;
  // The last progress of an exchange with the server, or when the first of
  // them started after none ran: those waiting count their time from it.
  Clock::time_point last_activity{};
  // Exchanges got nowhere for a whole time-out: the server is silent, and
  // any exchange with it fails so at once.
  bool silent = false;
};

class ExchangeLoop {
 public:
  ExchangeLoop(RequestObject& object, ExchangeFeed& feed, const LoopLimits& limits)
      : multi_(object.multi()),
        feed_(feed),
        per_server_(std::clamp<std::size_t>(limits.per_server, 1, kMaxHostConnections)),
        in_hand_limit_(std::max<std::size_t>(limits.in_hand, 1)),
        job_stop_(limits.stop),
        idle_easies_{object.easy()} {
    job_waker_.emplace(job_stop_, SignalStop{multi_, &stop_raised_});
  }

  ~ExchangeLoop() {
    // The wakers go first: a destructor waits for a wake-up under way, and
    // the multi handle goes back to the idle objects after this.
    job_waker_.reset();
    for (auto& [index, entry] : entries_) {
      entry->waker.reset();
      if (entry->running) {
        curl().multi_remove_handle(multi_, entry->easy);
      }
    }
  }

  ExchangeLoop(const ExchangeLoop&) = delete;
  ExchangeLoop& operator=(const ExchangeLoop&) = delete;

  void run() {
    while (true) {
      Clock::time_point now = Clock::now();
      handle_stops();
      take_offers(now);
      start_waiting(now);
      if (feed_done_ && entries_.empty()) {
        return;
      }
      int running = 0;
      if (!running_.empty() && curl().multi_perform(multi_, &running) != CURLM_OK) {
        break_down();
        continue;
      }
      if (!running_.empty()) {
        collect_finished(running);
      }
      now = Clock::now();
      long long wait_ms = kLongestPollMs;
      for (Entry* entry : std::vector<Entry*>(running_)) {
        wait_ms = std::min(wait_ms, check_running(*entry, now));
      }
      for (auto& [key, group] : groups_) {
        wait_ms = std::min(wait_ms, check_waiting(group, now));
      }
      drop_idle_groups();
      handle_stops();
      take_offers(now);
      if (start_waiting(now)) {
        continue;  // a new transfer gets its first step without waiting
      }
      if (feed_done_ && entries_.empty()) {
        return;
      }
      if (!feed_done_ && entries_.size() < in_hand_limit_ && ask_again_ > now &&
          ask_again_ != Clock::time_point::max()) {
        wait_ms = std::min(wait_ms, ms_between(now, ask_again_) + 1);
      }
      if (curl().multi_poll(multi_, nullptr, 0, static_cast<int>(std::max(wait_ms, 0LL)),
                            nullptr) != CURLM_OK) {
        break_down();
      }
    }
  }

 private:
  // ---- the feed

  void take_offers(Clock::time_point now) {
    while (!feed_done_ && entries_.size() < in_hand_limit_ && now >= ask_again_) {
      ExchangeFeed::Offer offer = feed_.next(now);
      if (offer.done) {
        feed_done_ = true;
        return;
      }
      if (!offer.request) {
        ask_again_ = offer.ask_again;
        if (ask_again_ == Clock::time_point::max() && entries_.empty()) {
          feed_done_ = true;  // it waits for an exchange to end, and none is under way
        }
        return;
      }
      add(std::move(*offer.request));
    }
  }

  void add(ExchangeRequest request) {
    const std::size_t index = offered_++;
    auto made =
        std::make_unique<Entry>(index, std::move(request), SignalStop{multi_, &stop_raised_});
    Entry& entry = *made;
    entries_.emplace(index, std::move(made));
    Group& group = groups_[entry.group];
    if (broken_) {
      end(entry, HttpFailure::other);
    } else if (entry.stopped() || job_stop_.stop_requested()) {
      end(entry, HttpFailure::cancelled);
    } else if (group.silent && entry.idle_ms() > 0) {
      end(entry, HttpFailure::timeout);
    } else {
      queue(entry, group, false);
    }
  }

  void queue(Entry& entry, Group& group, bool first) {
    if (first) {
      group.waiting.push_front(&entry);
    } else {
      group.waiting.push_back(&entry);
    }
    if (entry.idle_ms() > 0) {
      group.waiting_time_outs.insert(entry.idle_ms());
    }
  }

  // ---- starting

  // Starts waiting exchanges while their server has room; true when any
  // transfer was added.
  bool start_waiting(Clock::time_point now) {
    bool added = false;
    for (auto& [key, group] : groups_) {
      while (!group.waiting.empty() && group.running < per_server_) {
        Entry& entry = *group.waiting.front();
        CURL* const easy = take_easy();
        if (easy == nullptr) {
          return added;  // waits for the handle of an exchange that ends
        }
        group.waiting.pop_front();
        if (entry.idle_ms() > 0) {
          group.waiting_time_outs.erase(group.waiting_time_outs.find(entry.idle_ms()));
        }
        entry.easy = easy;
        if (const Transfer::Prepared prepared = entry.transfer.prepare(easy);
            prepared != Transfer::Prepared::ready) {
          end(entry, prepared == Transfer::Prepared::option_refused ? HttpFailure::option_refused
                                                                    : HttpFailure::other);
          continue;
        }
        if (curl().multi_add_handle(multi_, easy) != CURLM_OK) {
          end(entry, HttpFailure::other);
          continue;
        }
        if (group.running == 0) {
          group.last_activity = now;  // those waiting count from here
        }
        ++group.running;
        entry.running = true;
        if (entry.first_started == Clock::time_point{}) {
          entry.first_started = now;
        }
        entry.started = now;
        entry.last_activity = now;
        entry.last_progress = {};
        running_.push_back(&entry);
        by_easy_.emplace(easy, &entry);
        added = true;
      }
    }
    return added;
  }

  // ---- running

  void collect_finished(int running) {
    int queued = 0;
    while (CURLMsg* message = curl().multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) {
        continue;
      }
      if (const auto found = by_easy_.find(message->easy_handle); found != by_easy_.end()) {
        end(*found->second, std::nullopt, message->data.result);
      }
    }
    if (running == 0) {
      // Nothing runs any more, so whatever did not say how it ended got
      // nothing.
      for (Entry* entry : std::vector<Entry*>(running_)) {
        end(*entry, std::nullopt, CURLE_GOT_NOTHING);
      }
    }
  }

  // Ends a running exchange that is out of time; otherwise the milliseconds
  // until its nearest limit.
  long long check_running(Entry& entry, Clock::time_point now) {
    Group& group = groups_[entry.group];
    const Transfer::Progress progress = entry.transfer.progress(entry.easy);
    if (progress != entry.last_progress) {
      entry.last_progress = progress;
      entry.last_activity = now;
      group.last_activity = now;
      group.silent = false;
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
        if (ms_between(group.last_activity, now) >= entry.idle_ms()) {
          group.silent = true;  // nothing with the server got anywhere either
        }
        end(entry, HttpFailure::timeout);
        return kLongestPollMs;
      }
      wait_ms = std::min(wait_ms, entry.idle_ms() - idle_for);
    }
    return wait_ms;
  }

  // The exchanges waiting for a server time out when those ahead of them have
  // got nowhere for their time-out; otherwise the milliseconds until the
  // first would.
  long long check_waiting(Group& group, Clock::time_point now) {
    if (group.waiting_time_outs.empty()) {
      return kLongestPollMs;
    }
    if (group.silent) {
      // Those ahead have just timed out getting nowhere: so do these.
      end_waiting(
          group, [](const Entry& entry) { return entry.idle_ms() > 0; }, HttpFailure::timeout);
      return kLongestPollMs;
    }
    if (group.running == 0) {
      return kLongestPollMs;  // with nobody ahead, they start at the next step
    }
    const long long idle_for = ms_between(group.last_activity, now);
    const long shortest = *group.waiting_time_outs.begin();
    if (idle_for < shortest) {
      return std::min(kLongestPollMs, shortest - idle_for);
    }
    group.silent = true;
    end_waiting(
        group,
        [idle_for](const Entry& entry) {
          return entry.idle_ms() > 0 && idle_for >= entry.idle_ms();
        },
        HttpFailure::timeout);
    return kLongestPollMs;
  }

  // ---- stops

  void handle_stops() {
    if (!stop_raised_.exchange(false, std::memory_order_acquire)) {
      return;
    }
    const bool whole_job = job_stop_.stop_requested();
    if (whole_job) {
      feed_done_ = true;  // nothing more is asked for
    }
    for (Entry* entry : std::vector<Entry*>(running_)) {
      if (whole_job || entry->stopped()) {
        end(*entry, HttpFailure::cancelled);
      }
    }
    for (auto& [key, group] : groups_) {
      end_waiting(
          group, [whole_job](const Entry& entry) { return whole_job || entry.stopped(); },
          HttpFailure::cancelled);
    }
  }

  // ---- ending

  template <typename Which>
  void end_waiting(Group& group, Which which, HttpFailure failure) {
    std::vector<Entry*> ending;
    std::erase_if(group.waiting, [&](Entry* entry) {
      if (which(*entry)) {
        ending.push_back(entry);
        return true;
      }
      return false;
    });
    if (ending.empty()) {
      return;
    }
    group.waiting_time_outs.clear();
    for (const Entry* entry : group.waiting) {
      if (entry->idle_ms() > 0) {
        group.waiting_time_outs.insert(entry->idle_ms());
      }
    }
    for (Entry* entry : ending) {
      end(*entry, failure);
    }
  }

  // The result of an exchange, from libcurl's code or a forced failure. A
  // running transfer is taken off the multi handle first: an unfinished one
  // loses its connection, a finished one leaves it for the next exchange.
  // The result goes to the feed, unless it was a hop of a redirect that the
  // exchange follows itself: then the next hop waits first in line.
  void end(Entry& entry, std::optional<HttpFailure> forced, CURLcode code = CURLE_OK) {
    ExchangeResult result;
    if (entry.running) {
      curl().multi_remove_handle(multi_, entry.easy);
      result = entry.transfer.finish(entry.easy, forced, code);
      idle_easies_.push_back(entry.easy);
      by_easy_.erase(entry.easy);
      std::erase(running_, &entry);
      --groups_[entry.group].running;
      entry.running = false;
      entry.easy = nullptr;
    } else {
      result.failure = forced.value_or(HttpFailure::other);
    }
    if (entry.hops &&
        entry.hops->next_hop(entry.request, result, entry.first_started, Clock::now())) {
      entry.group = connection_key(entry.request.url, entry.request.proxy_address);
      queue(entry, groups_[entry.group], true);
      return;
    }
    const std::size_t index = entry.index;
    entries_.erase(index);  // the entry, and its waker, go before the feed hears of it
    if (ask_again_ == Clock::time_point::max()) {
      ask_again_ = Clock::time_point::min();
    }
    feed_.ended(index, std::move(result));
  }

  // libcurl's multi handle failed: nothing more can be exchanged on it.
  void break_down() {
    broken_ = true;
    for (Entry* entry : std::vector<Entry*>(running_)) {
      end(*entry, HttpFailure::other);
    }
    for (auto& [key, group] : groups_) {
      end_waiting(
          group, [](const Entry&) { return true; }, HttpFailure::other);
    }
  }

  void drop_idle_groups() {
    std::erase_if(groups_, [](const auto& item) {
      const Group& group = item.second;
      return group.waiting.empty() && group.running == 0 && !group.silent;
    });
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
  ExchangeFeed& feed_;
  const std::size_t per_server_;
  const std::size_t in_hand_limit_;
  const std::stop_token job_stop_;
  std::atomic<bool> stop_raised_{false};
  std::optional<std::stop_callback<SignalStop>> job_waker_;
  bool feed_done_ = false;
  bool broken_ = false;
  Clock::time_point ask_again_ = Clock::time_point::min();
  std::size_t offered_ = 0;
  std::vector<CURL*> idle_easies_;
  // Declared before the entries: their transfers may still point at them
  // while the loop is torn down.
  std::vector<std::unique_ptr<CURL, EasyCloser>> extra_easies_;
  std::unordered_map<std::size_t, std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string, Group> groups_;
  std::vector<Entry*> running_;
  std::unordered_map<CURL*, Entry*> by_easy_;
};

// A feed of one exchange, keeping its result.
class LoneExchange final : public ExchangeFeed {
 public:
  explicit LoneExchange(ExchangeRequest request) : request_(std::move(request)) {}

  Offer next(Clock::time_point /*now*/) override {
    if (offered_) {
      return {.done = true};
    }
    offered_ = true;
    return {.request = std::move(request_)};
  }

  void ended(std::size_t /*exchange*/, ExchangeResult result) override {
    result_ = std::move(result);
  }

  ExchangeResult take() { return std::move(result_); }

 private:
  ExchangeRequest request_;
  bool offered_ = false;
  ExchangeResult result_;
};

}  // namespace

void perform_exchanges(RequestObject& object, ExchangeFeed& feed, const LoopLimits& limits) {
  ExchangeLoop(object, feed, limits).run();
}

ExchangeResult perform_exchange(RequestObject& object, ExchangeRequest request) {
  LoneExchange lone(std::move(request));
  perform_exchanges(object, lone);
  return lone.take();
}

}  // namespace sms::detail
