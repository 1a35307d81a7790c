// Runs of sites as they are in the wild, over loopback: pages in GBK, a
// session handed out by a start page (and one whose cookie expires),
// headers a page wants, a site that asks to be asked later, one with a
// browser check in front of it, and what the check of each says.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sites/definition_loader.h"
#include "sites/run_report.h"
#include "sites/site_check.h"
#include "sites/site_runs.h"
#include "sites/site_sessions.h"
#include "support/recording_server.h"
#include "support/site_test_support.h"
#include "support/wild_sites.h"
#include "web/testing.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

SiteTarget target_of(const WildSite& site, const std::string& text) {
  LoadedDefinition loaded = parse_definition("wild", text, "wild.toml");
  if (!loaded.definition) {
    ADD_FAILURE() << describe(*loaded.error);
    return {};
  }
  return {std::move(*loaded.definition), site.base_url()};
}

SiteTarget target_of(const WildSite& site) {
  return target_of(site, site.definition());
}

std::string expected_entry(const std::string& content = WildMessage::content()) {
  return entry_utf8("17000000001", WildMessage::sender(), content, WildMessage::time());
}

std::vector<NumberRow> expected_rows() {
  return {row_of("1", "+86", "17000000001"), row_of("2", "+86", "17000000002")};
}

TEST(WildSites, GbkPagesWithTheirCharsetInTheHeaderOrInAMeta) {
  for (const bool in_meta : {false, true}) {
    SCOPED_TRACE(in_meta ? "meta" : "header");
    GbkSite site(in_meta);
    const SiteTarget target = target_of(site);
    EXPECT_EQ(fetch_numbers(target).rows, expected_rows());
    EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001"), "17000000001"),
              expected_entry(GbkSite::content()));

    // Read as UTF-8, the page's Chinese is lost, and the check says why.
    const SiteTarget as_utf8 = target_of(site, site.definition_reading(false));
    EXPECT_NE(logged_utf8(fetch_message(as_utf8, "17000000001"), "17000000001"),
              expected_entry(GbkSite::content()));
    const SiteProbe probe = probe_site(as_utf8);
    EXPECT_EQ(probe.verdict, SiteVerdict::layout_changed);
    ASSERT_TRUE(probe.numbers_charset);
    EXPECT_EQ(probe.numbers_charset->declared.name, in_meta ? "gb2312" : "gbk");
    EXPECT_EQ(probe.numbers_charset->declared.in_header, !in_meta);
    EXPECT_EQ(probe.numbers_charset->set, PageCharset::gbk);
    ASSERT_TRUE(probe.message_charset);
    EXPECT_EQ(probe.message_charset->set, PageCharset::gbk);

    const SiteProbe right = probe_site(target);
    EXPECT_EQ(right.verdict, SiteVerdict::works);
    EXPECT_FALSE(right.numbers_charset);
    EXPECT_FALSE(right.message_charset);
  }
}

// The start page sets the session (its redirect's second hop adds a
// cookie); the list and message pages go with it, and none of the cookies
// the site may not set comes back.
TEST(WildSites, ASessionFromItsStartPageIsKeptAcrossRuns) {
  SessionSite site;
  const SiteTarget target = target_of(site);
  const RunOptions options{.sessions = std::make_shared<SiteSessions>()};
  EXPECT_EQ(fetch_numbers(target, options).rows, expected_rows());
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001", options), "17000000001"),
              expected_entry());
  }
  EXPECT_EQ(site.cookies_given(), 1);
  EXPECT_EQ(site.requests_of("/login").size(), 1u);
  const std::vector<WildRequest> messages = site.requests_of("/info/8617000000001.html");
  ASSERT_EQ(messages.size(), 3u);
  for (const WildRequest& request : messages) {
    EXPECT_EQ(request.cookie, "sid=s1; seen=1");
  }

  // Without the session the pages refuse, and the lines say what came.
  SessionSite refusing;
  SiteTarget without = target_of(refusing);
  without.definition.session = {};
  const MessageRunResult refused = fetch_message(without, "17000000001");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(logged_utf8(refused, "17000000001"), entry_utf8("17000000001", "", "", ""));
}

// A run keeps its cookies to itself when no one keeps sessions: each run
// starts its own.
TEST(WildSites, WithoutSessionsKeptEachRunStartsItsOwn) {
  SessionSite site;
  const SiteTarget target = target_of(site);
  EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001"), "17000000001"), expected_entry());
  EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001"), "17000000001"), expected_entry());
  EXPECT_EQ(site.cookies_given(), 2);
}

