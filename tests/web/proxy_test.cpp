// Proxy use and its Basic credentials, with a recording server playing the
// proxy, and the failures that are the proxy's own: it wants credentials,
// cannot be reached, or has a name that does not resolve.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/case_name.h"
#include "support/environment_change.h"
#include "support/local_servers.h"
#include "support/loopback_sockets.h"
#include "support/outcome.h"
#include "support/recording_server.h"
#include "text/codepage.h"
#include "web/headers.h"
#include "web/http_request.h"

namespace sms {
namespace {

using namespace sms::literals;
using test::EnvironmentChange;
using test::fetch;
using test::Outcome;
using test::RecordedRequest;
using test::RecordingServer;
using test::RefusingPort;
using test::Reply;

// Position of the first header line starting with prefix, or -1.
int line_index(const RecordedRequest& request, const std::string& prefix) {
  // The lines are kept in a local so that both ends of the search and the subtraction below use
  // iterators of one vector.
  const std::vector<std::string> lines = request.header_lines();
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    // rfind with position 0 compares at the start of the line only, so a prefix found later in a
    // value does not count. The comparison is case-sensitive: "cookie:" would not find "Cookie:".
    return line.rfind(prefix, 0) == 0;
  });
  // The request line is not counted, so Host, the first header, has index 0.
  return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

std::string proxy_address(const RecordingServer& proxy) {
  return "127.0.0.1:" + std::to_string(proxy.port());
}

// For plain http the proxy gets the whole request, with the absolute URL in the request line,
// since that is how it learns which site is meant. The name site.test need not resolve: the client
// connects to the proxy alone, and the 200 is the recording server's own answer.
TEST(Proxy, CarriesTheRequestWithCredentialsFirstThenCookieThenTheLines) {
  RecordingServer proxy;
  // The option takes a pointer, so the text needs a variable that outlives the call.
  Text cookies = "a=1";
  const auto outcome = fetch("http://site.test/page?q=1", {.send_cookies = &cookies,
                                                           .proxy_address = proxy_address(proxy),
                                                           .proxy_user = "user",
                                                           .proxy_password = "pass"});
  EXPECT_EQ(outcome.status, 200);
  const RecordedRequest request = proxy.last_request();
  EXPECT_EQ(request.request_line(), "GET http://site.test/page?q=1 HTTP/1.1");
  // The value is checked twice. The first check ties the wire to proxy_authorization_value; the
  // second pins the literal, because a mistake inside that function would show on both sides of
  // the first and go unnoticed.
  EXPECT_EQ(request.header("Proxy-Authorization"), proxy_authorization_value("user", "pass"));
  EXPECT_EQ(request.header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
  const int credentials = line_index(request, "Proxy-Authorization:");
  const int cookie = line_index(request, "Cookie:");
  const int accept = line_index(request, "Accept:");
  EXPECT_EQ(line_index(request, "Host:"), 0);
  // A missing header has index -1, which would pass as "before". The value checks above rule that
  // out for the credentials, and a missing Cookie line fails here because no index is below -1.
  EXPECT_LT(credentials, cookie);
  EXPECT_LT(cookie, accept);
}

// One row: the proxy settings given to the call and the header that has to arrive. An expected
// value of nullopt means that the header is absent, which differs from a header with an empty
// value.
struct CredentialsCase {
  const char* name;
  bool through_proxy;
  Text user;
  Text password;
  // Goes into proxy_auth_kind. The rows show 1 producing a Basic header and 2 producing none.
  int kind;
  std::optional<std::string> expected;
};

class ProxyCredentials : public ::testing::TestWithParam<CredentialsCase> {};

// Both servers run in every row, and the request has to arrive at the one the row names. The row
// without a proxy still passes user and password, to show that a site never receives them.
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
  // ASSERT stops the test here, since the next line reads the last request and needs one to exist.
  // The count also shows that the call was not repeated.
  ASSERT_EQ(reached.requests().size(), 1U);
  EXPECT_EQ(reached.last_request().header("Proxy-Authorization"), c.expected);
}

// The first three rows each take away one condition: the proxy, the user, the Basic kind. Basic
// encodes user, colon and password, so an empty password still leaves "user:". In the last row the
// name goes in as its GBK bytes D3 C3 BB A7; with ":p" that makes six bytes, hence eight Base64
// characters without padding. As UTF-8 the name alone would take six bytes and the value would
// differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyCredentials,
    ::testing::Values(
        CredentialsCase{"NoProxyNoCredentials", false, "user", "pass", 1, std::nullopt},
        CredentialsCase{"NoUserNoCredentials", true, "", "pass", 1, std::nullopt},
        CredentialsCase{"OtherKindNoCredentials", true, "user", "pass", 2, std::nullopt},
        CredentialsCase{"EmptyPasswordKeepsTheColon", true, "user", "", 1, "Basic dXNlcjo="},
        CredentialsCase{"CodePageBytesEncoded", true, "用户"_gbk, "p", 1, "Basic 08O7pzpw"}),
    test::CaseName());

