// sms-fetch code: the verification code alone on stdout, or exit status 3.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <set>
#include <string>
#include <thread>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/page_server.h"
#include "support/scripted_server.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SmsFetchCode : public SampleSitesSuite {};

// Every interface's page layout: the code of the message already there,
// printed after the first fetch.
TEST_F(SmsFetchCode, PrintsTheCodeOfTheMessageThere) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    std::string number;
    std::string code;
    for (const std::string& candidate : feed().numbers(interface_number)) {
      code = feed().messages(interface_number, candidate, 1).front().code;
      if (!code.empty()) {
        number = candidate;
        break;
      }
    }
    ASSERT_FALSE(number.empty()) << "no number whose first message holds a code";
    const auto result =
        run_child(kSmsFetch, {"code", "-i", std::to_string(interface_number), "-n", number,
                              "--base-url", base(interface_number), "--timeout", "0"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, code + "\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST(SmsFetchCodeOnePage, NoCodeAtTheFirstFetchExitsWithThree) {
  PageServer site;
  site.set_page(
      "/info/8617000000001.html",
      interface1_message_page("10690000", "【某某】您的快递已到驿站，请凭取件码 5566 取件。",
                              "2024-05-01 08:30:05"));
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "17000000001", "--base-url",
                                            site.base_url(), "--timeout", "0"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "sms-fetch: no verification code at the first fetch\n");
  EXPECT_EQ(site.requests().size(), 1u);
}

// The message there at the start is not taken, even when the site writes its
// time anew; the first one seen was answered only at the second fetch.
TEST(SmsFetchCodeOnePage, SinceNowWaitsForAMessageOtherThanTheFirstSeen) {
  std::atomic<int> requests{0};
  ScriptedServer site([&requests](const std::string&) -> std::optional<std::string> {
    switch (++requests) {
      case 1:
        return std::nullopt;  // no answer at all
      case 2:
        return interface1_message_page("1069", "验证码111111，5分钟内有效。", "08:30:05");
      default:
        return interface1_inbox_page({{"1069", "验证码222222，5分钟内有效。", "08:31:40"},
                                      {"1069", "验证码111111，5分钟内有效。", "08:31:40"}});
    }
  });
  const auto start = Clock::now();
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "17000000001", "--base-url",
                                            site.base_url(), "--since-now"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "222222\n");
  EXPECT_EQ(result.err, "sms-fetch: 接口1：网站没有响应（连接失败），未能获取短信。\n");
  EXPECT_EQ(requests, 3);
  EXPECT_GE(Clock::now() - start, 8s) << "fetches come every 4 s";
}

// New messages every 1.5 s, most with a code: the code printed is one that
// came after the start.
TEST(SmsFetchCodeLiveSites, SinceNowPrintsTheCodeOfANewMessage) {
  constexpr auto kInterval = 1500ms;
  constexpr std::uint64_t kSeed = 77;
  SampleSitesOptions options;
  options.message_interval = kInterval;
  options.seed = kSeed;
  SampleSites sites(options);
  sites.start();
  const sample::MessageFeed feed(kSeed, kInterval);  // after the sites': never ahead of them

  const std::string number = feed.numbers(2).front();
  const std::int64_t newest_before = feed.messages(2, number, 1).front().serial;
  const auto result = run_child(kSmsFetch,
                                {"code", "-i", "2", "-n", number, "--base-url", sites.base_url(2),
                                 "--since-now", "--timeout", "60"},
                                90s);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::set<std::string> fresh;
  for (const auto& message : feed.messages(2, number, 1000, Clock::now() + 5s)) {
    if (message.serial > newest_before && !message.code.empty()) {
      fresh.insert(message.code + "\n");
    }
  }
  EXPECT_EQ(fresh.count(result.out), 1u) << result.out;
}

TEST(SmsFetchCodeOnePage, TheTimeOutEndsAFetchInFlight) {
  ScriptedServer silent([](const std::string&) -> std::optional<std::string> {
    std::this_thread::sleep_for(4s);
    return std::nullopt;
  });
  const auto start = Clock::now();
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "170", "--base-url",
                                            silent.base_url(), "--timeout", "1"});
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "sms-fetch: no verification code within 1 s\n");
}

TEST(SmsFetchCodeOnePage, InterruptEndsTheWaitWithoutACode) {
  std::atomic<bool> request_arrived{false};
  ScriptedServer silent([&request_arrived](const std::string&) -> std::optional<std::string> {
    request_arrived = true;
    std::this_thread::sleep_for(3s);
    return std::nullopt;
  });
  ChildProcess child(kSmsFetch, {"code", "-i", "1", "-n", "170", "--base-url", silent.base_url()});
  const auto budget = Clock::now() + 60s;
  while (!request_arrived && Clock::now() < budget) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(request_arrived) << "no fetch came";
  child.send_signal(SIGINT);
  EXPECT_EQ(child.wait(60s), 3);
  EXPECT_EQ(child.out(), "");
  EXPECT_EQ(child.err(), "sms-fetch: stopped before a verification code came\n");
}

}  // namespace
}  // namespace sms::test
