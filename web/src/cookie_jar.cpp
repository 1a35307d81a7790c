/*
 * Keeps the cookies that responses set and picks those that go with a later request. take()
 * reduces the url to a RequestPlace, has parse_cookie turn each Set-Cookie value into a Cookie or
 * refuse it, and then stores, replaces or deletes by the identity in same_cookie. cookie_header()
 * reduces its url the same way and joins the live cookies whose host, path and secure flag fit.
 * The public methods lock mutex_ around the shared list, and the caller passes in the current
 * time. An address that is not http or https neither sets nor receives cookies.
 */
#include "web/cookie_jar.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "web/http_date.h"

namespace sms {
namespace {

// An attribute longer than this is ignored (RFC 6265bis).
constexpr std::size_t kMaxAttributeBytes = 1024;

// Where a request goes, as far as cookies care.
struct RequestPlace {
  // True only for https; without it a secure cookie is neither accepted nor sent.
  bool secure = false;
  std::string host;  // lower case; an IPv6 address in its brackets
  std::string path;  // from "/", without query or fragment
};

std::string lower(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Strips blanks and tabs only. The early return matters: for an all-blank text, substr at npos
// would throw.
std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<RequestPlace> place_of(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string scheme = lower(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") {
    return std::nullopt;
  }
  const std::string_view rest = url.substr(scheme_end + 3);
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  // The last '@' ends the user part, so an '@' within that part does not become the start of the
  // host.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host;
  if (!authority.empty() && authority.front() == '[') {
    // Cut at the bracket, not at a colon, since the address itself contains colons. Without a
    // closing bracket npos + 1 wraps to 0, the host is empty and the address is refused below.
    host = authority.substr(0, authority.find(']') + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty() || host == "[") {
    return std::nullopt;
  }
  std::string_view path;
  if (authority_end < rest.size() && rest[authority_end] == '/') {
    path = rest.substr(authority_end);
    path = path.substr(0, path.find_first_of("?#"));
  }
  return RequestPlace{scheme == "https", lower(host), path.empty() ? "/" : std::string(path)};
}

// Digits and dots alone count as an address. It keeps domain_matches from treating the tail of an
// address as a parent domain.
bool is_ip_address(std::string_view host) {
  return (!host.empty() && host.front() == '[') ||
         std::all_of(host.begin(), host.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// RFC 6265, 5.1.3.
bool domain_matches(std::string_view host, std::string_view domain) {
  if (host == domain) {
    return true;
  }
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.' && !is_ip_address(host);
}

// RFC 6265, 5.1.4.
std::string default_path(std::string_view request_path) {
  // The directory of the request: "/a/b" gives "/a", "/a/" gives "/a", and "/a" gives "/".
  if (request_path.empty() || request_path.front() != '/') {
    return "/";
  }
  const std::size_t last = request_path.rfind('/');
  return last == 0 ? "/" : std::string(request_path.substr(0, last));
}

// The cookie path "/a" covers "/a" and "/a/b" but not "/ab"; "/a/" covers "/a/b" but not "/a".
// cookie_path must not be empty because of back(); parse_cookie always fills it in.
bool path_matches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path == cookie_path) {
    return true;
  }
  return request_path.size() > cookie_path.size() &&
         request_path.substr(0, cookie_path.size()) == cookie_path &&
         (cookie_path.back() == '/' || request_path[cookie_path.size()] == '/');
}

// A line break in a name or value would break up the Cookie header built from it later. Tab
// passes, as do bytes from 0x80 up; the cast keeps those from comparing as negative numbers.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

// Max-Age's seconds, saturating; nothing when it is no number.
std::optional<long long> max_age_of(std::string_view value) {
  if (value.empty()) {
    return std::nullopt;
  }
  const bool negative = value.front() == '-';
  const std::string_view digits = negative ? value.substr(1) : value;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  long long seconds = 0;
  for (const char c : digits) {
    // Capping at every digit keeps the product far below overflow however long the number is.
    seconds = std::min(seconds * 10 + (c - '0'), 1LL << 40);
  }
  return negative ? -seconds : seconds;
}

// The cookie of one Set-Cookie value (RFC 6265, 5.2 and 5.3), or nothing when
// it is none, or not one the place may set. too_large: it was refused for its
// size alone.
std::optional<CookieJar::Cookie> parse_cookie(std::string_view line, const RequestPlace& place,
                                              CookieJar::Clock::time_point now, bool& too_large) {
  const std::size_t pair_end = line.find(';');
  const std::string_view pair = line.substr(0, pair_end);
  // Only the first '=' separates, so "a=b=c" is the name "a" with the value "b=c".
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  CookieJar::Cookie cookie;
  cookie.name = trim(pair.substr(0, equals));
  cookie.value = trim(pair.substr(equals + 1));
  if (cookie.name.empty() || has_control(cookie.name) || has_control(cookie.value)) {
    return std::nullopt;
  }
  if (cookie.name.size() + cookie.value.size() > CookieJar::kMaxCookieBytes) {
    too_large = true;
    return std::nullopt;
  }

  std::optional<CookieJar::Clock::time_point> expires;
  std::optional<long long> max_age;
  std::optional<std::string> domain;
  std::optional<std::string> path;
  std::string_view attributes = pair_end == std::string_view::npos ? "" : line.substr(pair_end + 1);
  while (!attributes.empty()) {
    const std::size_t end = attributes.find(';');
    const std::string_view attribute = attributes.substr(0, end);
    attributes = end == std::string_view::npos ? "" : attributes.substr(end + 1);
    const std::size_t attribute_equals = attribute.find('=');
    const std::string name = lower(trim(attribute.substr(0, attribute_equals)));
    const std::string_view value = attribute_equals == std::string_view::npos
                                       ? std::string_view()
                                       : trim(attribute.substr(attribute_equals + 1));
    // The attribute is skipped as if absent, so an earlier one of the same name stands. The rest
    // of the line was already advanced above, so the loop still moves on.
    if (value.size() > kMaxAttributeBytes) {
      continue;
    }
    if (name == "expires") {
      if (const auto date = parse_http_date(value)) {
        expires = date;
      }
    } else if (name == "max-age") {
      if (const auto seconds = max_age_of(value)) {
        max_age = seconds;
      }
    } else if (name == "domain") {
      if (!value.empty()) {
        const std::string_view bare = value.front() == '.' ? value.substr(1) : value;
        domain = lower(bare);
      }
    } else if (name == "path") {
      // Unlike the other attributes, an unusable path overrides an earlier usable one: the empty
      // string selects the default path below.
      path = !value.empty() && value.front() == '/' ? std::string(value) : std::string();
    } else if (name == "secure") {
      cookie.secure = true;
    }
  }

  const std::chrono::seconds longest = CookieJar::kLongestLife;
  // Max-Age wins over Expires whichever came first. Zero or less becomes the earliest possible
  // time, which take() reads as a deletion. The cap is applied before adding to now, so a huge
  // Max-Age cannot push the sum out of range.
  if (max_age) {
    cookie.persistent = true;
    cookie.expires =
        *max_age <= 0 ? CookieJar::Clock::time_point::min()
                      : now + std::chrono::seconds(std::min<long long>(*max_age, longest.count()));
  } else if (expires) {
    cookie.persistent = true;
    cookie.expires = std::min(*expires, now + longest);
  }

  if (domain && !domain->empty()) {
    // A name of one label (a top-level domain) may stand only for itself.
    const bool one_label = domain->find('.') == std::string::npos;
    // A foreign domain refuses the whole cookie instead of falling back to the host. From
    // "shop.example", "Domain=example" is refused, while "localhost" may name itself.
    if (!domain_matches(place.host, *domain) || (one_label && *domain != place.host)) {
      return std::nullopt;
    }
    cookie.domain = *domain;
    cookie.host_only = false;
  } else {
    cookie.domain = place.host;
  }
  if (cookie.secure && !place.secure) {
    return std::nullopt;  // only a secure address may set a secure cookie
  }
  cookie.path = path && !path->empty() ? *path : default_path(place.path);
  return cookie;
}

// A cookie is gone at the very moment it expires. One without a lifetime is never expired here.
bool expired(const CookieJar::Cookie& cookie, CookieJar::Clock::time_point now) {
  return cookie.persistent && cookie.expires <= now;
}

// The secure flag and host_only are not part of the identity, so a cookie differing only in these
// replaces the old one.
bool same_cookie(const CookieJar::Cookie& a, const CookieJar::Cookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

}  // namespace

void CookieJar::take(std::string_view url, const std::vector<std::string>& set_cookies,
                     Clock::time_point now) {
  const std::optional<RequestPlace> place = place_of(url);
  if (!place) {
    return;
  }
  // Held for the whole batch, so another thread sees all cookies of a response or none. Later
  // lines win over earlier ones.
  std::lock_guard lock(mutex_);
  for (const std::string& line : set_cookies) {
    bool too_large = false;
    std::optional<Cookie> cookie = parse_cookie(line, *place, now, too_large);
    bounded_ = bounded_ || too_large;
    if (!cookie) {
      continue;
    }
    const auto old = std::find_if(cookies_.begin(), cookies_.end(),
                                  [&](const Cookie& kept) { return same_cookie(kept, *cookie); });
    if (expired(*cookie, now)) {
      if (old != cookies_.end()) {
        cookies_.erase(old);  // the site deletes it
      }
      continue;
    }
    if (old != cookies_.end()) {
      // Keeping the number and the slot leaves the cookie's place in the sending order, and in the
      // order of removal, unchanged by an update.
      cookie->created = old->created;
      *old = std::move(*cookie);
      continue;
    }
    cookie->created = next_++;
    cookies_.push_back(std::move(*cookie));
    // Expired cookies make room first, without counting as a loss. Only if that is not enough does
    // a live one go: new cookies are appended and updates stay in place, so the front holds the
    // oldest.
    if (cookies_.size() > kMaxCookies) {
      drop_expired(now);
    }
    if (cookies_.size() > kMaxCookies) {
      cookies_.erase(cookies_.begin(),
                     cookies_.begin() + static_cast<std::ptrdiff_t>(cookies_.size() - kMaxCookies));
      bounded_ = true;
    }
  }
}

std::string CookieJar::cookie_header(std::string_view url, Clock::time_point now) const {
  const std::optional<RequestPlace> place = place_of(url);
  if (!place) {
    return {};
  }
  std::vector<const Cookie*> chosen;
  // chosen points into cookies_, so the lock must last until the header text is built.
  std::lock_guard lock(mutex_);
  for (const Cookie& cookie : cookies_) {
    const bool host_fits = cookie.host_only ? place->host == cookie.domain
                                            : domain_matches(place->host, cookie.domain);
    if (host_fits && path_matches(place->path, cookie.path) && (!cookie.secure || place->secure) &&
        !expired(cookie, now)) {
      chosen.push_back(&cookie);
    }
  }
  // Longer paths go first, so a cookie for "/a/b" precedes one for "/" of the same name; equal
  // lengths go by age.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie* a, const Cookie* b) {
    return a->path.size() != b->path.size() ? a->path.size() > b->path.size()
                                            : a->created < b->created;
  });
  std::string header;
  for (const Cookie* cookie : chosen) {
    if (!header.empty()) {
      header += "; ";
    }
    header += cookie->name + "=" + cookie->value;
  }
  return header;
}

// True also when only expired cookies are left; they are not removed here.
bool CookieJar::empty(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  return std::all_of(cookies_.begin(), cookies_.end(),
                     [now](const Cookie& cookie) { return expired(cookie, now); });
}

std::vector<CookieJar::Cookie> CookieJar::cookies(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  std::vector<Cookie> alive;
  std::copy_if(cookies_.begin(), cookies_.end(), std::back_inserter(alive),
               [now](const Cookie& cookie) { return !expired(cookie, now); });
  return alive;
}

// Asking consumes the notice: it is true once after a cookie was lost to a size or count limit,
// and later losses are not reported again.
bool CookieJar::take_bound_notice() {
  std::lock_guard lock(mutex_);
  if (!bounded_ || bound_said_) {
    return false;
  }
  bound_said_ = true;
  return true;
}

// Takes no lock itself: the caller must already hold mutex_, as take() does.
void CookieJar::drop_expired(Clock::time_point now) {
  std::erase_if(cookies_, [now](const Cookie& cookie) { return expired(cookie, now); });
}

}  // namespace sms
