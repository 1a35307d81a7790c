// sms-fetch keeps every message of each page it reads in the history, and
// 'history' finds them: as message prints them, as JSON with their site and
// when they were first seen, and the numbers they came to. --no-history and
// keep = false keep nothing; a history that cannot be written is said once
// and the command goes on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/page_server.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

const std::vector<PageMessage> kThree{
    {"10690001", "【云途出行】验证码 731508", "2024-05-01 08:30:05"},
    {"+4478", "Telegram code 48213", "2024-05-01 08:20:00"},
    {"10655", "您的快递已到驿站", "2024-05-01 08:10:00"},
};

class SmsFetchHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.set_page("/info/8617000000001.html", interface1_inbox_page(kThree));
    site_.set_page(
        "/info/8617000000002.html",
        interface1_inbox_page({{"1069", "【ＴＥＬＥＧＲＡＭ】您的验证码是 5521", "刚刚"}}));
  }

  // sms-fetch with the history in this test's folder.
  ChildResult run(std::vector<std::string> args) const {
    std::vector<std::string> all{"XDG_DATA_HOME=" + data_home_.path().string(), kSmsFetch};
    all.insert(all.end(), args.begin(), args.end());
    return run_child("/usr/bin/env", all);
  }
  ChildResult read_page(const std::string& command, const std::string& number,
                        std::vector<std::string> more = {}) const {
    std::vector<std::string> args{command, "-i", "1", "-n", number, "--base-url", site_.base_url()};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  PageServer site_;
  TemporaryFolder data_home_;
};

TEST_F(SmsFetchHistory, KeepsEveryMessageOfThePagesReadAndFindsThem) {
  ASSERT_EQ(read_page("message", "17000000001").status, 0);
  // The same page again: nothing new to keep.
  const auto inbox = read_page("inbox", "17000000001");
  ASSERT_EQ(inbox.status, 0);
  EXPECT_EQ(inbox.err, "");
  ASSERT_EQ(read_page("code", "17000000002", {"--timeout", "0"}).status, 0);

  const auto all = run({"history"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            printed_entry("17000000002", "1069", "【ＴＥＬＥＧＲＡＭ】您的验证码是5521", "刚刚") +
                printed_entry("17000000001", "10690001", "【云途出行】验证码731508",
                              "2024-05-01 08:30:05") +
                printed_entry("17000000001", "+4478", "Telegramcode48213", "2024-05-01 08:20:00") +
                printed_entry("17000000001", "10655", "您的快递已到驿站", "2024-05-01 08:10:00"));
  EXPECT_EQ(all.err, "");

  const auto telegram = run({"history", "--from", "telegram", "--json"});
  EXPECT_EQ(telegram.status, 0);
  const std::vector<std::string> lines = lines_of(telegram.out);
  ASSERT_EQ(lines.size(), 2U);
  const nlohmann::json newest = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(newest["number"], "17000000002");
  EXPECT_EQ(newest["code"], "5521");
  EXPECT_EQ(newest["site"], "interface1");
  EXPECT_EQ(newest["seen"].get<std::string>().size(), std::string("2024-05-01T08:30:05Z").size());
  EXPECT_EQ(nlohmann::json::parse(lines[1])["content"], "Telegramcode48213");

  EXPECT_EQ(
      run({"history", "-n", "17000000001", "--codes", "--limit", "1"}).out,
      printed_entry("17000000001", "10690001", "【云途出行】验证码731508", "2024-05-01 08:30:05"));
  EXPECT_EQ(lines_of(run({"history", "-i", "1", "--since", "1h"}).out).size(), 4 * 10U);
  const auto elsewhere = run({"history", "-i", "2"});
  EXPECT_EQ(elsewhere.status, 0);
  EXPECT_EQ(elsewhere.out, "");
  EXPECT_EQ(elsewhere.err, "sms-fetch: no message in the history on interface2\n");

  const auto numbers = run({"history", "--numbers", "--from", "TELEGRAM"});
  const std::vector<std::string> used = lines_of(numbers.out);
  ASSERT_EQ(used.size(), 2U);
  EXPECT_EQ(used[0].rfind("17000000002\tinterface1\t接口1\t1\t", 0), 0U) << used[0];
  EXPECT_EQ(used[1].rfind("17000000001\tinterface1\t接口1\t1\t", 0), 0U) << used[1];
}

TEST_F(SmsFetchHistory, NoHistoryAndKeepFalseKeepNothing) {
  EXPECT_EQ(read_page("inbox", "17000000001", {"--no-history"}).status, 0);
  EXPECT_EQ(read_page("watch", "17000000001", {"--no-history", "--count", "1"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(data_home_.path() / "sms-receiver"));
  const auto empty = run({"history"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_NE(empty.err.find("nothing was kept yet"), std::string::npos) << empty.err;

  const auto config = data_home_.write("off.conf", "[history]\nkeep = false\n");
  EXPECT_EQ(read_page("inbox", "17000000001", {"--config", config.string()}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(data_home_.path() / "sms-receiver"));
  const auto off = run({"history", "--config", config.string()});
  EXPECT_EQ(off.status, 1);
  EXPECT_EQ(off.err,
            "sms-fetch: the history is off (keep = false in the settings file's [history])\n");
}

TEST_F(SmsFetchHistory, AHistoryThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
  // A file where the history's folder would go.
  data_home_.write("sms-receiver", "not a folder");
  const auto watch = read_page("watch", "17000000001", {"--count", "2"});
  EXPECT_EQ(watch.status, 0);
  EXPECT_EQ(lines_of(watch.out).size(), 2 * 10U);
  const std::vector<std::string> said = lines_of(watch.err);
  ASSERT_EQ(said.size(), 1U) << watch.err;
  EXPECT_EQ(said[0].rfind("sms-fetch: the history " +
                              (data_home_.path() / "sms-receiver" / "history.sqlite3").string() +
                              " cannot be written (",
                          0),
            0U)
      << said[0];
  EXPECT_NE(said[0].find("; going on without the history"), std::string::npos);
}

TEST_F(SmsFetchHistory, ABrokenHistoryIsMovedAsideAndANewOneKept) {
  data_home_.write("sms-receiver/history.sqlite3", std::string(2048, '#'));
  const auto inbox = read_page("inbox", "17000000001");
  EXPECT_EQ(inbox.status, 0);
  EXPECT_EQ(lines_of(inbox.out).size(), 3 * 10U);
  EXPECT_NE(inbox.err.find("could not be read"), std::string::npos) << inbox.err;
  EXPECT_NE(inbox.err.find("history.sqlite3.broken-"), std::string::npos) << inbox.err;
  EXPECT_EQ(lines_of(run({"history"}).out).size(), 3 * 10U);
}

}  // namespace
}  // namespace sms::test
