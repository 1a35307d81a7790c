#include "jar_hops.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "request_object.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "wire_text.h"

namespace sms::detail {
namespace {

constexpr int kMaxRedirects = 10;
// An exchange's whole time limit is this many times its time-out.
constexpr long kPhases = 4;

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

ExchangeResult failed(HttpFailure failure) {
  ExchangeResult result;
  result.failure = failure;
  return result;
}

}  // namespace

JarHops::JarHops(ExchangeRequest& request, CookieJar& jar)
    : jar_(jar), follow_(request.follow_redirects), headers_(request.headers) {
  const std::string url = url_for_wire(request.url);
  origin_ = connection_key(url, "");
  request.follow_redirects = false;
  request.keep_set_cookies = true;
  request.headers = with_jar_cookies(request.headers, jar_.cookie_header(url));
}

bool JarHops::next_hop(ExchangeRequest& request, ExchangeResult& result, Clock::time_point started,
                       Clock::time_point now) {
  if (result.failure != HttpFailure::none) {
    return false;
  }
  jar_.take(url_for_wire(request.url), result.set_cookies);
  if (!follow_ || !is_redirect(result.status) || result.redirect_url.empty()) {
    return false;
  }
  const auto total = std::chrono::milliseconds(request.timeout_ms * kPhases);
  if (hops_ == kMaxRedirects) {
    result = failed(HttpFailure::other);  // too many redirects, as libcurl fails them
    return false;
  }
  if (request.stop.stop_requested()) {
    result = failed(HttpFailure::cancelled);
    return false;
  }
  if (request.timeout_ms > 0 && now - started >= total) {
    result = failed(HttpFailure::timeout);
    return false;
  }
  const std::string method = request.method_name;
  const int status = result.status;
  if ((method == "POST" && (status == 301 || status == 302)) ||
      (status == 303 && method != "HEAD")) {
    request.method_name = "GET";
    request.body_bytes.clear();
    request.body_text.clear();
  }
  const std::string& location = result.redirect_url;
  if (connection_key(location, "") != origin_) {
    std::erase_if(headers_, [](const HeaderPair& header) { return named(header, "Cookie"); });
  }
  request.url = utf8_to_ansi(location);
  request.headers = with_jar_cookies(headers_, jar_.cookie_header(location));
  ++hops_;
  return true;
}

}  // namespace sms::detail
