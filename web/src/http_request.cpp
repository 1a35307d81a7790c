#include "web/http_request.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "exchange.h"
#include "request_object.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "web/cookie_jar.h"
#include "web/cookies.h"
#include "web/headers.h"
#include "wire_text.h"

namespace sms {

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

constexpr int kMaxRedirects = 10;

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool named(const HeaderPair& header, std::string_view name) {
  return header.first.size() == name.size() &&
         std::equal(name.begin(), name.end(), header.first.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The headers of a hop: those given, with the jar's cookies after the cookies
// given, if any.
std::vector<HeaderPair> with_jar_cookies(std::vector<HeaderPair> headers, const Text& cookies) {
  if (cookies.empty()) {
    return headers;
  }
  const auto given = std::find_if(headers.begin(), headers.end(),
                                  [](const HeaderPair& header) { return named(header, "Cookie"); });
  if (given == headers.end()) {
    headers.emplace_back("Cookie", cookies);
  } else {
    given->second = given->second.empty() ? cookies : concat_text(given->second, "; ", cookies);
  }
  return headers;
}

// One exchange with a cookie jar, hop by hop.
struct JarExchange {
  std::size_t index = 0;  // of the request and its result
  CookieJar* jar = nullptr;
  bool follow = true;
  std::vector<HeaderPair> headers;  // as given, without the jar's cookies
  std::string origin;               // where the request first went
  int hops = 0;
};

// The next hop of a redirect, as libcurl would make it: 301 and 302 turn a
// POST into a GET, 303 anything but HEAD; the cookies given go only to the
// server first asked.
void prepare_next_hop(detail::ExchangeRequest& request, JarExchange& exchange, int status,
                      const std::string& location) {
  const std::string method = request.method_name;
  if ((method == "POST" && (status == 301 || status == 302)) ||
      (status == 303 && method != "HEAD")) {
    request.method_name = "GET";
    request.body_bytes.clear();
    request.body_text.clear();
  }
  if (detail::connection_key(location, "") != exchange.origin) {
    std::erase_if(exchange.headers,
                  [](const HeaderPair& header) { return named(header, "Cookie"); });
  }
  request.url = utf8_to_ansi(location);
  request.headers = with_jar_cookies(exchange.headers, exchange.jar->cookie_header(location));
  ++exchange.hops;
}

detail::ExchangeResult failed(HttpFailure failure) {
  detail::ExchangeResult result;
  result.failure = failure;
  return result;
}

// The exchanges of a call, in rounds: every exchange with a jar that got a
// redirect goes on with its next hop in the next round, until each has its
// final answer.
std::vector<detail::ExchangeResult> perform_with_jars(detail::RequestObject& object,
                                                      std::vector<detail::ExchangeRequest> requests,
                                                      const std::vector<CookieJar*>& jars) {
  std::vector<JarExchange> exchanges;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    detail::ExchangeRequest& request = requests[i];
    if (jars[i] == nullptr) {
      continue;
    }
    const std::string url = detail::url_for_wire(request.url);
    exchanges.push_back({i, jars[i], request.follow_redirects, request.headers,
                         detail::connection_key(url, ""), 0});
    request.follow_redirects = false;
    request.keep_set_cookies = true;
    request.headers = with_jar_cookies(request.headers, jars[i]->cookie_header(url));
  }
  std::vector<detail::ExchangeResult> results = detail::perform_exchanges(object, requests);
  const auto started = std::chrono::steady_clock::now();
  while (true) {
    std::vector<JarExchange*> going_on;
    for (JarExchange& exchange : exchanges) {
      if (exchange.index == requests.size()) {
        continue;  // done
      }
      detail::ExchangeRequest& request = requests[exchange.index];
      detail::ExchangeResult& result = results[exchange.index];
      if (result.failure != HttpFailure::none) {
        exchange.index = requests.size();
        continue;
      }
      exchange.jar->take(detail::url_for_wire(request.url), result.set_cookies);
      if (!exchange.follow || !is_redirect(result.status) || result.redirect_url.empty()) {
        exchange.index = requests.size();
        continue;
      }
      const auto total = std::chrono::milliseconds(request.timeout_ms * 4);
      if (exchange.hops == kMaxRedirects) {
        result = failed(HttpFailure::other);  // too many redirects, as libcurl fails them
      } else if (request.stop.stop_requested()) {
        result = failed(HttpFailure::cancelled);
      } else if (request.timeout_ms > 0 && std::chrono::steady_clock::now() - started >= total) {
        result = failed(HttpFailure::timeout);
      } else {
        prepare_next_hop(request, exchange, result.status, result.redirect_url);
        going_on.push_back(&exchange);
        continue;
      }
      exchange.index = requests.size();
    }
    if (going_on.empty()) {
      break;
    }
    std::vector<detail::ExchangeRequest> hops;
    for (const JarExchange* exchange : going_on) {
      hops.push_back(requests[exchange->index]);
    }
    std::vector<detail::ExchangeResult> hop_results = detail::perform_exchanges(object, hops);
    for (std::size_t k = 0; k < going_on.size(); ++k) {
      results[going_on[k]->index] = std::move(hop_results[k]);
    }
  }
  return results;
}

std::vector<detail::ExchangeResult> perform(detail::RequestObject& object,
                                            std::vector<detail::ExchangeRequest> requests,
                                            const std::vector<CookieJar*>& jars) {
  if (std::all_of(jars.begin(), jars.end(), [](const CookieJar* jar) { return jar == nullptr; })) {
    return detail::perform_exchanges(object, requests);
  }
  return perform_with_jars(object, std::move(requests), jars);
}

// Hands the result to the caller's variables and returns the body.
Bytes deliver(detail::ExchangeResult& result, const HttpOptions& options) {
  if (options.response_headers != nullptr) {
    *options.response_headers = result.headers;
  }
  if (options.status_code != nullptr) {
    *options.status_code = result.status;
  }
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
  std::vector<detail::ExchangeResult> results =
      perform(*object, {exchange_request(url, options)}, {options.cookie_jar});
  return deliver(results.front(), options);
}

std::vector<Bytes> http_request_all(const std::vector<HttpCall>& calls) {
  if (calls.empty()) {
    return {};
  }
  detail::PooledRequestObject pooled(
      detail::connection_key(calls.front().url, calls.front().options.proxy_address));
  if (pooled.get() == nullptr) {
    for (const HttpCall& call : calls) {
      report_no_object(call.options, pooled.failure());
    }
    return std::vector<Bytes>(calls.size());
  }
  std::vector<detail::ExchangeRequest> requests;
  std::vector<CookieJar*> jars;
  requests.reserve(calls.size());
  for (const HttpCall& call : calls) {
    requests.push_back(exchange_request(call.url, call.options));
    jars.push_back(call.options.cookie_jar);
  }
  std::vector<detail::ExchangeResult> results = perform(*pooled.get(), std::move(requests), jars);
  std::vector<Bytes> bodies;
  bodies.reserve(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    bodies.push_back(deliver(results[i], calls[i].options));
  }
  return bodies;
}

}  // namespace sms
