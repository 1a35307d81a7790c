// Runs through a proxy, the way Unix tools take one: the proxy environment
// variables as curl reads them, or the settings file's proxy over them. The
// proxy's credentials come only from a proxy URL in the environment and go
// on the wire to the proxy alone. When the proxy fails (it wants
// credentials, cannot be reached, or its name does not resolve), the run
// says so as the proxy's failure, not the site's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_runs.h"
#include "support/environment_change.h"
#include "support/forwarding_proxy.h"
#include "support/local_servers.h"
#include "support/loopback_sockets.h"
#include "support/recording_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

const std::string kPage = "<h3>+86 13900000001</h3>";

const std::string kCredentialsLine =
    "接口1：代理服务器要求身份验证（HTTP 407），未能获取号码。请把用户名和密码写进环境变量 "
    "https_proxy（或 http_proxy、all_proxy）的代理地址：http://user:password@host:port"
    "（设置文件中若有代理请删去）。\r\n";

// "http://user:password@127.0.0.1:<port>" for the proxy's URL.
std::string with_credentials(const std::string& proxy_url, const std::string& user_and_password) {
  const std::string scheme = "http://";
  return scheme + user_and_password + "@" + proxy_url.substr(scheme.size());
}

class ProxyRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever the machine's environment says about proxies is not this
    // test's business.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      environment_.set(name, nullptr);
    }
  }

  // One number run of interface 1 against the site; true when it got its row.
  bool run_gets_the_list(const RunOptions& options = {}) {
    const NumberRunResult result = fetch_numbers(1, urls_at(site_.url("")), options);
    return result.site_answered() && result.rows.size() == 1 &&
           result.rows[0].number == "13900000001";
  }

  // The failure of a number run of interface 1 against base_url, and its
  // lines, when it has one.
  static std::pair<std::optional<HttpFailure>, std::vector<std::string>> number_run_failure(
      const std::string& base_url, const RunOptions& options = {}) {
    const NumberRunResult result = fetch_numbers(1, urls_at(base_url), options);
    std::optional<HttpFailure> failure;
    if (!result.unanswered.empty()) {
      failure = result.unanswered.front().failure;
    }
    return {failure, utf8_all(number_run_lines(result))};
  }

  static bool holds(const std::string& head, const std::string& text) {
    return head.find(text) != std::string::npos;
  }

  EnvironmentChange environment_;
  // A proxy and a site that refuse every connection.
  const RefusingPort dead_proxy_;
  const RefusingPort dead_site_;
  RecordingServer site_{[](const RecordedRequest&) { return http_reply(200, kPage); }};
};

TEST_F(ProxyRuns, HttpProxyVariableCarriesTheRequest) {
  ForwardingProxy proxy;
  environment_.set("http_proxy", proxy.url().c_str());
  ASSERT_TRUE(run_gets_the_list());

  ASSERT_EQ(proxy.received().size(), 1u);
  const std::string at_proxy = proxy.received()[0];
  EXPECT_EQ(at_proxy.rfind("GET " + site_.url("/") + " HTTP/1.1\r\n", 0), 0u) << at_proxy;
  EXPECT_FALSE(holds(at_proxy, "Proxy-Authorization")) << "no credentials, none sent";
  ASSERT_EQ(site_.requests().size(), 1u);
  EXPECT_EQ(site_.last_request().request_line(), "GET / HTTP/1.1");
}

TEST_F(ProxyRuns, CredentialsOfTheProxyUrlGoToTheProxyAlone) {
  ForwardingProxy proxy("user", "s3cret");
  environment_.set("http_proxy", with_credentials(proxy.url(), "user:s3cret").c_str());
  ASSERT_TRUE(run_gets_the_list());

  ASSERT_EQ(proxy.received().size(), 1u);
  // Base64 of "user:s3cret".
  EXPECT_TRUE(holds(proxy.received()[0], "Proxy-Authorization: Basic dXNlcjpzM2NyZXQ=\r\n"))
      << proxy.received()[0];
  ASSERT_EQ(site_.requests().size(), 1u);
  EXPECT_FALSE(site_.last_request().header("Proxy-Authorization").has_value());
  EXPECT_FALSE(holds(site_.last_request().head, "s3cret"));
  EXPECT_FALSE(holds(site_.last_request().head, "dXNlcjpzM2NyZXQ="));
}

TEST_F(ProxyRuns, AllProxyServesWhenNoSchemeVariableIsSet) {
  ForwardingProxy proxy;
  environment_.set("all_proxy", proxy.url().c_str());
  ASSERT_TRUE(run_gets_the_list());
  EXPECT_EQ(proxy.received().size(), 1u);
}

TEST_F(ProxyRuns, NoProxyLetsTheSiteBeAskedDirectly) {
  ForwardingProxy proxy;
  environment_.set("http_proxy", proxy.url().c_str());
  environment_.set("no_proxy", "127.0.0.1");
  ASSERT_TRUE(run_gets_the_list());
  EXPECT_TRUE(proxy.received().empty());
  EXPECT_EQ(site_.requests().size(), 1u);
}

