#pragma once

// The request objects that carry exchanges: a libcurl multi handle driving
// one easy handle. The multi handle owns the connection cache, so an object
// keeps its connections open after an exchange and the next exchange through
// it reuses them. One object serves one exchange at a time.

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "web/http_failure.h"

namespace sms::detail {

// The most connections the exchanges of one object hold to one server at
// once, as browsers do; more exchanges wait for one of them and reuse it.
inline constexpr std::size_t kMaxHostConnections = 6;

class RequestObject {
 public:
  // nullptr when libcurl cannot make the handles, or refuses an option of
  // theirs; option_refused, when given, then says which of the two.
  static std::unique_ptr<RequestObject> create(bool* option_refused = nullptr);

  // Another easy handle for exchanges run beside the object's own, joined to
  // the same lookup and TLS caches; the caller cleans it up. nullptr when
  // libcurl cannot make one.
  static CURL* create_easy();

  ~RequestObject();
  RequestObject(const RequestObject&) = delete;
  RequestObject& operator=(const RequestObject&) = delete;

  CURLM* multi() const { return multi_; }
  CURL* easy() const { return easy_; }

 private:
  RequestObject(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {}
  CURLM* multi_;
  CURL* easy_;
};

// True when a test has asked the calling thread's next request object to fail
// (web/testing.h); consumes that request. Checked wherever a call obtains its
// object.
bool take_injected_creation_failure();

// A request object for one call, taken from the idle objects of earlier calls
// (preferably one that last talked to the same server, connection_key) or
// made new; handed back for later calls when the lease ends.
class PooledRequestObject {
 public:
  explicit PooledRequestObject(std::string connection_key);
  ~PooledRequestObject();
  PooledRequestObject(const PooledRequestObject&) = delete;
  PooledRequestObject& operator=(const PooledRequestObject&) = delete;

  // nullptr when none could be had.
  RequestObject* get() const { return object_.get(); }
  // Why none could be had: object_creation, or option_refused.
  HttpFailure failure() const {
    return option_refused_ ? HttpFailure::option_refused : HttpFailure::object_creation;
  }

 private:
  std::string key_;
  bool option_refused_ = false;
  std::unique_ptr<RequestObject> object_;
};

// "scheme://host:port" of the url (as written) and the proxy: exchanges with
// the same key can share connections.
std::string connection_key(const std::string& url, const std::string& proxy);

}  // namespace sms::detail