// An https request starts with a CONNECT to the proxy, and the site's own headers travel only
// inside the tunnel. Refusing the tunnel makes CONNECT the last request recorded and ends the
// exchange before any TLS handshake.
TEST(Proxy, HttpsGoesThroughConnectWhichCarriesOnlyTheCredentials) {
  RecordingServer proxy(
      [](const RecordedRequest&) { return test::http_reply(407, "", {"Connection: close"}); });
  Text cookies = "secret=1";
  const auto outcome = fetch("https://site.test/page", {.send_cookies = &cookies,
                                                        .proxy_address = proxy_address(proxy),
                                                        .proxy_user = "user",
                                                        .proxy_password = "pass"});
  // The 407 belongs to the proxy and is not passed off as the site's status; the failure kind
  // tells the caller what happened.
  EXPECT_EQ(outcome.status, 0) << "the tunnel was refused";
  EXPECT_EQ(outcome.failure, HttpFailure::proxy_auth);
  const RecordedRequest connect = proxy.last_request();
  // The URL names no port, so the default port of https is filled in.
  EXPECT_EQ(connect.request_line(), "CONNECT site.test:443 HTTP/1.1");
  EXPECT_EQ(connect.header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
  // Cookie is given by this call, and the others are headers a request may carry for the site. In
  // CONNECT they would cross to the proxy in the clear.
  for (const char* own : {"Cookie", "Accept", "Referer", "User-Agent", "Accept-Language"}) {
    EXPECT_FALSE(connect.header(own).has_value()) << own << " must not reach the proxy";
  }
}

// What a proxy that wants credentials answers, to any request.
Reply credentials_wanted(const RecordedRequest&) {
  // The body text matters in two ways: it must not appear when a proxy sent it, and must arrive
  // whole when the site itself did.
  return test::http_reply(407, "credentials, please",
                          {"Proxy-Authenticate: Basic realm=\"proxy\"", "Connection: close"});
}

// A failed send is recognised by status 0 together with empty headers and body. All of them are
// checked so that no part of a proxy's 407 answer passes for the site's response.
void expect_failed_send(const Outcome& outcome, HttpFailure failure) {
  EXPECT_EQ(outcome.failure, failure);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.headers, "");
  EXPECT_TRUE(outcome.body.empty());
}

enum class ProxyKind { wants_credentials, dead, unknown_name };

// The scheme of url picks the stage at which the proxy fails: http hands it the request itself,
// https a CONNECT first.
struct ProxyFailureCase {
  const char* name;
  const char* url;
  ProxyKind proxy;
  // True sends the user with a wrong password, false sends no user at all; the proxy turns down
  // both.
  bool with_credentials;
  HttpFailure expected;
};

class ProxyFailures : public ::testing::TestWithParam<ProxyFailureCase> {};

