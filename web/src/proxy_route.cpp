/*
 * Works out whether a request goes direct, through a forwarding proxy or through a tunnel.
 * proxy_route splits the URL with libcurl's parser, takes the given proxy or else looks one up in
 * the environment, and classifies it by the proxy's scheme and then the URL's. no_proxy_exempts
 * can cancel an environment proxy; it compares an IPv4 host as a number and other hosts as names.
 * No state is kept, so the environment is read afresh on each lookup.
 */
#include "proxy_route.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "curl_runtime.h"

namespace sms::detail {
namespace {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // an IPv6 address without its brackets
};

std::optional<UrlParts> parts_of(std::string_view url) {
  if (!ensure_curl_initialised()) {
    return std::nullopt;
  }
  const CurlFunctions& functions = curl();
  // The cleanup function comes from the runtime table, so it is passed to the unique_ptr as its
  // deleter; every return below then frees the handle.
  const std::unique_ptr<CURLU, decltype(functions.url_cleanup)> handle(functions.url(),
                                                                       functions.url_cleanup);
  // With flags 0 the parser requires a scheme in the URL. A URL it refuses ends as nullopt, which
  // proxy_route reports as direct.
  if (!handle ||
      functions.url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto part = [&handle, &functions](CURLUPart which) -> std::optional<std::string> {
    char* value = nullptr;
    if (functions.url_get(handle.get(), which, &value, 0) != CURLUE_OK) {
      return std::nullopt;
    }
    // The string belongs to libcurl, so it is copied first and then released with libcurl's own
    // free.
    std::string text = value;
    functions.free(value);
    return text;
  };
  std::optional<std::string> scheme = part(CURLUPART_SCHEME);
  std::optional<std::string> host = part(CURLUPART_HOST);
  if (!scheme || !host) {
    return std::nullopt;
  }
  // "[::1]" has 5 characters, and substr(1, 3) leaves "::1".
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  return UrlParts{std::move(*scheme), std::move(*host)};
}

// A variable as libcurl reads it: set and not empty.
std::optional<std::string> variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::string(value);
}

std::string upper_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The proxy the environment names for the address, "" for none.
std::string environment_proxy(const UrlParts& parts) {
  // The lower-case variable wins; NO_PROXY is consulted only when no_proxy is unset or empty. The
  // two lists are not combined.
  std::optional<std::string> no_proxy = variable("no_proxy");
  if (!no_proxy) {
    no_proxy = variable("NO_PROXY");
  }
  if (no_proxy && no_proxy_exempts(parts.host, *no_proxy)) {
    return {};
  }
  // For an https URL the order is https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY, and the first
  // non-empty one is used.
  const std::string name = parts.scheme + "_proxy";
  std::optional<std::string> proxy = variable(name);
  // HTTP_PROXY is never read: in a CGI program a request's "Proxy:" header
  // arrives under that name.
  if (!proxy && name != "http_proxy") {
    proxy = variable(upper_case(name));
  }
  if (!proxy) {
    proxy = variable("all_proxy");
  }
  if (!proxy) {
    proxy = variable("ALL_PROXY");
  }
  return proxy.value_or("");
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The size test must come first, since std::equal reads as many characters from b as a has. The
  // casts to unsigned char keep negative values away from std::tolower.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::uint32_t> ipv4_address(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
    return std::nullopt;
  }
  return ntohl(address.s_addr);
}

// "10.0.0.0/8" and "10.1.2.3" against an address. Bits of 0 or 32, or none,
// ask for the address itself; more than 32 match nothing.
bool network_holds(std::uint32_t address, std::string_view token) {
  // Tokens longer than any address are never read as one.
  constexpr std::size_t kLongestToken = 127;
  if (token.size() > kLongestToken) {
    return false;
  }
  long bits = 0;
  const std::size_t slash = token.find('/');
  if (slash != std::string_view::npos) {
    bits = std::atol(std::string(token.substr(slash + 1)).c_str());
    token = token.substr(0, slash);
  }
  const std::optional<std::uint32_t> network = ipv4_address(std::string(token));
  if (!network || bits < 0 || bits > 32) {
    return false;
  }
  // Handled apart from the mask because 0 bits would shift a 32-bit value by 32, which is
  // undefined.
  if (bits == 0 || bits == 32) {
    return address == *network;
  }
  const std::uint32_t mask = 0xFFFFFFFFu << (32 - bits);
  return (address & mask) == (*network & mask);
}

bool name_matches(std::string_view name, std::string_view token) {
  // The caller must pass a non-empty token, because back() is read at once. The token "." is empty
  // after this step, hence the check before front().
  if (token.back() == '.') {
    token.remove_suffix(1);
  }
  if (!token.empty() && token.front() == '.') {
    token.remove_prefix(1);
  }
  if (token.size() == name.size()) {
    return equal_ignoring_case(token, name);
  }
  return token.size() < name.size() && name[name.size() - token.size() - 1] == '.' &&
         equal_ignoring_case(token, name.substr(name.size() - token.size()));
}

}  // namespace

bool no_proxy_exempts(std::string_view host, std::string_view no_proxy) {
  if (host.empty() || no_proxy.empty()) {
    return false;
  }
  // The star has this meaning only as the whole list; within a longer list it is compared like any
  // other token.
  if (no_proxy == "*") {
    return true;
  }
  const std::optional<std::uint32_t> address = ipv4_address(std::string(host));
  if (!address && host.back() == '.') {
    host.remove_suffix(1);
  }
  std::size_t i = 0;
  while (i < no_proxy.size()) {
    while (i < no_proxy.size() && (is_blank(no_proxy[i]) || no_proxy[i] == ',')) {
      ++i;
    }
    const std::size_t start = i;
    while (i < no_proxy.size() && !is_blank(no_proxy[i]) && no_proxy[i] != ',') {
      ++i;
    }
    const std::string_view token = no_proxy.substr(start, i - start);
    // Separators at the end of the list leave an empty token, which must not reach name_matches.
    if (!token.empty() && (address ? network_holds(*address, token) : name_matches(host, token))) {
      return true;
    }
  }
  return false;
}

ProxyRoute proxy_route(std::string_view url, std::string_view proxy_address,
                       bool proxy_from_environment) {
  const std::optional<UrlParts> parts = parts_of(url);
  if (!parts) {
    return ProxyRoute::direct;
  }
  std::string proxy(proxy_address);
  // A proxy passed by the caller skips this lookup, and so the no_proxy list as well.
  if (proxy.empty() && proxy_from_environment) {
    proxy = environment_proxy(*parts);
  }
  if (proxy.empty()) {
    return ProxyRoute::direct;
  }
  // A proxy without a scheme is an HTTP one.
  const std::size_t scheme_end = proxy.find("://");
  // The prefix covers socks4, socks5 and their variants in either letter case. It is tested before
  // the URL's scheme, since a SOCKS proxy tunnels http requests too.
  if (scheme_end != std::string::npos &&
      upper_case(proxy.substr(0, scheme_end)).starts_with("SOCKS")) {
    return ProxyRoute::tunnel;
  }
  return parts->scheme == "https" ? ProxyRoute::tunnel : ProxyRoute::forwarding;
}

}  // namespace sms::detail
