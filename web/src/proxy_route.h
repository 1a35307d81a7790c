#pragma once

// How a request reaches its server: directly, or through which kind of
// proxy. libcurl decides, and before 8.7 (CURLINFO_USED_PROXY) does not tell;
// these functions follow its rules so that a failure can be told as the
// proxy's rather than the site's.

#include <string>
#include <string_view>

namespace sms::detail {

enum class ProxyRoute {
  direct,
  // An HTTP proxy takes the request itself (an http address through an
  // http:// or https:// proxy): what it answers comes back as the response.
  forwarding,
  // The proxy only carries the bytes: a CONNECT tunnel (an https address
  // through an HTTP proxy) or a SOCKS proxy. The proxy's refusal is not a
  // response; every response is the server's.
  tunnel,
};

// The route of a request for url (as sent: the last address of a redirected
// exchange). The given proxy goes for every address; without one, and when
// asked to, the environment's as libcurl reads it: <scheme>_proxy (http_proxy
// only in lower case), else all_proxy or ALL_PROXY, unless no_proxy or
// NO_PROXY names the host. An empty variable counts as unset.
ProxyRoute proxy_route(std::string_view url, std::string_view proxy_address,
                       bool proxy_from_environment);

// Whether a no_proxy list exempts host (a name, or an IPv4 address in dotted
// form): "*" exempts every host; otherwise the list holds names and
// addresses separated by commas or blanks. A name matches itself and every
// name under it ("example.com" and ".example.com" match "www.example.com"),
// letter case aside and trailing dots ignored; an IPv4 address matches
// itself, or, written "address/bits", every address of that network.
bool no_proxy_exempts(std::string_view host, std::string_view no_proxy);

}  // namespace sms::detail
