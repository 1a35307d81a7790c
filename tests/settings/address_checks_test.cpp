// The addresses a settings file or a site definition may give: what is
// taken and in which form, what is refused and why.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/address_checks.h"

namespace sms::test {
namespace {

struct Accepted {
  std::string written;
  std::string url;
};

struct Refused {
  std::string written;
  std::string problem;  // part of the English message
};

void expect_accepted(const CheckedUrl& checked, const Accepted& c) {
  EXPECT_TRUE(checked.ok()) << c.written << ": "
                            << checked.problem.value_or(SettingProblem{}).english;
  EXPECT_EQ(checked.url, c.url) << c.written;
}

void expect_refused(const CheckedUrl& checked, const Refused& c) {
  ASSERT_FALSE(checked.ok()) << c.written << " was taken as " << checked.url;
  EXPECT_TRUE(checked.url.empty()) << c.written;
  EXPECT_NE(checked.problem->english.find(c.problem), std::string::npos)
      << c.written << ": " << checked.problem->english;
  EXPECT_FALSE(checked.problem->chinese.empty()) << c.written;
}

TEST(BaseUrl, AcceptedInTheirUsualForm) {
  const std::vector<Accepted> cases{
      {"http://127.0.0.1:18081", "http://127.0.0.1:18081"},
      {"https://example.org/", "https://example.org"},
      {"https://example.org///", "https://example.org"},
      {"HTTPS://Example.org", "https://Example.org"},
      {"http://example.org:080", "http://example.org:80"},
      {"http://example.org:65535", "http://example.org:65535"},
      {"https://example.org/mirror/", "https://example.org/mirror"},
      {"https://example.org/a%20b/-._~!$&'()*+,;=:@",
       "https://example.org/a%20b/-._~!$&'()*+,;=:@"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"http://[2001:db8::1]", "http://[2001:db8::1]"},
      {"http://example.org.:8080", "http://example.org.:8080"},
      {"http://my_host-1.example", "http://my_host-1.example"},
      {"http://xn--fiqs8s.xn--fiqz9s", "http://xn--fiqs8s.xn--fiqz9s"},
  };
  for (const Accepted& c : cases) {
    expect_accepted(check_base_url(c.written), c);
  }
}

TEST(BaseUrl, RefusedWithTheReason) {
  const std::vector<Refused> cases{
      {"", "must start with http:// or https://"},
      {"example.org", "must start with http:// or https://"},
      {"ftp://example.org", "must start with http:// or https://"},
      {"http:/example.org", "must start with http:// or https://"},
      {"socks5://example.org:1080", "must start with http:// or https://"},
      {"http://", "no host"},
      {"http://:8080", "no host"},
      {"http:///path", "no host"},
      {"http://user:secret@example.org", "user name or password"},
      {"http://example.org@other.example", "user name or password"},
      {"http://example.org?x=1", "query"},
      {"http://example.org/a?x#y", "query"},
      {"http://example.org/#top", "fragment"},
      {"http://example.org:0", "port must be a number from 1 to 65535"},
      {"http://example.org:65536", "port must be a number from 1 to 65535"},
      {"http://example.org:80x", "port must be a number from 1 to 65535"},
      {"http://example.org:", "port must be a number from 1 to 65535"},
      {"http://example.org:-1", "port must be a number from 1 to 65535"},
      {"http://exa mple.org", "spaces"},
      {"http://example.org/a\tb", "spaces"},
      {"http://例子.中国", "only ASCII"},
      {"http://example.org/\x01", "only ASCII"},
      {"http://a..b", "host must be"},
      {"http://.example.org", "host must be"},
      {"http://exa%6Dple.org", "host must be"},
      {"http://1.2.3", "host must be"},
      {"http://999.1.1.1", "host must be"},
      {"http://[::1", "IPv6 address"},
      {"http://[zz::1]", "IPv6 address"},
      {"http://[::1]x", "only ':' and a port"},
      {"http://example.org/a\"b", "path may hold only"},
      {"http://example.org/50%", "path may hold only"},
      {"http://example.org/%4", "path may hold only"},
      {"http://example.org/a\\b", "path may hold only"},
  };
  for (const Refused& c : cases) {
    expect_refused(check_base_url(c.written), c);
  }
}

TEST(ProxyUrl, AcceptedAsSchemeHostAndPort) {
  const std::vector<Accepted> cases{
      {"http://127.0.0.1:3128", "http://127.0.0.1:3128"},
      {"HTTP://proxy.example:3128/", "http://proxy.example:3128"},
      {"https://proxy.example:443", "https://proxy.example:443"},
      {"socks4://proxy.example:1080", "socks4://proxy.example:1080"},
      {"socks4a://proxy.example:1080", "socks4a://proxy.example:1080"},
      {"socks5://proxy.example:1080", "socks5://proxy.example:1080"},
      {"socks5h://[::1]:1080", "socks5h://[::1]:1080"},
  };
  for (const Accepted& c : cases) {
    expect_accepted(check_proxy_url(c.written), c);
  }
}

TEST(ProxyUrl, RefusedWithTheReason) {
  const std::vector<Refused> cases{
      {"127.0.0.1:3128", "must start with http://, https://, socks4://"},
      {"ftp://proxy.example:21", "must start with http://, https://, socks4://"},
      {"socks://proxy.example:1080", "must start with http://, https://, socks4://"},
      {"http://proxy.example", "needs a port"},
      {"http://proxy.example:0", "port must be a number from 1 to 65535"},
      {"http://proxy.example:3128/path", "nothing but '/'"},
      {"http://proxy.example:3128//", "nothing but '/'"},
      {"http://proxy.example:3128?x", "query"},
      {"http://proxy.example:3128#x", "fragment"},
      {"http://", "no host"},
  };
  for (const Refused& c : cases) {
    expect_refused(check_proxy_url(c.written), c);
  }
}

TEST(ProxyUrl, CredentialsAreRefusedWithoutRepeatingThem) {
  // Whatever else is wrong with the address, the hint is where the
  // credentials belong instead, and the password appears in no message.
  for (const std::string written :
       {"http://alice:s3cret@proxy.example:3128", "http://alice@proxy.example:3128",
        "socks5h://alice:s3cret@[::1]:1080", "http://alice:s3/cr#et@proxy.example:3128",
        "alice:s3cret@proxy.example:3128", "http://alice:s3 cret@proxy.example"}) {
    const CheckedUrl checked = check_proxy_url(written);
    ASSERT_FALSE(checked.ok()) << written;
    EXPECT_NE(checked.problem->english.find("user name or password"), std::string::npos) << written;
    EXPECT_NE(checked.problem->english.find("https_proxy"), std::string::npos) << written;
    EXPECT_EQ(checked.problem->english.find("s3"), std::string::npos) << written;
    EXPECT_EQ(checked.problem->chinese.find("s3"), std::string::npos) << written;
    EXPECT_EQ(checked.problem->english.find("alice"), std::string::npos) << written;
  }
}

}  // namespace
}  // namespace sms::test
