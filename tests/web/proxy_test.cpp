// Proxy use and its Basic credentials, with a recording server playing the
// proxy.

#include <gtest/gtest.h>

#include <algorithm>

#include "case_name.h"
#include "outcome.h"
#include "recording_server.h"
#include "text/codepage.h"
#include "web/headers.h"
#include "web/http_request.h"

namespace sms {
namespace {

using namespace sms::literals;
using test::fetch;
using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;

// Position of the first header line starting with prefix, or -1.
int line_index(const RecordedRequest& request, const std::string& prefix) {
  const std::vector<std::string> lines = request.header_lines();
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(prefix, 0) == 0;
  });
  return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

std::string proxy_address(const RecordingServer& proxy) {
  return "127.0.0.1:" + std::to_string(proxy.port());
}

TEST(Proxy, CarriesTheRequestWithCredentialsFirstThenCookieThenTheLines) {
  RecordingServer proxy;
  Text cookies = "a=1";
  const auto outcome = fetch("http://site.test/page?q=1", {.send_cookies = &cookies,
                                                           .proxy_address = proxy_address(proxy),
                                                           .proxy_user = "user",
                                                           .proxy_password = "pass"});
  EXPECT_EQ(outcome.status, 200);
  const RecordedRequest request = proxy.last_request();
  EXPECT_EQ(request.request_line(), "GET http://site.test/page?q=1 HTTP/1.1");
  EXPECT_EQ(request.header("Proxy-Authorization"), proxy_authorization_value("user", "pass"));
  EXPECT_EQ(request.header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
  const int credentials = line_index(request, "Proxy-Authorization:");
  const int cookie = line_index(request, "Cookie:");
  const int accept = line_index(request, "Accept:");
  EXPECT_EQ(line_index(request, "Host:"), 0);
  EXPECT_LT(credentials, cookie);
  EXPECT_LT(cookie, accept);
}

struct CredentialsCase {
  const char* name;
  bool through_proxy;
  Text user;
  Text password;
  int kind;
  std::optional<std::string> expected;
};

class ProxyCredentials : public ::testing::TestWithParam<CredentialsCase> {};

TEST_P(ProxyCredentials, GoOnlyWithProxyUserAndBasicKind) {
  const CredentialsCase& c = GetParam();
  RecordingServer proxy;
  RecordingServer site;
  const auto outcome =
      fetch(site.url(), {.proxy_address = c.through_proxy ? proxy_address(proxy) : "",
                         .proxy_user = c.user,
                         .proxy_password = c.password,
                         .proxy_auth_kind = c.kind});
  EXPECT_EQ(outcome.status, 200);
  const RecordingServer& reached = c.through_proxy ? proxy : site;
  ASSERT_EQ(reached.requests().size(), 1U);
  EXPECT_EQ(reached.last_request().header("Proxy-Authorization"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyCredentials,
    ::testing::Values(
        CredentialsCase{"NoProxyNoCredentials", false, "user", "pass", 1, std::nullopt},
        CredentialsCase{"NoUserNoCredentials", true, "", "pass", 1, std::nullopt},
        CredentialsCase{"OtherKindNoCredentials", true, "user", "pass", 2, std::nullopt},
        CredentialsCase{"EmptyPasswordKeepsTheColon", true, "user", "", 1, "Basic dXNlcjo="},
        CredentialsCase{"CodePageBytesEncoded", true, "用户"_gbk, "p", 1, "Basic 08O7pzpw"}),
    test::CaseName());

TEST(Proxy, HttpsGoesThroughConnectWhichCarriesOnlyTheCredentials) {
  RecordingServer proxy(
      [](const RecordedRequest&) { return test::http_reply(407, "", {"Connection: close"}); });
  Text cookies = "secret=1";
  const auto outcome = fetch("https://site.test/page", {.send_cookies = &cookies,
                                                        .proxy_address = proxy_address(proxy),
                                                        .proxy_user = "user",
                                                        .proxy_password = "pass"});
  EXPECT_EQ(outcome.status, 0) << "the tunnel was refused";
  EXPECT_NE(outcome.failure, HttpFailure::none);
  const RecordedRequest connect = proxy.last_request();
  EXPECT_EQ(connect.request_line(), "CONNECT site.test:443 HTTP/1.1");
  EXPECT_EQ(connect.header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
  for (const char* own : {"Cookie", "Accept", "Referer", "User-Agent", "Accept-Language"}) {
    EXPECT_FALSE(connect.header(own).has_value()) << own << " must not reach the proxy";
  }
}

}  // namespace
}  // namespace sms
