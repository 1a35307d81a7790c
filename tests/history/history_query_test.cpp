// What a search of the history finds, over a table of stored messages:
// --from exactly as it matches elsewhere, the number, the site, how long
// ago, codes only, the newest first and the limit; and the numbers used.

#include <gtest/gtest.h>

#include <chrono>

#include "codes/message_filter.h"
#include "history/history_store.h"
#include "history_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

struct Stored {
  const char* site;
  const char* number;
  const char* sender;
  const char* content;
  std::chrono::hours ago;
};

// Oldest first, as they were stored.
const Stored kStored[]{
    {"interface1", "17000000001", "Telegram", "Telegram code 48213", 72h},
    {"interface1", "17000000001", "1069", "【云途出行】验证码 731508，5分钟内有效", 50h},
    {"interface2", "17000000002", "1065", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521", 30h},
    {"interface1", "17000000003", "1069", "【京东】取件码 3008", 20h},
    {"interface3", "17000000001", "10690", "Your Uber code is 2288", 5h},
    {"interface1", "17000000001", "1069", "【云途出行】验证码 662901", 1h},
    {"interface2", "17000000002", "ｔｅｌｅｇｒａｍ", "您已成功注册", 0h},
};

class HistoryQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = open_store(folder_.path() / "history.sqlite3");
    ASSERT_TRUE(store_);
    const auto now = HistoryClock::now();
    for (const Stored& s : kStored) {
      store_->store(page({message(s.sender, s.content)}, s.number, s.site, now - s.ago));
    }
  }

  // The contents found, newest first, in UTF-8.
  std::vector<std::string> contents(const HistoryQuery& query) {
    std::vector<std::string> found;
    for (const HistoryEntry& entry : store_->find(query)) {
      found.push_back(ansi_to_utf8(entry.message.content));
    }
    return found;
  }

  TemporaryFolder folder_;
  std::unique_ptr<HistoryStore> store_;
};

TEST_F(HistoryQueryTest, FindsWhatTheQuerySays) {
  const struct {
    const char* name;
    HistoryQuery query;
    std::vector<std::string> contents;
  } cases[]{
      {"everything, newest first",
       {},
       {"您已成功注册", "【云途出行】验证码 662901", "Your Uber code is 2288",
        "【京东】取件码 3008", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521",
        "【云途出行】验证码 731508，5分钟内有效", "Telegram code 48213"}},
      {"the newest two", {.limit = 2}, {"您已成功注册", "【云途出行】验证码 662901"}},
      {"from, case and width ignored, sender or content",
       {.from = "telegram"},
       {"您已成功注册", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521", "Telegram code 48213"}},
      {"from, written wide",
       {.from = utf8_to_ansi("ＴＥＬＥ")},
       {"您已成功注册", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521", "Telegram code 48213"}},
      {"from, Chinese",
       {.from = utf8_to_ansi("云途出行")},
       {"【云途出行】验证码 662901", "【云途出行】验证码 731508，5分钟内有效"}},
      {"from, two characters", {.from = utf8_to_ansi("京东")}, {"【京东】取件码 3008"}},
      {"from, one character", {.from = "U"}, {"Your Uber code is 2288"}},
      {"from, across sender and content is nothing", {.from = "1069【"}, {}},
      {"from, with codes only",
       {.from = "telegram", .codes_only = true},
       {"【ＴＥＬＥＧＲＡＭ】您的验证码是 5521", "Telegram code 48213"}},
      {"a number",
       {.number = "17000000002"},
       {"您已成功注册", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521"}},
      {"a number on a site",
       {.number = "17000000001", .site_id = "interface3"},
       {"Your Uber code is 2288"}},
      {"seen in the last day",
       {.since = std::chrono::seconds(24h)},
       {"您已成功注册", "【云途出行】验证码 662901", "Your Uber code is 2288",
        "【京东】取件码 3008"}},
      {"codes only",
       {.number = "17000000001", .codes_only = true},
       {"【云途出行】验证码 662901", "Your Uber code is 2288",
        "【云途出行】验证码 731508，5分钟内有效", "Telegram code 48213"}},
      {"nothing there", {.from = "WhatsApp"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contents(c.query), c.contents) << c.name;
  }
}

// Whatever is searched for, the history takes exactly the messages
// message_is_from takes.
TEST_F(HistoryQueryTest, FromMatchesAsEverywhere) {
  const std::vector<std::string> wanted{"telegram",
                                        "TELEGRAM",
                                        "ｔｅｌｅｇｒａｍ",
                                        "Tele",
                                        "gram",
                                        "云途",
                                        "云途出行",
                                        "验证码",
                                        "验证码是",
                                        "code",
                                        "CODE is",
                                        "5分钟",
                                        "５分钟",
                                        "】",
                                        "【京东】",
                                        "1069",
                                        "10690",
                                        "06",
                                        "48213",
                                        "２２８８",
                                        "注册",
                                        "Uber code is 2288",
                                        "x",
                                        "　",
                                        "ß"};
  for (const std::string& text : wanted) {
    std::vector<std::string> expected;
    for (auto s = std::rbegin(kStored); s != std::rend(kStored); ++s) {
      if (message_is_from(utf8_to_ansi(text), utf8_to_ansi(s->sender), utf8_to_ansi(s->content))) {
        expected.push_back(s->content);
      }
    }
    EXPECT_EQ(contents({.from = utf8_to_ansi(text)}), expected) << text;
  }
}

TEST_F(HistoryQueryTest, TheNumbersThatReceivedWhatIsLookedFor) {
  const std::vector<HistoryNumber> numbers = store_->numbers({.from = "telegram"});
  ASSERT_EQ(numbers.size(), 2U);
  EXPECT_EQ(numbers[0].number, "17000000002");
  EXPECT_EQ(numbers[0].site_id, "interface2");
  EXPECT_EQ(numbers[0].messages, 2);
  EXPECT_EQ(numbers[1].number, "17000000001");
  EXPECT_EQ(numbers[1].site_id, "interface1");
  EXPECT_EQ(numbers[1].messages, 1);
  EXPECT_GT(numbers[0].last_seen, numbers[1].last_seen);
  // A number on two sites is two numbers.
  EXPECT_EQ(store_->numbers({.number = "17000000001"}).size(), 2U);
  EXPECT_EQ(store_->numbers({}).size(), 4U);
}

}  // namespace
}  // namespace sms::test
