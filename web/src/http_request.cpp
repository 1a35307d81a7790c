/*
 * Runs HTTP calls, singly or as a batch, from a set of options to the returned body. A call first
 * obtains a request object, from the caller's session or from the pool of idle ones, then
 * exchange_request translates the options, the exchange runs, and deliver writes the results
 * through the option pointers. Some of those pointers are read and written: the header and cookie
 * texts are updated before sending, and deliver reads the cookie text again when merging. Without
 * an object the call ends early with an empty body.
 */
#include "web/http_request.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "exchange.h"
#include "request_object.h"
#include "web/cookies.h"
#include "web/headers.h"

namespace sms {

// Holds null until the first call through the session, then owns the object, and with it the open
// connections, for the session's life.
struct HttpSession::Impl {
  std::unique_ptr<detail::RequestObject> object;
};

struct HttpSessionAccess {
  static detail::RequestObject* object_of(HttpSession& session) {
    // Tested before the existing object is looked at, so an injected failure also hits a session
    // that already has one; that object stays in place for the next call.
    if (detail::take_injected_creation_failure()) {
      return nullptr;
    }
    std::unique_ptr<detail::RequestObject>& object = session.impl_->object;
    // A failed creation leaves the pointer null, so the next call through the session tries again.
    if (!object) {
      object = detail::RequestObject::create();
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

  Text header_text = options.extra_headers != nullptr ? *options.extra_headers : Text{};
  // Completion comes before the case fix, so the fix runs over the added lines too. With no
  // extra_headers the work starts from an empty text and the result goes only into the request.
  if (options.complete_headers) {
    header_text = complete_default_headers(header_text, url, method);
  }
  if (options.fix_header_case) {
    header_text = capitalize_header_names(header_text);
  }
  if (options.extra_headers != nullptr) {
    *options.extra_headers = header_text;
  }

  // Credentials go only with a proxy address given in the options, not with one found in the
  // environment. An empty password is accepted, an empty user is not.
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
void report_no_object(const HttpOptions& options) {
  if (options.failure != nullptr) {
    *options.failure = HttpFailure::object_creation;
  }
}

}  // namespace

Bytes http_request(const Text& url, const HttpOptions& options) {
  // Declared at function level so that the lease lasts until deliver is done; the object goes back
  // to the pool on return. It stays empty when a session supplies the object.
  std::optional<detail::PooledRequestObject> pooled;
  detail::RequestObject* object = nullptr;
  if (options.reuse_object != nullptr) {
    object = HttpSessionAccess::object_of(*options.reuse_object);
  } else {
    pooled.emplace(detail::connection_key(url, options.proxy_address));
    object = pooled->get();
  }
  if (object == nullptr) {
    report_no_object(options);
    return {};
  }
  detail::ExchangeResult result = detail::perform_exchange(*object, exchange_request(url, options));
  return deliver(result, options);
}

std::vector<Bytes> http_request_all(const std::vector<HttpCall>& calls) {
  // Must precede the use of calls.front(), which needs at least one element.
  if (calls.empty()) {
    return {};
  }
  // One object serves the whole batch, and the first call alone decides which idle one is
  // preferred. The reuse_object of the calls is not consulted.
  detail::PooledRequestObject pooled(
      detail::connection_key(calls.front().url, calls.front().options.proxy_address));
  if (pooled.get() == nullptr) {
    for (const HttpCall& call : calls) {
      report_no_object(call.options);
    }
    // One empty body per call, so the caller can still index the result like calls.
    return std::vector<Bytes>(calls.size());
  }
  std::vector<detail::ExchangeRequest> requests;
  requests.reserve(calls.size());
  // Every request is built before the first is sent. Calls that share a header or cookie variable
  // therefore see each other's rewritten text in list order, but no received data.
  for (const HttpCall& call : calls) {
    requests.push_back(exchange_request(call.url, call.options));
  }
  std::vector<detail::ExchangeResult> results = detail::perform_exchanges(*pooled.get(), requests);
  std::vector<Bytes> bodies;
  bodies.reserve(calls.size());
  // Results are matched to calls by index. Where calls share an output variable, the later call's
  // value remains.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    bodies.push_back(deliver(results[i], calls[i].options));
  }
  return bodies;
}

}  // namespace sms
