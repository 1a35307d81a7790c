#pragma once

// The two kinds of address the settings file and the site definitions hold,
// checked and put in one usual form. Every problem is said in English (for
// the command line) and in Chinese (for the window's log) and never repeats
// the address itself, which may hold a password.

#include <optional>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms {

struct SettingProblem {
  std::string english;  // one line, no final full stop
  Text chinese;         // the same, code page 936, no final full stop
};

struct CheckedUrl {
  std::string url;                        // the usual form; "" when refused
  std::optional<SettingProblem> problem;  // set when refused

  bool ok() const { return !problem; }
};

// A site's base URL: http:// or https://, a host (a name, an IPv4 address or
// an [IPv6] address), an optional port from 1 to 65535 and an optional path
// prefix; no user name or password, query or fragment, nothing but printable
// ASCII. The scheme is put in lower case, the port without leading zeros, and
// trailing "/" are removed, so "HTTPS://example.org/" gives
// "https://example.org". The requests append "/", "/info/86..." and so on to
// it, so with a prefix ("https://example.org/mirror") every request stays
// under it.
CheckedUrl check_base_url(std::string_view text);

// A proxy: http://, https://, socks4://, socks4a://, socks5:// or socks5h://,
// a host and a port, then at most one "/". A user name or password is
// refused: they belong in the proxy environment variable, not in a file that
// keeps them in the clear. The result is "scheme://host:port".
CheckedUrl check_proxy_url(std::string_view text);

}  // namespace sms
