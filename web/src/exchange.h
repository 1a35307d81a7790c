#pragma once

// HTTP exchanges on a request object: the operations of the request object
// (time-outs, proxy, open, redirect switch, request headers, send, response
// body, headers and status) mapped onto libcurl. One exchange or several at
// once go through the same steps, so they behave and fail alike.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "request_object.h"
#include "text/types.h"
#include "web/cookie_jar.h"
#include "web/headers.h"
#include "web/http_request.h"

namespace sms::detail {

struct ExchangeRequest {
  const char* method_name = "GET";
  Text url;
  // Sent in this order after the proxy credentials. A header with an empty
  // name, or with a line break in it, is left out.
  std::vector<HeaderPair> headers;
  Bytes body_bytes;    // sent when not empty
  Text body_text;      // sent as UTF-8 otherwise
  Text proxy_address;  // empty: no proxy, unless proxy_from_environment
  bool proxy_from_environment = false;
  bool send_proxy_credentials = false;
  Text proxy_user;
  Text proxy_password;
  bool follow_redirects = true;
  // Connect time-out and the longest time without progress; the exchange
  // ends after four times as long in all. Below 1: libcurl's own limits.
  long timeout_ms = 15000;
  std::stop_token stop;  // ends the exchange as HttpFailure::cancelled
  std::atomic<long long>* shared_body_budget = nullptr;  // see HttpOptions
  // Keep the values of the final response's Set-Cookie lines, whatever the
  // letter case of their name, in ExchangeResult::set_cookies.
  bool keep_set_cookies = false;
  // The site's cookies: the exchange follows its redirects hop by hop, each
  // hop with the cookies set so far (jar_hops.h).
  CookieJar* cookie_jar = nullptr;
};

struct ExchangeResult {
  HttpFailure failure = HttpFailure::other;
  // The rest is filled only when a response came (failure none).
  int status = 0;
  Bytes body;
  Text headers;  // "Name: value" lines of the final response joined by CR LF
  std::vector<std::string> set_cookies;  // with keep_set_cookies: the values as sent
  // A redirect not followed: the absolute address it leads to, as libcurl
  // would follow it (UTF-8, escaped); "" for any other response.
  std::string redirect_url;
};

// Where the exchanges of a job come from and their results go: the loop asks
// for the next exchange whenever it has room for one and hands each result
// on as its exchange ends, on the loop's thread.
class ExchangeFeed {
 public:
  using Clock = std::chrono::steady_clock;

  struct Offer {
    std::optional<ExchangeRequest> request{};  // the next exchange
    // Without one: when to ask again (Clock::time_point::max(): when an
    // exchange ends).
    Clock::time_point ask_again = Clock::time_point::max();
    bool done = false;  // nothing more will come
  };

  virtual ~ExchangeFeed() = default;
  // The exchanges offered are numbered 0, 1, ... in the order offered.
  virtual Offer next(Clock::time_point now) = 0;
  virtual void ended(std::size_t exchange, ExchangeResult result) = 0;
};

struct LoopLimits {
  std::size_t per_server = kMaxHostConnections;  // exchanges under way at once to one server
  // Exchanges under way or waiting for a connection at once, in all: the
  // feed is asked for another only below it.
  std::size_t in_hand = static_cast<std::size_t>(-1);
  std::stop_token stop{};  // ends the job: every exchange in hand fails as cancelled
};

// The exchanges of a feed over the object's connections. Each keeps its own
// options, limits, stop and failure kinds; at most limits.per_server run at
// once to one server, the others wait their turn in the order offered and
// reuse the connections that come free. A waiting exchange times out only
// when those ahead of it with its server make no progress for its time-out,
// and an exchange for a server that has just gone silent that long fails so
// at once: a silent server costs one time-out, not one per round. The work
// of each turn is in proportion to the exchanges running, not to those
// offered so far.
void perform_exchanges(RequestObject& object, ExchangeFeed& feed, const LoopLimits& limits = {});

// One exchange alone.
ExchangeResult perform_exchange(RequestObject& object, ExchangeRequest request);

// One exchange from its options to its result, on an easy handle lent to it.
// The driving loop (exchange_loop.cpp) owns the handles, the multi handle and the
// clock; this holds what libcurl reads and writes while the transfer runs.
class Transfer {
 public:
  using Clock = std::chrono::steady_clock;
  // Useful bytes received, bytes sent, connection set up, redirects taken:
  // anything that shows the exchange gets somewhere.
  using Progress = std::tuple<long long, curl_off_t, curl_off_t, long>;

  explicit Transfer(const ExchangeRequest& request);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  const ExchangeRequest& request() const { return request_; }

  enum class Prepared {
    ready,
    failed,          // the request cannot be put together (no memory)
    option_refused,  // libcurl refused an option (last_refused_option())
  };
  // Sets every option of the exchange on easy (reset first: a reused handle
  // starts from scratch, its connections kept), each one checked. Unless
  // ready, the exchange fails at once without sending anything.
  Prepared prepare(CURL* easy);

  Progress progress(CURL* easy) const;

  // The result of an ended transfer: forced when the loop ended it (stop,
  // time limit, a multi handle failure), else libcurl's code. Every
  // exchange's failure kind is decided here.
  ExchangeResult finish(CURL* easy, std::optional<HttpFailure> forced, CURLcode code);

  // What libcurl's callbacks collect while the transfer runs.
  struct Receiver;

 private:
  const ExchangeRequest& request_;
  std::string url_;
  std::string body_;
  std::string proxy_;
  curl_slist* header_list_ = nullptr;
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace sms::detail
