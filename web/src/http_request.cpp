#include "web/http_request.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "exchange.h"
#include "request_object.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "web/cookie_jar.h"
#include "web/cookies.h"
#include "web/headers.h"
#include "web/http_pool.h"
#include "wire_text.h"

namespace sms {

// Holds null until the first call through the session, then owns the object, and with it the open
// connections, for the session's life.
struct HttpSession::Impl {
  std::unique_ptr<detail::RequestObject> object;
};

struct HttpSessionAccess {
  // nullptr, and failure says why, when no object can be had.
  static detail::RequestObject* object_of(HttpSession& session, HttpFailure& failure) {
    if (detail::take_injected_creation_failure()) {
      return nullptr;
    }
    std::unique_ptr<detail::RequestObject>& object = session.impl_->object;
    if (!object) {
      bool option_refused = false;
      object = detail::RequestObject::create(&option_refused);
      failure = option_refused ? HttpFailure::option_refused : HttpFailure::object_creation;
    }
    return object.get();
  }
};

HttpSession::HttpSession() : impl_(std::make_unique<Impl>()) {}
HttpSession::~HttpSession() = default;

namespace {

// The index is the value of options.method, so the order matters, and method_number's upper bound
// of 7 must follow the table's length.
constexpr const char* kMethodNames[] = {"GET",     "POST",   "HEAD",  "PUT",
                                        "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr int kDefaultTimeoutMs = 15000;
// The most seconds whose milliseconds still fit in 32 bits.
constexpr int kLongestTimeoutSeconds = 2147483;

// -1 keeps libcurl's own limits; 0 and other values below 1 give 15 s.
long timeout_ms_for(int seconds) {
  if (seconds == -1) {
    return -1;
  }
  if (seconds >= 1) {
    // Clamped before multiplying because long may have 32 bits: 2147483 * 1000 = 2147483000 still
    // fits under 2147483647, while 2147484 * 1000 does not.
    return static_cast<long>(std::min(seconds, kLongestTimeoutSeconds)) * 1000;
  }
  return kDefaultTimeoutMs;
}

// Any value outside the table is GET.
int method_number(const HttpOptions& options) {
  return options.method < 0 || options.method > 7 ? 0 : options.method;
}

// The exchange the options ask for. Writes the completed header text and the
// cookie text to send back into the caller's variables, as the call does
// before it sends anything.
detail::ExchangeRequest exchange_request(const Text& url, const HttpOptions& options) {
  const int method = method_number(options);
  detail::ExchangeRequest request;
  request.method_name = kMethodNames[method];
  request.url = url;
  request.timeout_ms = timeout_ms_for(options.timeout_seconds);
  request.proxy_address = options.proxy_address;
  request.proxy_from_environment = options.proxy_from_environment;
  request.follow_redirects = !options.no_redirect;
  request.stop = options.stop;
  request.shared_body_budget = options.shared_body_budget;
  request.cookie_jar = options.cookie_jar;

  Text header_text = options.extra_headers != nullptr ? *options.extra_headers : Text{};
  if (options.complete_headers) {
    header_text = complete_default_headers(header_text, url, method);
  }
  if (options.fix_header_case) {
    header_text = capitalize_header_names(header_text);
  }
  if (options.extra_headers != nullptr) {
    *options.extra_headers = header_text;
  }

  if (!options.proxy_address.empty() && !options.proxy_user.empty() &&
      options.proxy_auth_kind == 1) {
    request.send_proxy_credentials = true;
    request.proxy_user = options.proxy_user;
    request.proxy_password = options.proxy_password;
  }
  if (options.send_cookies != nullptr) {
    *options.send_cookies = cookie_text_to_send(*options.send_cookies);
    request.headers.emplace_back("Cookie", *options.send_cookies);
  }
  for (HeaderPair& header : header_pairs_to_send(header_text)) {
    request.headers.push_back(std::move(header));
  }
  request.body_bytes = options.post_bytes;
  request.body_text = options.post_text;
  return request;
}

// Hands the result to the caller's variables and returns the body.
Bytes deliver(detail::ExchangeResult& result, const HttpOptions& options) {
  if (options.response_headers != nullptr) {
    *options.response_headers = result.headers;
  }
  if (options.status_code != nullptr) {
    *options.status_code = result.status;
  }
  // Built in a local variable and stored only after the merge has read send_cookies, so both
  // pointers may name the same variable. What is merged in is the text as exchange_request rewrote
  // it.
  Text received = gather_received_cookies(result.headers);
  if (options.merge_cookies && options.send_cookies != nullptr) {
    received = merge_cookie_text(*options.send_cookies, received);
  }
  if (options.received_cookies != nullptr) {
    *options.received_cookies = received;
  }
  if (options.failure != nullptr) {
    *options.failure = result.failure;
  }
  return std::move(result.body);
}

// No object, no exchange: none of the caller's variables is touched.
void report_no_object(const HttpOptions& options, HttpFailure failure) {
  if (options.failure != nullptr) {
    *options.failure = failure;
  }
}

// The caller's feed as the exchange loop takes it: each call's exchange
// made from its options when it is taken, and its answer given to its out
// variables and then to the feed.
class CallFeedAdapter final : public detail::ExchangeFeed {
 public:
  CallFeedAdapter(HttpCallFeed& feed, HttpCallFeed::Offer first)
      : feed_(feed), first_(std::move(first)) {}

  Offer next(Clock::time_point now) override {
    HttpCallFeed::Offer offer = first_ ? std::move(*first_) : feed_.next(now);
    first_.reset();
    if (offer.done) {
      return {.done = true};
    }
    if (!offer.call) {
      return {.ask_again = offer.ask_again};
    }
    HttpCall& call = *offer.call;
    detail::ExchangeRequest request = exchange_request(call.url, call.options);
    options_.emplace(offered_++, std::move(call.options));
    return {.request = std::move(request)};
  }

  void ended(std::size_t call, detail::ExchangeResult result) override {
    const auto found = options_.find(call);
    if (found == options_.end()) {
      return;  // not one of ours
    }
    const HttpOptions options = std::move(found->second);
    options_.erase(found);
    HttpAnswer answer{result.failure, result.status, result.headers, {}};
    answer.body = deliver(result, options);
    feed_.ended(call, std::move(answer));
  }

 private:
  HttpCallFeed& feed_;
  std::optional<HttpCallFeed::Offer> first_;
  std::size_t offered_ = 0;
  std::unordered_map<std::size_t, HttpOptions> options_;  // of the calls in hand
};

// Without a request object: every call the feed gives fails at once.
void fail_every_call(HttpCallFeed& feed, HttpCallFeed::Offer offer, HttpFailure failure,
                     const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  for (std::size_t call = 0;; offer = feed.next(HttpCallFeed::Clock::now())) {
    if (offer.done || stop.stop_requested()) {
      return;
    }
    if (offer.call) {
      report_no_object(offer.call->options, failure);
      HttpAnswer answer;
      answer.failure = failure;
      feed.ended(call++, std::move(answer));
      continue;
    }
    if (offer.ask_again == HttpCallFeed::Clock::time_point::max()) {
      return;  // it waits for a call to end, and none is under way
    }
    std::unique_lock lock(mutex);
    woken.wait_until(lock, stop, offer.ask_again, [] { return false; });
  }
}

// The calls of a list, their bodies kept in its order.
class CallList final : public HttpCallFeed {
 public:
  explicit CallList(const std::vector<HttpCall>& calls) : calls_(calls), bodies_(calls.size()) {}

  Offer next(Clock::time_point /*now*/) override {
    if (next_ == calls_.size()) {
      return {.done = true};
    }
    return {.call = calls_[next_++]};
  }

  void ended(std::size_t call, HttpAnswer answer) override {
    bodies_[call] = std::move(answer.body);
  }

  std::vector<Bytes> take() { return std::move(bodies_); }

 private:
  const std::vector<HttpCall>& calls_;
  std::vector<Bytes> bodies_;
  std::size_t next_ = 0;
};

}  // namespace

Bytes http_request(const Text& url, const HttpOptions& options) {
  std::optional<detail::PooledRequestObject> pooled;
  detail::RequestObject* object = nullptr;
  HttpFailure no_object = HttpFailure::object_creation;
  if (options.reuse_object != nullptr) {
    object = HttpSessionAccess::object_of(*options.reuse_object, no_object);
  } else {
    pooled.emplace(detail::connection_key(url, options.proxy_address));
    object = pooled->get();
    no_object = pooled->failure();
  }
  if (object == nullptr) {
    report_no_object(options, no_object);
    return {};
  }
  detail::ExchangeResult result = detail::perform_exchange(*object, exchange_request(url, options));
  return deliver(result, options);
}

void http_request_each(HttpCallFeed& feed, const PoolLimits& limits) {
  HttpCallFeed::Offer first = feed.next(HttpCallFeed::Clock::now());
  if (first.done) {
    return;
  }
  detail::PooledRequestObject pooled(
      first.call ? detail::connection_key(first.call->url, first.call->options.proxy_address)
                 : std::string());
  if (pooled.get() == nullptr) {
    fail_every_call(feed, std::move(first), pooled.failure(), limits.stop);
    return;
  }
  CallFeedAdapter adapter(feed, std::move(first));
  detail::perform_exchanges(
      *pooled.get(), adapter,
      {.per_server = limits.per_server, .in_hand = limits.in_hand, .stop = limits.stop});
}

std::vector<Bytes> http_request_all(const std::vector<HttpCall>& calls) {
  CallList list(calls);
  http_request_each(list);
  return list.take();
}

}  // namespace sms