TEST(WildSites, AnExpiredSessionIsStartedAgain) {
  SessionSite site(1s);
  const SiteTarget target = target_of(site);
  const RunOptions options{.sessions = std::make_shared<SiteSessions>()};
  EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001", options), "17000000001"),
            expected_entry());
  EXPECT_EQ(site.cookies_given(), 1);
  std::this_thread::sleep_for(1100ms);  // the cookie's own Max-Age, which the test is about
  EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001", options), "17000000001"),
            expected_entry());
  EXPECT_EQ(site.cookies_given(), 2);
  EXPECT_EQ(site.requests_of("/info/8617000000001.html").back().cookie, "sid=s2; seen=1");
}

TEST(WildSites, TheSessionOfOneSiteIsNotAnothers) {
  SessionSite first;
  SessionSite second;
  const RunOptions options{.sessions = std::make_shared<SiteSessions>()};
  const SiteTarget first_target = target_of(first);
  const SiteTarget second_target = target_of(second);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(logged_utf8(fetch_message(first_target, "17000000001", options), "17000000001"),
              expected_entry());
    EXPECT_EQ(logged_utf8(fetch_message(second_target, "17000000001", options), "17000000001"),
              expected_entry());
  }
  EXPECT_EQ(first.cookies_given(), 1);
  EXPECT_EQ(second.cookies_given(), 1);
}

TEST(WildSites, AStartPageThatDoesNotAnswerIsTheRunsFailure) {
  SessionSite site;
  SiteTarget target = target_of(site);
  target.base_url = "http://127.0.0.1:9";  // nothing listens on the discard port
  const MessageRunResult result = fetch_message(target, "17000000001");
  EXPECT_EQ(result.failure, HttpFailure::connection);
  EXPECT_EQ(utf8(failure_line(result)), "会话站：网站没有响应（连接失败），未能获取短信。\r\n");
}

TEST(WildSites, APageThatWantsItsHeadersGetsThem) {
  HeaderSite site;
  const SiteTarget target = target_of(site);
  EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001"), "17000000001"), expected_entry());
  SiteTarget plain = target;
  plain.definition.message_request.headers.clear();
  EXPECT_EQ(fetch_message(plain, "17000000001").status, 403);
}

// The request's header lines exactly: the defaults in their places, the
// definition's values in place of theirs, an empty one leaving its header
// out, the others after; {base_url} and {number} put in, the number escaped.
TEST(WildSites, DefinitionHeadersReplaceTheDefaultsOfTheirNames) {
  RecordingServer site;
  SiteTarget target = target_of(HeaderSite(), HeaderSite().definition());
  target.base_url = site.url("");
  target.definition.message_request.headers = {{"x-requested-with", "XMLHttpRequest"},
                                               {"referer", gbk("{base_url}/列表")},
                                               {"Accept-Language", ""},
                                               {"X-Number", "n={number}"}};
  fetch_message(target, gbk("170 01\r\nHost: x"));
  ASSERT_TRUE(site.wait_for_requests(1));
  const std::vector<std::string> lines = site.last_request().header_lines();
  const std::vector<std::string> expected{
      "Host: 127.0.0.1:" + std::to_string(site.port()),
      "Accept: */*",
      "referer: " + site.url("") + "/列表",
      "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
      "x-requested-with: XMLHttpRequest",
      "X-Number: n=170%2001%0D%0AHost%3A%20x"};
  EXPECT_EQ(lines, expected);
}

TEST(WildSites, ASiteThatAsksToWait) {
  struct Case {
    std::string retry_after;
    int status;
    std::chrono::seconds wait;
    int line_status;
  };
  for (const Case& c :
       {Case{"30", 429, 30s, 429}, Case{"", 429, 60s, 429}, Case{"3600", 429, 600s, 429},
        Case{"-1", 429, 60s, 429}, Case{"45", 503, 45s, 503}}) {
    SCOPED_TRACE(c.retry_after + " " + std::to_string(c.status));
    SlowDownSite site(c.retry_after, c.status);
    const SiteTarget target = target_of(site);
    const MessageRunResult result = fetch_message(target, "17000000001");
    EXPECT_EQ(result.failure, HttpFailure::rate_limited);
    EXPECT_FALSE(result.message);
    EXPECT_EQ(result.wait, c.wait);
    EXPECT_EQ(utf8(failure_line(result)), "繁忙站：网站要求稍后再试（HTTP " +
                                              std::to_string(c.line_status) + "），" +
                                              std::to_string(c.wait.count()) + " 秒后再获取。\r\n");
    EXPECT_EQ(logged_utf8(fetch_message(target, "17000000001"), "17000000001"), expected_entry());
  }
  // A 503 that names no wait is an error page as before.
  SlowDownSite unavailable("", 503);
  const MessageRunResult result = fetch_message(target_of(unavailable), "17000000001");
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(result.status, 503);
}

