#include "curl_runtime.h"

#include <array>
#include <mutex>

namespace sms::detail {
namespace {

// One lock per kind of shared data, as libcurl asks.
class ShareLocks {
 public:
  static void lock(CURL* /*handle*/, curl_lock_data data, curl_lock_access /*access*/, void* self) {
    static_cast<ShareLocks*>(self)->mutex_for(data).lock();
  }
  static void unlock(CURL* /*handle*/, curl_lock_data data, void* self) {
    static_cast<ShareLocks*>(self)->mutex_for(data).unlock();
  }

 private:
  std::mutex& mutex_for(curl_lock_data data) {
    const auto index = static_cast<std::size_t>(data);
    return index < mutexes_.size() ? mutexes_[index] : mutexes_[0];
  }
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

CURLSH* make_share() {
  if (!ensure_curl_initialised()) {
    return nullptr;
  }
  CURLSH* share = curl_share_init();
  if (share == nullptr) {
    return nullptr;
  }
  // Deliberately leaked with the share: both must outlive every thread.
  auto* locks = new ShareLocks;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &ShareLocks::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &ShareLocks::unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, locks);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  // Connections are not shared here: libcurl does not support one connection
  // cache used by several threads at once. Each request object keeps its own
  // (see request_object.cpp).
  return share;
}

}  // namespace

bool ensure_curl_initialised() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

CURLSH* shared_lookup_and_tls_caches() {
  static CURLSH* const share = make_share();
  return share;
}

}  // namespace sms::detail
