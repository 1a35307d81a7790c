#pragma once

// The redirects of an exchange that has a cookie jar, followed hop by hop by
// the exchange loop rather than inside libcurl, so that every hop carries the
// cookies the hops before it set: 301, 302 and 303 turn a POST into a GET (303
// anything but HEAD), at most 10 hops, http and https only; the cookies given
// with the request go only to the server first asked.

#include <chrono>
#include <string>
#include <vector>

#include "exchange.h"
#include "web/cookie_jar.h"
#include "web/headers.h"

namespace sms::detail {

class JarHops {
 public:
  using Clock = std::chrono::steady_clock;

  // Readies the request's first hop: the jar's cookies for its address added,
  // redirects left to this, the Set-Cookie lines kept.
  JarHops(ExchangeRequest& request, CookieJar& jar);

  // A hop has ended with result. Its cookies go into the jar; then either
  // the request becomes the next hop and true is returned (the result is the
  // hop's, of no use to anyone), or false, and result is the exchange's: the
  // final answer, or why there is none (too many redirects, a stop, the time
  // limit of the whole exchange counted from started).
  bool next_hop(ExchangeRequest& request, ExchangeResult& result, Clock::time_point started,
                Clock::time_point now);

 private:
  CookieJar& jar_;
  bool follow_;
  std::vector<HeaderPair> headers_;  // as given, without the jar's cookies
  std::string origin_;               // where the request first went
  int hops_ = 0;
};

}  // namespace sms::detail