// The site is never asked, so the answer is no response at all: the
// exchange ends as a failed send of the proxy's kind.
TEST_P(ProxyFailures, AreTheProxysOwnAndBringNoResponse) {
  const ProxyFailureCase& c = GetParam();
  // Both helpers are declared outside the switch because the fetch comes after it: inside a case
  // they would be gone before the proxy is contacted.
  RecordingServer wanting_credentials(credentials_wanted);
  RefusingPort dead;
  std::string proxy;
  switch (c.proxy) {
    case ProxyKind::wants_credentials:
      proxy = proxy_address(wanting_credentials);
      break;
    case ProxyKind::dead:
      proxy = "http://127.0.0.1:" + std::to_string(dead.port());
      break;
    case ProxyKind::unknown_name:
      // ".invalid" never resolves (RFC 6761); the time-out is long enough for
      // a resolver that cannot reach its name servers to give up first.
      proxy = "http://no-such-proxy.invalid:3128";
      break;
  }
  // The outer budget of 90 seconds is longer than the request's own 60, so a slow lookup ends as a
  // reported failure before the budget runs out. The password is passed in every row; without a
  // user no credentials are sent.
  const Outcome outcome = fetch(c.url,
                                {.proxy_address = proxy,
                                 .timeout_seconds = 60,
                                 .proxy_user = c.with_credentials ? "user" : "",
                                 .proxy_password = "wrong"},
                                std::chrono::seconds(90));
  expect_failed_send(outcome, c.expected);
  if (c.proxy == ProxyKind::wants_credentials) {
    // One request only: a 407 does not lead to a second try, with or without credentials. The
    // other kinds have no server that could have recorded anything.
    ASSERT_EQ(wanting_credentials.requests().size(), 1U);
    EXPECT_EQ(wanting_credentials.last_request().header("Proxy-Authorization").has_value(),
              c.with_credentials);
  }
}

// The four rows with a 407 combine both schemes with missing and wrong credentials, and all give
// proxy_auth. The last three never reach a proxy: a refused connection and an unresolved name are
// kept apart as different failures.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFailures,
    ::testing::Values(
        ProxyFailureCase{"CredentialsWantedForTheRequest", "http://site.test/page",
                         ProxyKind::wants_credentials, false, HttpFailure::proxy_auth},
        ProxyFailureCase{"CredentialsRefusedForTheRequest", "http://site.test/page",
                         ProxyKind::wants_credentials, true, HttpFailure::proxy_auth},
        ProxyFailureCase{"CredentialsWantedForConnect", "https://site.test/page",
                         ProxyKind::wants_credentials, false, HttpFailure::proxy_auth},
        ProxyFailureCase{"CredentialsRefusedForConnect", "https://site.test/page",
                         ProxyKind::wants_credentials, true, HttpFailure::proxy_auth},
        ProxyFailureCase{"DeadProxyForHttp", "http://site.test/", ProxyKind::dead, false,
                         HttpFailure::proxy_connection},
        ProxyFailureCase{"DeadProxyForHttps", "https://site.test/", ProxyKind::dead, false,
                         HttpFailure::proxy_connection},
        ProxyFailureCase{"UnknownProxyName", "http://site.test/", ProxyKind::unknown_name, false,
                         HttpFailure::proxy_name_resolution}),
    test::CaseName());

// Without a proxy a 407 is what the server said: a response like any other.
TEST(Proxy, A407FromTheServerItselfIsItsResponse) {
  // The reply is the one the proxy gives in the failure cases; only the route differs, and so the
  // outcome does too.
  RecordingServer site(credentials_wanted);
  const Outcome outcome = fetch(site.url());
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.status, 407);
  EXPECT_EQ(outcome.body, test::bytes_of("credentials, please"));
}

// The proxy variables, read as libcurl reads them, decide whether a refused
// connection was the proxy's or the site's. The proxy is dead; each row runs
// against a live site (libcurl's choice shows: the site's page, or the dead
// proxy) and a dead one (the failure names whom it tried).
struct EnvironmentCase {
  const char* name;
  const char* host;  // of the site: 127.0.0.1 or localhost
  std::vector<std::pair<const char*, const char*>> variables;  // "PROXY" stands for the proxy
  bool through_proxy;
};

// Clears the proxy variables in both spellings before each row, so that the settings of the
// machine running the tests cannot decide a result.
class EnvironmentProxy : public ::testing::TestWithParam<EnvironmentCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      // Null rather than "", because an empty variable is a case of its own among the rows.
      environment_.set(name, nullptr);
    }
  }

  // A member, so that the test body sets its row's variables through the same object that cleared
  // them.
  EnvironmentChange environment_;
};

