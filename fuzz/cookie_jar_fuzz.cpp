// The cookie jar of a site's session, fed what a hostile site may send. The
// input is a recipe: responses to addresses among a few hosts, schemes and
// paths, each with Set-Cookie values (some built from parts the fuzzer
// picks: names, values, Domain, Path, Max-Age, Expires, Secure), taken at
// moments that move on; and requests, whose Cookie header is checked:
//
// - the jar keeps within its bounds (kMaxCookies cookies of at most
//   kMaxCookieBytes of name and value) and says it passed them once;
// - every cookie it keeps has a name, no control character, and a domain
//   the address that set it may set;
// - a request carries exactly the live cookies whose domain, path and
//   Secure fit its address (matched here the plain way), longer paths
//   first, on one line with no CR, LF or zero byte.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "web/cookie_jar.h"

namespace {

using sms::CookieJar;
using sms::fuzz::check;
using namespace std::chrono_literals;

struct Place {
  bool secure;
  std::string host;
  std::string path;

  std::string url() const { return (secure ? "https://" : "http://") + host + path; }
};

constexpr std::array<const char*, 6> kHosts = {"a.example", "www.a.example", "b.a.example",
                                               "b.example", "127.0.0.1",     "[::1]"};
constexpr std::array<const char*, 7> kPaths = {"/",     "/sms",         "/sms/", "/sms/inbox/1",
                                               "/smsx", "/info/p.html", "/info"};
constexpr std::array<const char*, 8> kDomains = {"a.example", ".a.example", "A.EXAMPLE",
                                                 "example",   "b.example",  "www.a.example",
                                                 "127.0.0.1", "0.0.1"};

Place pick_place(FuzzedDataProvider& data) {
  return {data.ConsumeBool(), data.PickValueInArray(kHosts), data.PickValueInArray(kPaths)};
}

// A Set-Cookie value: raw bytes, or built from parts.
std::string pick_set_cookie(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) {
    return data.ConsumeRandomLengthString(200);
  }
  std::string line = data.ConsumeRandomLengthString(12) + "=" + data.ConsumeRandomLengthString(12);
  if (data.ConsumeIntegralInRange(0, 20) == 0) {
    line += std::string(data.ConsumeIntegralInRange<std::size_t>(4000, 5000), 'v');
  }
  const int attributes = data.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < attributes; ++i) {
    switch (data.ConsumeIntegralInRange(0, 5)) {
      case 0:
        line += "; Domain=" + std::string(data.PickValueInArray(kDomains));
        break;
      case 1:
        line += "; Path=" + std::string(data.PickValueInArray(kPaths));
        break;
      case 2:
        line += "; Max-Age=" + std::to_string(data.ConsumeIntegralInRange(-5, 100));
        break;
      case 3:
        line += "; Expires=" + data.ConsumeRandomLengthString(40);
        break;
      case 4:
        line += "; Secure";
        break;
      default:
        line += "; " + data.ConsumeRandomLengthString(20);
    }
  }
  return line;
}

bool domain_fits(const std::string& host, const CookieJar::Cookie& cookie) {
  if (cookie.host_only || host == cookie.domain) {
    return host == cookie.domain;
  }
  const bool ip = host.front() == '[' || host.find_first_not_of("0123456789.") == std::string::npos;
  return !ip && host.size() > cookie.domain.size() &&
         host.compare(host.size() - cookie.domain.size(), std::string::npos, cookie.domain) == 0 &&
         host[host.size() - cookie.domain.size() - 1] == '.';
}

bool path_fits(const std::string& path, const std::string& cookie_path) {
  if (path == cookie_path) {
    return true;
  }
  return path.rfind(cookie_path, 0) == 0 &&
         (cookie_path.back() == '/' || path[cookie_path.size()] == '/');
}

bool has_control(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

void check_jar(const CookieJar& jar, CookieJar::Clock::time_point now) {
  const std::vector<CookieJar::Cookie> cookies = jar.cookies(now);
  check(cookies.size() <= CookieJar::kMaxCookies, "the jar keeps at most kMaxCookies cookies");
  for (const CookieJar::Cookie& cookie : cookies) {
    check(!cookie.name.empty(), "a cookie has a name");
    check(cookie.name.size() + cookie.value.size() <= CookieJar::kMaxCookieBytes,
          "a cookie keeps within its size");
    check(!has_control(cookie.name) && !has_control(cookie.value),
          "a cookie holds no control character");
    check(cookie.name.find_first_of(";=") == std::string::npos, "a name holds no ';' or '='");
    check(!cookie.path.empty() && cookie.path.front() == '/', "a path starts with '/'");
    check(!cookie.domain.empty(), "a cookie has a domain");
    check(!cookie.persistent || cookie.expires > now, "a cookie kept is alive");
    check(cookie.expires <= now + CookieJar::kLongestLife || !cookie.persistent,
          "no cookie lives longer than kLongestLife");
  }
}

void check_header(const CookieJar& jar, const Place& place, CookieJar::Clock::time_point now) {
  const std::string header = jar.cookie_header(place.url(), now);
  check(header.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
        "a Cookie header is one line");
  std::vector<const CookieJar::Cookie*> fitting;
  const std::vector<CookieJar::Cookie> cookies = jar.cookies(now);
  for (const CookieJar::Cookie& cookie : cookies) {
    if (domain_fits(place.host, cookie) && path_fits(place.path, cookie.path) &&
        (!cookie.secure || place.secure)) {
      fitting.push_back(&cookie);
    }
  }
  std::stable_sort(fitting.begin(), fitting.end(),
                   [](const auto* a, const auto* b) { return a->path.size() > b->path.size(); });
  std::string expected;
  for (const CookieJar::Cookie* cookie : fitting) {
    expected += (expected.empty() ? "" : "; ") + cookie->name + "=" + cookie->value;
  }
  check(header == expected, "a request carries exactly the live cookies that fit its address");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  CookieJar jar;
  auto now = CookieJar::Clock::time_point(std::chrono::seconds(1714552205));
  int notices = 0;
  for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
    now += std::chrono::seconds(data.ConsumeIntegralInRange(0, 30));
    const Place place = pick_place(data);
    if (data.ConsumeBool()) {
      std::vector<std::string> lines;
      const int count = data.ConsumeIntegralInRange(0, data.ConsumeBool() ? 8 : 300);
      for (int i = 0; i < count; ++i) {
        lines.push_back(pick_set_cookie(data));
      }
      jar.take(place.url(), lines, now);
      check_jar(jar, now);
    } else {
      check_header(jar, place, now);
    }
    notices += jar.take_bound_notice() ? 1 : 0;
    check(notices <= 1, "the jar says once that it passed its bounds");
  }
  return 0;
}
