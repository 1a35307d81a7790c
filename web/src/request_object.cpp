#include "request_object.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <tuple>
#include <utility>

#include "curl_runtime.h"
#include "option_checks.h"
#include "web/testing.h"

namespace sms {
namespace detail {
namespace {

// Connections each object keeps open once its exchanges are over: all those
// one server may have had at once, so none is closed as soon as it is done.
constexpr long kConnectionsPerObject = static_cast<long>(kMaxHostConnections);
// Idle objects kept for later calls; more are closed.
constexpr std::size_t kIdleObjects = 8;

thread_local bool fail_next_creation = false;

class IdleObjects {
 public:
  // Only an object that last served the same server and proxy: another's
  // idle connections would share its connection cache with the job's, and
  // libcurl, keeping that cache to kConnectionsPerObject, would then close
  // some of the job's own between its exchanges and open new ones.
  std::unique_ptr<RequestObject> take(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto match = std::find_if(idle_.begin(), idle_.end(),
                                    [&key](const Entry& entry) { return entry.key == key; });
    if (match == idle_.end()) {
      return nullptr;
    }
    std::unique_ptr<RequestObject> object = std::move(match->object);
    idle_.erase(match);
    return object;
  }

  void give_back(std::unique_ptr<RequestObject> object, std::string key) {
    std::unique_ptr<RequestObject> surplus;
    {
      std::lock_guard lock(mutex_);
      idle_.push_front({std::move(key), std::move(object)});
      if (idle_.size() > kIdleObjects) {
        surplus = std::move(idle_.back().object);
        idle_.pop_back();
      }
    }
    // surplus closes its connections here, outside the lock.
  }

 private:
  struct Entry {
    std::string key;
    std::unique_ptr<RequestObject> object;
  };
  std::mutex mutex_;
  std::deque<Entry> idle_;  // most recently used first
};

IdleObjects& idle_objects() {
  // Never destroyed: a worker thread may still hand an object back while the
  // program exits.
  static auto* const objects = new IdleObjects;
  return *objects;
}

}  // namespace

std::unique_ptr<RequestObject> RequestObject::create(bool* option_refused) {
  if (!ensure_curl_initialised()) {
    return nullptr;  // every exchange then fails as object_creation
  }
  CURLM* multi = curl().multi_init();
  if (multi == nullptr) {
    return nullptr;
  }
  CURL* easy = create_easy();
  if (easy == nullptr) {
    curl().multi_cleanup(multi);
    return nullptr;
  }
  std::unique_ptr<RequestObject> object(new RequestObject(multi, easy));
  // Our own queue keeps to the second already; it also holds for the
  // servers that redirects lead to.
  for (const auto& [option, name, value] :
       {std::tuple{CURLMOPT_MAXCONNECTS, "CURLMOPT_MAXCONNECTS", kConnectionsPerObject},
        std::tuple{CURLMOPT_MAX_HOST_CONNECTIONS, "CURLMOPT_MAX_HOST_CONNECTIONS",
                   static_cast<long>(kMaxHostConnections)}}) {
    if (!option_taken(curl().multi_setopt(multi, option, value), name)) {
      note_refused_option(name);
      if (option_refused != nullptr) {
        *option_refused = true;
      }
      return nullptr;
    }
  }
  return object;
}

CURL* RequestObject::create_easy() {
  if (!ensure_curl_initialised()) {
    return nullptr;
  }
  CURL* easy = curl().easy_init();
  if (easy == nullptr) {
    return nullptr;
  }
  if (CURLSH* const share = shared_lookup_and_tls_caches(); share != nullptr) {
    // Kept by curl_easy_reset, so set once for the handle's life. A handle
    // libcurl does not let join only keeps caches of its own.
    (void)option_taken(curl().easy_setopt(easy, CURLOPT_SHARE, share), "CURLOPT_SHARE");
  }
  return easy;
}

RequestObject::~RequestObject() {
  curl().easy_cleanup(easy_);
  curl().multi_cleanup(multi_);
}

bool take_injected_creation_failure() {
  return std::exchange(fail_next_creation, false);
}

PooledRequestObject::PooledRequestObject(std::string connection_key)
    : key_(std::move(connection_key)) {
  if (take_injected_creation_failure()) {
    return;
  }
  object_ = idle_objects().take(key_);
  if (!object_) {
    object_ = RequestObject::create(&option_refused_);
  }
}

PooledRequestObject::~PooledRequestObject() {
  if (object_) {
    idle_objects().give_back(std::move(object_), std::move(key_));
  }
}

std::string connection_key(const std::string& url, const std::string& proxy) {
  std::string origin = url;
  const std::size_t scheme_end = url.find("://");
  if (scheme_end != std::string::npos) {
    const std::size_t authority_end = url.find_first_of("/?#", scheme_end + 3);
    origin = url.substr(0, authority_end);
  }
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin + ' ' + proxy;
}

}  // namespace detail

namespace testing {

void fail_next_request_object_creation() {
  detail::fail_next_creation = true;
}

}  // namespace testing
}  // namespace sms