TEST_F(ProxyRuns, TheSettingsProxyWinsOverTheEnvironment) {
  ForwardingProxy from_settings;
  ForwardingProxy from_environment;
  environment_.set("http_proxy", from_environment.url().c_str());
  environment_.set("no_proxy", "127.0.0.1");  // does not bind the settings' proxy either
  ASSERT_TRUE(run_gets_the_list({.proxy = from_settings.url()}));
  EXPECT_EQ(from_settings.received().size(), 1u);
  EXPECT_TRUE(from_environment.received().empty());
}

TEST_F(ProxyRuns, AProxyWantingCredentialsIsSaidWithWhereTheyGo) {
  ForwardingProxy proxy("user", "s3cret");
  for (const char* given : {"", "user:wrong"}) {
    SCOPED_TRACE(given);
    environment_.set("http_proxy", *given == '\0' ? proxy.url().c_str()
                                                  : with_credentials(proxy.url(), given).c_str());
    const auto [failure, lines] = number_run_failure(site_.url(""));
    EXPECT_EQ(failure, HttpFailure::proxy_auth);
    EXPECT_EQ(lines, std::vector<std::string>{kCredentialsLine});
  }
  EXPECT_EQ(proxy.received().size(), 2u);
  EXPECT_TRUE(site_.requests().empty()) << "the site was never asked";
}

// An https site is reached through a CONNECT tunnel; a proxy that wants
// credentials refuses the tunnel. With them, the tunnel opens and what
// follows is the site's business (here its self-signed certificate).
TEST_F(ProxyRuns, AProxyWantingCredentialsRefusesTheTunnel) {
  ForwardingProxy proxy("user", "s3cret");
  LocalServer tls_site{LocalServer::SelfSignedTls{}};
  const SiteUrls urls = urls_at(tls_site.url(""));

  environment_.set("https_proxy", proxy.url().c_str());
  const MessageRunResult refused = fetch_message(3, urls, "13900000001");
  EXPECT_EQ(refused.failure, HttpFailure::proxy_auth);
  EXPECT_EQ(utf8(failure_line(refused))
                .rfind("接口3：代理服务器要求身份验证（HTTP 407），未能获取短信。请把", 0),
            0u)
      << utf8(failure_line(refused));
  ASSERT_EQ(proxy.received().size(), 1u);
  EXPECT_EQ(proxy.received()[0].rfind("CONNECT 127.0.0.1:" + std::to_string(tls_site.port()), 0),
            0u);

  environment_.set("https_proxy", with_credentials(proxy.url(), "user:s3cret").c_str());
  const MessageRunResult tunnelled = fetch_message(3, urls, "13900000001");
  EXPECT_EQ(tunnelled.failure, HttpFailure::tls);
  EXPECT_EQ(utf8(failure_line(tunnelled)),
            "接口3：网站没有响应（安全连接失败），未能获取短信。\r\n");
}

TEST_F(ProxyRuns, ADeadProxyIsSaidAsTheProxys) {
  const std::string line = "接口1：代理服务器连接失败，未能获取号码。\r\n";
  environment_.set("http_proxy", dead_proxy_.url("").c_str());
  EXPECT_EQ(number_run_failure(site_.url("")),
            std::pair(std::optional(HttpFailure::proxy_connection), std::vector{line}));

  environment_.set("http_proxy", nullptr);
  EXPECT_EQ(number_run_failure(site_.url(""), {.proxy = dead_proxy_.url("")}),
            std::pair(std::optional(HttpFailure::proxy_connection), std::vector{line}));
  EXPECT_TRUE(site_.requests().empty());
}

// A site no_proxy exempts is asked directly: when it does not answer, the
// failure is the site's, whatever the proxy.
TEST_F(ProxyRuns, AnExemptSiteThatDoesNotAnswerIsTheSitesFailure) {
  environment_.set("http_proxy", dead_proxy_.url("").c_str());
  environment_.set("no_proxy", "127.0.0.1");
  EXPECT_EQ(
      number_run_failure(dead_site_.url("")),
      std::pair(std::optional(HttpFailure::connection),
                std::vector<std::string>{"接口1：网站没有响应（连接失败），未能获取号码。\r\n"}));
}

TEST_F(ProxyRuns, AProxyNameThatDoesNotResolveIsSaidAsTheProxys) {
  const auto [failure, lines] =
      number_run_failure(site_.url(""), {.proxy = "http://no-such-proxy.invalid:3128"});
  // A resolver that cannot reach its name servers may give up after the
  // time-out instead of failing the lookup.
  if (failure != HttpFailure::timeout) {
    EXPECT_EQ(failure, HttpFailure::proxy_name_resolution);
    EXPECT_EQ(lines, std::vector<std::string>{"接口1：代理服务器域名解析失败，未能获取号码。\r\n"});
  }
  EXPECT_TRUE(site_.requests().empty());
}

TEST_F(ProxyRuns, WithoutAnyProxyTheSiteIsAskedDirectly) {
  ASSERT_TRUE(run_gets_the_list());
  EXPECT_EQ(site_.requests().size(), 1u);
  EXPECT_EQ(site_.last_request().request_line(), "GET / HTTP/1.1");
}

}  // namespace
}  // namespace sms::test
