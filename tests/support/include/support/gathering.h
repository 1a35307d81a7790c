#pragma once

// A server-side meeting point for requests that should run side by side: the
// requests are held in groups of `together`, in the order they arrive, each
// group until it is whole (or `expected` have arrived in all), and the most
// ever in flight at once is recorded. A group, once whole, stays released: a
// request woken late does not wait again for the next group, which would keep
// its connection busy and leave the client one less. A bounded wait keeps a
// client that never sends that many from hanging the test.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sms::test {

class Gathering {
 public:
  Gathering(int together, int expected) : together_(together), expected_(expected) {}

  // Called by the server for every request, before it answers.
  void hold() {
    std::unique_lock lock(mutex_);
    const int group_end = (arrived_ / together_ + 1) * together_;
    ++arrived_;
    ++in_flight_;
    most_in_flight_ = std::max(most_in_flight_, in_flight_);
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [this, group_end] { return arrived_ >= group_end || arrived_ >= expected_; });
    --in_flight_;
  }

  int most_in_flight() const {
    std::lock_guard lock(mutex_);
    return most_in_flight_;
  }

 private:
  const int together_;
  const int expected_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  int in_flight_ = 0;
  int most_in_flight_ = 0;
};

}  // namespace sms::test
