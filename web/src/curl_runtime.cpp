#include "curl_runtime.h"

#include <dlfcn.h>

#include <array>
#include <memory>
#include <mutex>
#include <type_traits>

namespace sms::detail {
namespace {

// Resolves every function, or gives nullptr. The library stays loaded for
// the life of the process.
std::unique_ptr<CurlFunctions> load_curl() {
  void* const library = ::dlopen(SMS_LIBCURL_SONAME, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    return nullptr;
  }
  bool complete = true;
  const auto resolve = [library, &complete](auto& function, const char* name) {
    void* const found = ::dlsym(library, name);
    complete = complete && found != nullptr;
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(found);
  };
  auto functions = std::make_unique<CurlFunctions>();
  resolve(functions->global_init, "curl_global_init");
  resolve(functions->share_init, "curl_share_init");
  resolve(functions->share_setopt, "curl_share_setopt");
  resolve(functions->easy_init, "curl_easy_init");
  resolve(functions->easy_cleanup, "curl_easy_cleanup");
  resolve(functions->easy_reset, "curl_easy_reset");
  resolve(functions->easy_setopt, "curl_easy_setopt");
  resolve(functions->easy_getinfo, "curl_easy_getinfo");
  resolve(functions->multi_init, "curl_multi_init");
  resolve(functions->multi_cleanup, "curl_multi_cleanup");
  resolve(functions->multi_setopt, "curl_multi_setopt");
  resolve(functions->multi_add_handle, "curl_multi_add_handle");
  resolve(functions->multi_remove_handle, "curl_multi_remove_handle");
  resolve(functions->multi_perform, "curl_multi_perform");
  resolve(functions->multi_poll, "curl_multi_poll");
  resolve(functions->multi_wakeup, "curl_multi_wakeup");
  resolve(functions->multi_info_read, "curl_multi_info_read");
  resolve(functions->slist_append, "curl_slist_append");
  resolve(functions->slist_free_all, "curl_slist_free_all");
  resolve(functions->url, "curl_url");
  resolve(functions->url_set, "curl_url_set");
  resolve(functions->url_get, "curl_url_get");
  resolve(functions->url_cleanup, "curl_url_cleanup");
  resolve(functions->free, "curl_free");
  resolve(functions->version_info, "curl_version_info");
  if (!complete || functions->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return nullptr;
  }
  return functions;
}

// Never destroyed, like the library: worker threads may still call it while
// the program exits.
const CurlFunctions* const& loaded_curl() {
  static const CurlFunctions* const functions = load_curl().release();
  return functions;
}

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
  CURLSH* share = curl().share_init();
  if (share == nullptr) {
    return nullptr;
  }
  // Deliberately leaked with the share: both must outlive every thread.
  auto* locks = new ShareLocks;
  // The caches only save time, but shared without their locks they would be
  // unsafe: a share libcurl refuses any of this is not used at all.
  const bool taken =
      curl().share_setopt(share, CURLSHOPT_LOCKFUNC, &ShareLocks::lock) == CURLSHE_OK &&
      curl().share_setopt(share, CURLSHOPT_UNLOCKFUNC, &ShareLocks::unlock) == CURLSHE_OK &&
      curl().share_setopt(share, CURLSHOPT_USERDATA, locks) == CURLSHE_OK &&
      curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
      curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  if (!taken) {
    return nullptr;  // unused, and kept like the locks
  }
  // Connections are not shared here: libcurl does not support one connection
  // cache used by several threads at once. Each request object keeps its own
  // (see request_object.cpp).
  return share;
}

}  // namespace

bool ensure_curl_initialised() {
  return loaded_curl() != nullptr;
}

const CurlFunctions& curl() {
  return *loaded_curl();
}

CURLSH* shared_lookup_and_tls_caches() {
  static CURLSH* const share = make_share();
  return share;
}

}  // namespace sms::detail
