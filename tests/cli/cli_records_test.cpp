// Every message on a number's page: sms-fetch inbox, and no code lost when
// two messages land between two fetches of watch --new-only and code.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/page_server.h"
#include "support/scripted_server.h"

namespace sms::test {
namespace {

// A site that shows the next page of a list at every fetch; the last stays.
class PagesInTurn {
 public:
  explicit PagesInTurn(std::vector<std::string> pages)
      : pages_(std::move(pages)), site_([this](const std::string&) -> std::optional<std::string> {
          return pages_[std::min<std::size_t>(requests_++, pages_.size() - 1)];
        }) {}

  std::string base_url() const { return site_.base_url(); }
  int requests() const { return requests_; }

 private:
  std::vector<std::string> pages_;
  std::atomic<int> requests_{0};
  ScriptedServer site_;
};

const std::vector<PageMessage> kThree{
    {"10690001", "【云途出行】验证码 731508", "2024-05-01 08:30:05"},
    {"+4478", "Telegram code 48213", "2024-05-01 08:20:00"},
    {"10655", "您的快递已到驿站", "2024-05-01 08:10:00"},
};

TEST(SmsFetchInbox, PrintsEveryMessageOfThePageNewestFirst) {
  PageServer site;
  site.set_page("/info/8617000000001.html", interface1_inbox_page(kThree));
  const auto text = run_child(
      kSmsFetch, {"inbox", "-i", "1", "-n", "17000000001", "--base-url", site.base_url()});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(
      text.out,
      printed_entry("17000000001", "10690001", "【云途出行】验证码731508", "2024-05-01 08:30:05") +
          printed_entry("17000000001", "+4478", "Telegramcode48213", "2024-05-01 08:20:00") +
          printed_entry("17000000001", "10655", "您的快递已到驿站", "2024-05-01 08:10:00"));
  EXPECT_EQ(text.err, "");

  const auto json = run_child(kSmsFetch, {"inbox", "-i", "1", "-n", "17000000001", "--base-url",
                                          site.base_url(), "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> lines = lines_of(json.out);
  ASSERT_EQ(lines.size(), 1u) << "one JSON array";
  const nlohmann::json messages = nlohmann::json::parse(lines.front());
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]["code"], "731508");
  EXPECT_EQ(messages[0]["service"], "云途出行");
  EXPECT_EQ(messages[1]["code"], "48213");
  EXPECT_EQ(messages[2]["code"], nullptr);
  EXPECT_EQ(messages[2]["source"], "10655");
  EXPECT_EQ(messages[2]["number"], "17000000001");

  const auto from = run_child(kSmsFetch, {"inbox", "-i", "1", "-n", "17000000001", "--base-url",
                                          site.base_url(), "--from", "TELEGRAM"});
  EXPECT_EQ(from.status, 0);
  EXPECT_EQ(from.out,
            printed_entry("17000000001", "+4478", "Telegramcode48213", "2024-05-01 08:20:00"));
}

TEST(SmsFetchInbox, SaysWhenNothingIsThereAndFailsWhenTheSiteIsSilent) {
  PageServer site;
  site.set_page("/info/8617000000001.html", interface1_inbox_page({}));
  site.set_page("/info/8617000000002.html", interface1_inbox_page(kThree));
  const auto empty = run_child(kSmsFetch, {"inbox", "-i", "1", "-n", "17000000001", "--base-url",
                                           site.base_url(), "--json"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "[]\n");
  EXPECT_EQ(empty.err, "sms-fetch: the page holds no message\n");

  const auto nobody = run_child(kSmsFetch, {"inbox", "-i", "1", "-n", "17000000002", "--base-url",
                                            site.base_url(), "--from", "银行"});
  EXPECT_EQ(nobody.status, 0);
  EXPECT_EQ(nobody.out, "");
  EXPECT_EQ(nobody.err, "sms-fetch: no message on the page is from '银行'\n");

  ScriptedServer silent(
      [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  const auto failed = run_child(
      kSmsFetch, {"inbox", "-i", "1", "-n", "17000000001", "--base-url", silent.base_url()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "sms-fetch: 接口1：网站没有响应（连接失败），未能获取短信。\n");
}

// The site shows relative times, rewritten at every fetch; between the first
// and the second fetch two messages land, the code in the older one.
std::vector<std::string> two_land_between_fetches() {
  return {
      interface1_inbox_page({{"+4478", "Telegram code 11111", "1 mins ago"}}),
      interface1_inbox_page({{"10655", "您的快递已到驿站，请及时取件。", "just now"},
                             {"10690001", "【云途出行】验证码 222222", "just now"},
                             {"+4478", "Telegram code 11111", "2 mins ago"}}),
  };
}

TEST(SmsFetchNewMessages, CodeSinceNowTakesTheOlderOfTwoNewMessages) {
  PagesInTurn site(two_land_between_fetches());
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "17000000001", "--base-url",
                                            site.base_url(), "--since-now", "--timeout", "30"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "222222\n");
  EXPECT_EQ(site.requests(), 2);
}

TEST(SmsFetchNewMessages, WatchNewOnlyPrintsEachNewMessageOnceOldestFirst) {
  std::vector<std::string> pages = two_land_between_fetches();
  pages.push_back(interface1_inbox_page({{"10655", "您的快递已到驿站，请及时取件。", "1 mins ago"},
                                         {"10690001", "【云途出行】验证码 222222", "1 mins ago"},
                                         {"+4478", "Telegram code 11111", "3 mins ago"}}));
  PagesInTurn site(pages);
  const auto result = run_child(kSmsFetch, {"watch", "-i", "1", "-n", "17000000001", "--base-url",
                                            site.base_url(), "--new-only", "--count", "3"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      result.out,
      printed_entry("17000000001", "+4478", "Telegramcode11111", "1 mins ago") +
          printed_entry("17000000001", "10690001", "【云途出行】验证码222222", "just now") +
          printed_entry("17000000001", "10655", "您的快递已到驿站，请及时取件。", "just now"));
  EXPECT_EQ(site.requests(), 3);
}

// Without --since-now the first fetch's newest message counts, and an older
// one's code on that page does not.
TEST(SmsFetchNewMessages, CodeTakesOnlyTheNewestMessageOfTheFirstFetch) {
  PageServer site;
  site.set_page("/info/8617000000001.html",
                interface1_inbox_page({{"10655", "您的快递已到驿站", "08:30"},
                                       {"10690001", "【云途出行】验证码 222222", "08:20"}}));
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "17000000001", "--base-url",
                                            site.base_url(), "--timeout", "0"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace sms::test
