/*
 * Turns the text of a site address or a proxy address into one usual form, or into a refusal
 * worded in two languages. Both public checks run the same chain: the bytes are checked, split_url
 * cuts the text into scheme, authority and path, parse_authority validates host and port, and join
 * puts the accepted pieces together again. The first refusal ends the check, so the order of the
 * steps also decides which message the user sees. No state is kept between calls, but the split
 * pieces are partly views into the caller's text.
 */
#include "settings/address_checks.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>

#include "ascii_case.h"
#include "text/codepage.h"

namespace sms {

using namespace sms::literals;

namespace {

// The address is split the way a URL is: scheme "://" authority, then the
// path, query and fragment. Only what a base URL or a proxy may hold is
// accepted, so the split needs none of the rarer forms.
struct Authority {
  std::string host;  // as written; an IPv6 address keeps its brackets
  std::string port;  // digits without leading zeros; "" when none is given
};

constexpr std::size_t kNone = std::string_view::npos;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Leaves url empty and sets the problem, which makes ok() false. The helpers for splitting,
// authority, port and path return a bare SettingProblem instead, and the public checks wrap it.
CheckedUrl refused(std::string english, Text chinese) {
  return CheckedUrl{{}, SettingProblem{std::move(english), std::move(chinese)}};
}

// Spaces, control characters and bytes outside ASCII: said before anything
// else, since they would make every later message misleading.
std::optional<CheckedUrl> check_characters(std::string_view text) {
  // A whole pass for blanks comes first, so a text with both a blank and a non-ASCII byte is told
  // of the blank, whichever stands first. An empty text passes both loops; split_url then refuses
  // it for want of "://".
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      return refused("the address must not hold spaces", "地址中不能有空格"_gbk);
    }
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E) {
      return refused(
          "the address may hold only ASCII characters: write a host name in its xn-- form and "
          "any other character as %XX",
          "地址只能由 ASCII 字符组成：非 ASCII 的主机名请写成 xn-- 形式，其他字符请写成 %XX"_gbk);
    }
  }
  return std::nullopt;
}

// Checks a host label by label, a label being what stands between dots. One final dot is ignored
// for the check only: parse_authority keeps the host as written, dot included.
bool is_valid_name(std::string_view host) {
  if (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);  // a fully qualified name's final dot
  }
  if (host.empty()) {
    return false;
  }
  std::size_t label_start = 0;
  // Runs one step past the end so that the last label is closed by the same branch as the others.
  // For "a..b" the second dot finds i == label_start == 2, an empty label.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      if (i == label_start) {
        return false;  // an empty label: "..", or a leading "."
      }
      label_start = i + 1;
    } else if (!is_letter(host[i]) && !is_digit(host[i]) && host[i] != '-' && host[i] != '_') {
      return false;
    }
  }
  return true;
}

bool looks_like_ipv4(std::string_view host) {
  return !host.empty() &&
         std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '.'; });
}

bool is_address(int family, std::string_view text) {
  std::array<unsigned char, 16> buffer{};
  // inet_pton needs a zero-terminated string, hence the copy of the view. The 16 bytes hold the
  // larger of the two results, an IPv6 address; only the return value matters here.
  return inet_pton(family, std::string(text).c_str(), buffer.data()) == 1;
}

std::optional<SettingProblem> parse_port(std::string_view digits, std::string& port) {
  int value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // from_chars stops at the first character it can't use, so "80a" is caught by stop != end, and a
  // number too large for int by error. An empty text, as left by "host:", is refused too. port is
  // written only on success: "0080" becomes 80 and is stored as "80".
  if (digits.empty() || error != std::errc() || stop != end || value < 1 || value > 65535) {
    return SettingProblem{"the port must be a number from 1 to 65535",
                          "端口必须是 1 到 65535 之间的数字"_gbk};
  }
  port = std::to_string(value);
  return std::nullopt;
}

