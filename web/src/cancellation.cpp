#include "cancellation.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "web/http_request.h"

namespace sms {
namespace detail {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<CURLM*> in_flight;  // guarded by mutex
  // Written under mutex, read without it by the polling loops.
  std::atomic<bool> refusing{false};
  std::atomic<std::uint64_t> cancellations{0};
};

Registry& registry() {
  // Never destroyed: exchanges on worker threads may outlive main().
  static auto* const instance = new Registry;
  return *instance;
}

}  // namespace

InFlightExchange::InFlightExchange(CURLM* multi) : multi_(multi) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  cancellations_at_start_ = r.cancellations.load();
  refused_ = r.refusing.load();
  if (!refused_) {
    r.in_flight.push_back(multi_);
  }
}

InFlightExchange::~InFlightExchange() {
  if (refused_) {
    return;
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Erased under the lock, so no wake-up can reach the handle once the owner
  // goes on to reuse or destroy it.
  auto found = std::find(r.in_flight.begin(), r.in_flight.end(), multi_);
  if (found != r.in_flight.end()) {
    r.in_flight.erase(found);
  }
}

bool InFlightExchange::cancelled() const {
  const Registry& r = registry();
  return refused_ || r.cancellations.load() != cancellations_at_start_;
}

}  // namespace detail

void cancel_http_requests() {
  detail::Registry& r = detail::registry();
  std::lock_guard lock(r.mutex);
  r.refusing = true;
  ++r.cancellations;
  for (CURLM* multi : r.in_flight) {
    curl_multi_wakeup(multi);
  }
}

void allow_http_requests() {
  detail::Registry& r = detail::registry();
  std::lock_guard lock(r.mutex);
  r.refusing = false;
}

}  // namespace sms
