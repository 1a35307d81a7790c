// Runs through a proxy, the way Unix tools take one: the proxy environment
// variables as curl reads them, or the settings file's proxy over them. The
// proxy's credentials come only from a proxy URL in the environment and go
// on the wire to the proxy alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment_change.h"
#include "recording_server.h"
#include "sites/site_runs.h"
#include "support/forwarding_proxy.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

const std::string kPage = "<h3>+86 13900000001</h3>";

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

  static bool holds(const std::string& head, const std::string& text) {
    return head.find(text) != std::string::npos;
  }

  EnvironmentChange environment_;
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
  ForwardingProxy proxy;
  const std::string with_credentials =
      "http://user:s3cret@" + proxy.url().substr(std::string("http://").size());
  environment_.set("http_proxy", with_credentials.c_str());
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

TEST_F(ProxyRuns, WithoutAnyProxyTheSiteIsAskedDirectly) {
  ASSERT_TRUE(run_gets_the_list());
  EXPECT_EQ(site_.requests().size(), 1u);
  EXPECT_EQ(site_.last_request().request_line(), "GET / HTTP/1.1");
}

}  // namespace
}  // namespace sms::test