std::optional<SettingProblem> parse_authority(std::string_view text, Authority& authority) {
  if (text.empty()) {
    return SettingProblem{"the address has no host", "地址中没有主机名"_gbk};
  }
  std::string_view port;
  bool has_port = false;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    // For "[::1]:80" close is 4, so the three characters "::1" are tested, while the host stored
    // below is "[::1]" with its brackets, which keep its colons apart from the port's.
    if (close == kNone || !is_address(AF_INET6, text.substr(1, close - 1))) {
      return SettingProblem{"the IPv6 address in [ ] is not valid", "方括号中的 IPv6 地址无效"_gbk};
    }
    authority.host = std::string(text.substr(0, close + 1));
    const std::string_view after = text.substr(close + 1);
    if (!after.empty() && after.front() != ':') {
      return SettingProblem{"only ':' and a port may follow the IPv6 address in [ ]",
                            "方括号中的 IPv6 地址之后只能是“:”和端口"_gbk};
    }
    has_port = !after.empty();
    port = has_port ? after.substr(1) : std::string_view{};
  } else {
    // Without brackets the first colon ends the host. With no colon, substr takes the whole text
    // and no port is parsed.
    const std::size_t colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (host.empty()) {
      return SettingProblem{"the address has no host", "地址中没有主机名"_gbk};
    }
    if (looks_like_ipv4(host) ? !is_address(AF_INET, host) : !is_valid_name(host)) {
      return SettingProblem{
          "the host must be a name of letters, digits, '-', '_' and '.', an IPv4 address or an "
          "IPv6 address in [ ]",
          "主机名只能由字母、数字、“-”、“_”和“.”组成，或是 IPv4 地址、方括号中的 IPv6 地址"_gbk};
    }
    authority.host = std::string(host);
    has_port = colon != kNone;
    port = has_port ? text.substr(colon + 1) : std::string_view{};
  }
  if (has_port) {
    return parse_port(port, authority.port);
  }
  return std::nullopt;
}

bool is_path_character(char c) {
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/";
  return is_letter(c) || is_digit(c) || kAllowed.find(c) != kNone;
}

std::optional<SettingProblem> check_path(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    // An escape counts only with both hex digits present, and the loop then steps over them. "%"
    // is not among the allowed characters, so "%4" at the end or "%zz" falls through to the
    // refusal.
    if (path[i] == '%' && i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2])) {
      i += 2;
    } else if (!is_path_character(path[i])) {
      return SettingProblem{
          "the path may hold only letters, digits, -._~!$&'()*+,;=:@/ and %XX escapes",
          "路径中只能有字母、数字、-._~!$&'()*+,;=:@/ 和 %XX 转义"_gbk};
    }
  }
  return std::nullopt;
}

// authority and path are views into the text given to split_url, so that text must outlive this
// object; scheme is a copy because its case is changed.
struct SplitUrl {
  std::string scheme;  // lower case
  std::string_view authority;
  std::string_view path;  // "" or from the first "/"
};

// Splits off the scheme, the authority and the path; refuses a scheme not
// in the list, a query and a fragment, which neither kind of address may hold.
std::optional<SettingProblem> split_url(std::string_view text,
                                        std::initializer_list<std::string_view> schemes,
                                        const SettingProblem& bad_scheme, SplitUrl& split) {
  const std::size_t separator = text.find("://");
  split.scheme = ascii_lower_case(text.substr(0, separator));
  // Without "://" the line above has lowered the whole text, which does no harm because this test
  // refuses it before the scheme is used.
  if (separator == kNone ||
      std::find(schemes.begin(), schemes.end(), split.scheme) == schemes.end()) {
    return bad_scheme;
  }
  const std::string_view rest = text.substr(separator + 3);
  const std::size_t authority_end = rest.find_first_of("/?#");
  split.authority = rest.substr(0, authority_end);
  const std::string_view tail =
      authority_end == kNone ? std::string_view{} : rest.substr(authority_end);
  const std::size_t query = tail.find('?');
  const std::size_t fragment = tail.find('#');
  // Whichever mark comes first names the problem: in "?a#b" it is a query, but in "#a?b" the "?"
  // is part of the fragment.
  if (query != kNone && (fragment == kNone || query < fragment)) {
    return SettingProblem{"the address must not hold a query ('?...')",
                          "地址中不能有查询部分（“?…”）"_gbk};
  }
  if (fragment != kNone) {
    return SettingProblem{"the address must not hold a fragment ('#...')",
                          "地址中不能有片段（“#…”）"_gbk};
  }
  split.path = tail;
  return std::nullopt;
}