TEST(WildSites, ABrowserCheckIsSaidInsteadOfAnEmptyEntry) {
  for (const int status : {503, 403}) {
    GuardedSite site(status);
    const SiteTarget target = target_of(site);
    const MessageRunResult message = fetch_message(target, "17000000001");
    EXPECT_EQ(message.failure, HttpFailure::blocked);
    EXPECT_EQ(utf8(failure_line(message)), "守卫站：网站在页面前设置了浏览器验证（HTTP " +
                                               std::to_string(status) +
                                               "），本程序不运行这种验证，未能获取短信。\r\n");
    const NumberRunResult numbers = fetch_numbers(target);
    EXPECT_TRUE(numbers.rows.empty());
    EXPECT_EQ(utf8_all(number_run_lines(numbers)),
              std::vector<std::string>{"守卫站：网站在页面前设置了浏览器验证（HTTP " +
                                       std::to_string(status) +
                                       "），本程序不运行这种验证，未能获取号码。\r\n"});
    EXPECT_EQ(probe_site(target).verdict, SiteVerdict::blocked);
  }
}

TEST(WildSites, TheCheckTellsASiteThatAsksToWait) {
  SlowDownSite site("30");
  const SiteProbe probe = probe_site(target_of(site));
  EXPECT_EQ(probe.verdict, SiteVerdict::rate_limited);
  ASSERT_TRUE(probe.message);
  EXPECT_EQ(probe.message->wait, 30s);
}

// A site that sets cookies past the jar's bounds: the run goes on with the
// cookies kept, and its result says so the first time alone.
TEST(WildSites, ASessionPastItsBoundsIsSaidOnce) {
  RecordingServer site([](const RecordedRequest&) {
    std::vector<std::string> cookies;
    for (int i = 0; i < 10000; ++i) {
      cookies.push_back("Set-Cookie: c" + std::to_string(i) + "=1");
    }
    return http_reply(200, "<h3>+86 17000000001</h3>", cookies);
  });
  SiteTarget target = target_of(HeaderSite(), HeaderSite().definition());
  target.base_url = site.url("");
  target.definition.session.cookies = true;
  const RunOptions options{.sessions = std::make_shared<SiteSessions>()};
  const NumberRunResult first = fetch_numbers(target, options);
  EXPECT_EQ(first.rows.size(), 1u);
  EXPECT_TRUE(first.cookies_bounded);
  EXPECT_EQ(utf8(cookie_bound_line(first)),
            "头部站：网站设置的 Cookie 超出上限（最多 100 个，每个不超过 4096 "
            "字节），多出的没有保存。\r\n");
  const NumberRunResult second = fetch_numbers(target, options);
  EXPECT_FALSE(second.cookies_bounded);
  EXPECT_EQ(cookie_bound_line(second), "");
}

// A libcurl that refuses an option that keeps requests safe: the line names
// the option and the libcurl, and nothing is sent.
TEST(WildSites, ARefusedSafetyOptionIsNamedInTheLine) {
  HeaderSite site;
  const SiteTarget target = target_of(site);
  testing::refuse_curl_option("CURLOPT_SSL_VERIFYHOST");
  const MessageRunResult result = fetch_message(target, "17000000001");  // on this thread
  testing::refuse_curl_option("");
  EXPECT_EQ(result.failure, HttpFailure::option_refused);
  const std::string line = utf8(failure_line(result));
  EXPECT_NE(line.find("头部站：所用的 libcurl "), std::string::npos) << line;
  EXPECT_NE(line.find(" 不接受选项 CURLOPT_SSL_VERIFYHOST，为安全起见请求未发出"),
            std::string::npos)
      << line;
  EXPECT_TRUE(site.requests().empty());
}

}  // namespace
}  // namespace sms::test
