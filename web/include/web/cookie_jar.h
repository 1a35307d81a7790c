#pragma once

// A cookie jar kept in memory, for the requests of one site: the cookies its
// responses set (Set-Cookie, read as RFC 6265 says) go back with its later
// requests that they belong to by their Domain, Path and Secure, until their
// Max-Age or Expires. Nothing is written anywhere. Safe to share between
// threads.
//
// The jar is bounded: at most kMaxCookies cookies (the oldest go first) of
// at most kMaxCookieBytes of name and value each; a cookie over the bound is
// refused. Either is noted once (take_bound_notice), so that whoever keeps
// the jar can say it once.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sms {

class CookieJar {
 public:
  using Clock = std::chrono::system_clock;

  static constexpr std::size_t kMaxCookies = 100;
  static constexpr std::size_t kMaxCookieBytes = 4096;
  // The longest a cookie is kept, whatever it asks (as browsers bound it).
  static constexpr std::chrono::hours kLongestLife{400 * 24};

  struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case; the host itself when host_only
    std::string path;
    bool host_only = true;  // sent to that host alone, not to the names under it
    bool secure = false;    // sent over https alone
    bool persistent = false;
    Clock::time_point expires{};     // when persistent
    unsigned long long created = 0;  // the order the cookies came in
  };

  // Takes the cookies of a response to url (an absolute http or https
  // address, as sent): set_cookies are the values of its Set-Cookie lines.
  // Cookies the address may not set (another Domain, Secure over http) and
  // lines that are no cookie are left out.
  void take(std::string_view url, const std::vector<std::string>& set_cookies,
            Clock::time_point now = Clock::now());

  // The Cookie header's value for a request to url: "a=1; b=2", longer
  // paths first, then older cookies first; "" when no cookie goes with it.
  std::string cookie_header(std::string_view url, Clock::time_point now = Clock::now()) const;

  // Whether it holds no cookie that is still alive.
  bool empty(Clock::time_point now = Clock::now()) const;

  // The cookies still alive, in the order they came in.
  std::vector<Cookie> cookies(Clock::time_point now = Clock::now()) const;

  // True the first time it is asked after the jar refused or dropped a
  // cookie for its bounds; false ever after.
  bool take_bound_notice();

 private:
  void drop_expired(Clock::time_point now);

  mutable std::mutex mutex_;
  std::vector<Cookie> cookies_;  // guarded by mutex_, in the order they came in
  unsigned long long next_ = 0;  // guarded by mutex_
  bool bounded_ = false;         // guarded by mutex_
  bool bound_said_ = false;      // guarded by mutex_
};

}  // namespace sms