std::string join(const SplitUrl& split, const Authority& authority, std::string_view path) {
  std::string url = split.scheme + "://" + authority.host;
  if (!authority.port.empty()) {
    url += ':' + authority.port;
  }
  url += path;
  return url;
}

// Removes every slash at the end, so "/mirror//" gives "/mirror" and "/" gives "". Slashes
// elsewhere in the path stay.
std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace

CheckedUrl check_base_url(std::string_view text) {
  if (auto characters = check_characters(text)) {
    return *characters;
  }
  SplitUrl split;
  if (auto bad = split_url(text, {"http", "https"},
                           {"the address must start with http:// or https://",
                            "地址必须以 http:// 或 https:// 开头"_gbk},
                           split)) {
    return CheckedUrl{{}, std::move(bad)};
  }
  // Must come before parse_authority, which would take "user:secret@host" for a host "user" with a
  // bad port. Only the authority is searched, as "@" is allowed in a path.
  if (split.authority.find('@') != kNone) {
    return refused("the address must not hold a user name or password",
                   "地址中不能有用户名或密码"_gbk);
  }
  Authority authority;
  if (auto bad = parse_authority(split.authority, authority)) {
    return CheckedUrl{{}, std::move(bad)};
  }
  if (auto bad = check_path(split.path)) {
    return CheckedUrl{{}, std::move(bad)};
  }
  return CheckedUrl{join(split, authority, without_trailing_slashes(split.path)), std::nullopt};
}

CheckedUrl check_proxy_url(std::string_view text) {
  // A proxy address has no place for "@" but before its host. Said first,
  // whatever else is wrong (a password may hold "/" or "#"), so that a
  // password never stays in the file for want of the right hint.
  if (text.find('@') != kNone) {
    return refused(
        "the proxy must not hold a user name or password, which this file would keep in the "
        "clear: leave the proxy out of the file and set it, with user name and password, in the "
        "https_proxy (or http_proxy, all_proxy) environment variable instead",
        "代理地址中不能有用户名或密码，设置文件会以明文保存它们：请从设置文件中删去代理，"
        "改在环境变量 https_proxy（或 http_proxy、all_proxy）中连同用户名和密码一起设置"_gbk);
  }
  if (auto characters = check_characters(text)) {
    return *characters;
  }
  SplitUrl split;
  if (auto bad = split_url(
          text, {"http", "https", "socks4", "socks4a", "socks5", "socks5h"},
          {"the proxy must start with http://, https://, socks4://, socks4a://, socks5:// or "
           "socks5h://",
           "代理地址必须以 http://、https://、socks4://、socks4a://、socks5:// 或 socks5h:// 开头"_gbk},
          split)) {
    return CheckedUrl{{}, std::move(bad)};
  }
  Authority authority;
  if (auto bad = parse_authority(split.authority, authority)) {
    return CheckedUrl{{}, std::move(bad)};
  }
  // parse_authority accepts a host without a port, which suits a base URL, so the proxy's stricter
  // rule is applied here.
  if (authority.port.empty()) {
    return refused("the proxy needs a port, e.g. http://127.0.0.1:3128",
                   "代理地址需要端口，例如 http://127.0.0.1:3128"_gbk);
  }
  if (split.path.size() > 1 || (split.path.size() == 1 && split.path != "/")) {
    return refused("nothing but '/' may follow the proxy's port",
                   "代理地址的端口之后除“/”外不能再有内容"_gbk);
  }
  // The path is left out on purpose: an accepted final "/" is dropped, so the address with and
  // without it gives the same result.
  return CheckedUrl{join(split, authority, {}), std::nullopt};
}

}  // namespace sms