TEST_P(EnvironmentProxy, DecidesWhoseFailureARefusedConnectionIs) {
  const EnvironmentCase& c = GetParam();
  RefusingPort dead_proxy;
  const std::string proxy = "http://127.0.0.1:" + std::to_string(dead_proxy.port());
  for (const auto& [name, value] : c.variables) {
    // The row cannot hold the real address, as the port is known only at run time. The value is a
    // const char*, so it is made a string first; == on the pointers would compare addresses.
    environment_.set(name, std::string(value) == "PROXY" ? proxy.c_str() : value);
  }
  const auto at_host = [&c](int port) {
    return "http://" + std::string(c.host) + ":" + std::to_string(port) + "/";
  };

  RecordingServer live_site;
  const Outcome live = fetch(at_host(live_site.port()), {.proxy_from_environment = true});
  if (c.through_proxy) {
    EXPECT_EQ(live.failure, HttpFailure::proxy_connection);
    // The site was up and still saw nothing, so the failure can only come from the proxy.
    EXPECT_TRUE(live_site.requests().empty());
  } else {
    EXPECT_EQ(live.failure, HttpFailure::none);
    EXPECT_EQ(live.status, 200);
  }

  // Now the connection is refused whichever way it goes, and only the failure kind tells the two
  // routes apart.
  RefusingPort dead_site;
  const Outcome dead = fetch(at_host(dead_site.port()), {.proxy_from_environment = true});
  EXPECT_EQ(dead.failure,
            c.through_proxy ? HttpFailure::proxy_connection : HttpFailure::connection);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentProxy,
    ::testing::Values(
        EnvironmentCase{"NoVariables", "127.0.0.1", {}, false},
        EnvironmentCase{"HttpProxy", "127.0.0.1", {{"http_proxy", "PROXY"}}, true},
        // Never read: in a CGI program a request's "Proxy:" header arrives
        // under that name.
        EnvironmentCase{"UpperCaseHttpProxyIgnored", "127.0.0.1", {{"HTTP_PROXY", "PROXY"}}, false},
        EnvironmentCase{"HttpsProxyIsForHttpsOnly", "127.0.0.1", {{"https_proxy", "PROXY"}}, false},
        EnvironmentCase{"AllProxy", "127.0.0.1", {{"all_proxy", "PROXY"}}, true},
        EnvironmentCase{"UpperCaseAllProxy", "127.0.0.1", {{"ALL_PROXY", "PROXY"}}, true},
        EnvironmentCase{"EmptyHttpProxyLeavesAllProxy",
                        "127.0.0.1",
                        {{"http_proxy", ""}, {"all_proxy", "PROXY"}},
                        true},
        EnvironmentCase{
            "NoProxyStar", "127.0.0.1", {{"http_proxy", "PROXY"}, {"no_proxy", "*"}}, false},
        EnvironmentCase{"NoProxyAddressInAList",
                        "127.0.0.1",
                        {{"http_proxy", "PROXY"}, {"no_proxy", "example.com, 127.0.0.1"}},
                        false},
        EnvironmentCase{"NoProxyNetwork",
                        "127.0.0.1",
                        {{"http_proxy", "PROXY"}, {"no_proxy", "127.0.0.0/8"}},
                        false},
        EnvironmentCase{"NoProxyOtherNetwork",
                        "127.0.0.1",
                        {{"http_proxy", "PROXY"}, {"no_proxy", "10.0.0.0/8,127.0.0.2"}},
                        true},
        EnvironmentCase{"UpperCaseNoProxy",
                        "127.0.0.1",
                        {{"http_proxy", "PROXY"}, {"NO_PROXY", "127.0.0.1"}},
                        false},
        EnvironmentCase{"NoProxyName",
                        "localhost",
                        {{"http_proxy", "PROXY"}, {"no_proxy", "LOCALHOST."}},
                        false},
        EnvironmentCase{"NoProxyNameWithLeadingDot",
                        "localhost",
                        {{"http_proxy", "PROXY"}, {"no_proxy", ".localhost"}},
                        false},
        EnvironmentCase{"NoProxyNameEndingAlike",
                        "localhost",
                        {{"http_proxy", "PROXY"}, {"no_proxy", "host,calhost"}},
                        true}),
    test::CaseName());

}  // namespace
}  // namespace sms
