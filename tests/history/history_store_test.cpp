// The store on a real file: one row per distinct message, what a row holds,
// the file's modes, old messages removed, and older and newer schemas.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "history/history_store.h"
#include "history_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

class HistoryStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const {
    return folder_.path() / "data" / "sms-receiver" / "history.sqlite3";
  }
  TemporaryFolder folder_;
};

TEST_F(HistoryStoreTest, AMessageSeenAgainIsStoredOnceWithItsFirstTime) {
  auto store = open_store(file());
  ASSERT_TRUE(store);
  const auto start = HistoryClock::now();
  EXPECT_EQ(store->store(page({message("1069", "验证码 731508", "1分钟前"),
                               message("1065", "取件码 3008", "3分钟前")},
                              "17012345678", "interface1", start)),
            2);
  // The next poll: the site rewrote both times, and a new message came.
  EXPECT_EQ(store->store(page({message("1070", "您的验证码是 4821", "刚刚"),
                               message("1069", "验证码 731508", "2分钟前"),
                               message("1065", "取件码 3008", "4分钟前")},
                              "17012345678", "interface1", start + 4s)),
            1);
  const std::vector<HistoryEntry> all = store->find({});
  ASSERT_EQ(all.size(), 3U);
  EXPECT_EQ(all[0].message, message("1070", "您的验证码是 4821", "刚刚"));
  EXPECT_EQ(all[1].message, message("1069", "验证码 731508", "1分钟前"));
  EXPECT_EQ(all[2].message, message("1065", "取件码 3008", "3分钟前"));
  EXPECT_EQ(all[1].code, std::optional<Text>("731508"));
  EXPECT_EQ(all[2].code, std::nullopt);  // a parcel's pick-up number is no code
  EXPECT_EQ(all[1].site_id, "interface1");
  EXPECT_EQ(all[1].site_name, "接口1");
  EXPECT_EQ(all[1].number, "17012345678");
  EXPECT_EQ(std::chrono::floor<std::chrono::milliseconds>(all[1].seen),
            std::chrono::floor<std::chrono::milliseconds>(start));
}

TEST_F(HistoryStoreTest, WhatMakesAMessageAnotherOne) {
  auto store = open_store(file());
  ASSERT_TRUE(store);
  const auto start = HistoryClock::now() - 48h;
  const HistoryMessage first = message("1069", "验证码 731508");
  ASSERT_EQ(store->store(page({first}, "17012345678", "interface1", start)), 1);
  const struct {
    const char* name;
    HistoryPage page;
    int stored;
  } cases[]{
      {"same, an hour later", page({first}, "17012345678", "interface1", start + 1h), 0},
      {"same, just under a day later",
       page({first}, "17012345678", "interface1", start + 23h + 59min), 0},
      {"another number", page({first}, "17099999999", "interface1", start + 1h), 1},
      {"another site", page({first}, "17012345678", "interface2", start + 1h), 1},
      {"another sender",
       page({message("1065", "验证码 731508")}, "17012345678", "interface1", start + 1h), 1},
      {"another content",
       page({message("1069", "验证码 731509")}, "17012345678", "interface1", start + 1h), 1},
      {"same, a day after it was first seen",
       page({first}, "17012345678", "interface1", start + 24h), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store->store(c.page), c.stored) << c.name;
  }
  EXPECT_EQ(store->count(), 6);
}

TEST_F(HistoryStoreTest, TheFolderAndTheFileAreTheUsersAlone) {
  ASSERT_TRUE(open_store(file()));
  struct stat folder_status {};
  struct stat file_status {};
  ASSERT_EQ(::stat(file().parent_path().c_str(), &folder_status), 0);
  ASSERT_EQ(::stat(file().c_str(), &file_status), 0);
  EXPECT_EQ(folder_status.st_mode & 0777, 0700U);
  EXPECT_EQ(file_status.st_mode & 0777, 0600U);
  // SQLite gives its journal the database's mode.
  auto store = open_store(file());
  store->store(page({message("1069", "验证码 731508")}));
  struct stat wal_status {};
  ASSERT_EQ(::stat((file().string() + "-wal").c_str(), &wal_status), 0);
  EXPECT_EQ(wal_status.st_mode & 0077, 0U);
}

TEST_F(HistoryStoreTest, OldMessagesGoWhenAWriterOpensAndAreNeverShown) {
  const auto now = HistoryClock::now();
  {
    auto store = open_store(file(), {.keep_days = 0});
    store->store(page({message("1", "a long time ago")}, "1", "interface1", now - 100 * 24h));
    store->store(page({message("2", "last month")}, "1", "interface1", now - 30 * 24h));
    store->store(page({message("3", "today")}, "1", "interface1", now - 1h));
    EXPECT_EQ(store->remove_expired(now), 0);  // keep_days 0 keeps everything
    EXPECT_EQ(store->count(), 3);
  }
  auto reader = open_store(file(), {.keep_days = 7});
  EXPECT_EQ(reader->find({}).size(), 1U);  // the others are past their days, still in the file
  EXPECT_EQ(reader->count(), 3);
  auto writer = open_store(file(), {.keep_days = 90});
  EXPECT_EQ(writer->remove_expired(now), 1);
  EXPECT_EQ(writer->count(), 2);
}

TEST_F(HistoryStoreTest, HostileTextsAreStoredAndFoundAsWritten) {
  auto store = open_store(file());
  const std::vector<std::string> texts{"it's \"quoted\"",
                                       "100% off_now",
                                       "a;b",
                                       "'); DROP TABLE messages; --",
                                       "\"); DELETE FROM messages WHERE (\"1\"=\"1",
                                       "%_%",
                                       "x' OR '1'='1"};
  for (const std::string& text : texts) {
    store->store(page({message("1069" + text, "验证码 731508 " + text)}));
  }
  ASSERT_EQ(store->count(), static_cast<std::int64_t>(texts.size()));
  for (const std::string& text : texts) {
    const auto found = store->find({.from = utf8_to_ansi(text)});
    ASSERT_EQ(found.size(), 1U) << text;
    EXPECT_EQ(found[0].message.content, utf8_to_ansi("验证码 731508 " + text));
    EXPECT_EQ(found[0].message.source, utf8_to_ansi("1069" + text));
    EXPECT_EQ(store->find({.number = utf8_to_ansi(text)}).size(), 0U);
    EXPECT_EQ(store->find({.site_id = text}).size(), 0U);
  }
  // "%" and "_" are no wildcards here.
  EXPECT_EQ(store->find({.from = "0%"}).size(), 1U);
  EXPECT_EQ(store->find({.from = "f_n"}).size(), 1U);
  EXPECT_EQ(store->find({.from = "%%"}).size(), 0U);
}

// The first form of the file: the messages alone, without their folded
// texts and the index over them.
constexpr const char* kFirstSchema = R"sql(
CREATE TABLE messages (
  id INTEGER PRIMARY KEY, site_id TEXT NOT NULL, site_name TEXT NOT NULL, number TEXT NOT NULL,
  sender TEXT NOT NULL, content TEXT NOT NULL, time TEXT NOT NULL, seen INTEGER NOT NULL,
  code TEXT, service TEXT, same_key INTEGER NOT NULL);
CREATE INDEX messages_same ON messages (site_id, number, same_key, seen);
CREATE INDEX messages_seen ON messages (seen);
PRAGMA user_version = 1;
)sql";

TEST_F(HistoryStoreTest, AnOlderFileIsUpgradedAndKeepsItsMessages) {
  std::filesystem::create_directories(file().parent_path());
  {
    RawDatabase raw(file());
    raw.run(kFirstSchema);
    const auto seen = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         HistoryClock::now().time_since_epoch())
                                         .count());
    raw.run(
        "INSERT INTO messages (site_id, site_name, number, sender, content, time, seen, code, "
        "service, same_key) VALUES ('interface3', '接口3', '17012345678', 'Telegram', "
        "'Telegram code 48213', '2024-05-01', " +
        seen + ", '48213', 'Telegram', 1)");
  }
  auto store = open_store(file());
  ASSERT_TRUE(store);
  RawDatabase raw(file());
  EXPECT_EQ(raw.value("PRAGMA user_version"), std::to_string(kHistorySchemaVersion));
  const auto found = store->find({.from = utf8_to_ansi("ｔｅｌｅｇｒａｍ")});
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].site_name, "接口3");
  EXPECT_EQ(found[0].code, std::optional<Text>("48213"));
  EXPECT_EQ(store->find({.from = "code 4"}).size(), 1U);
  EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
}

TEST_F(HistoryStoreTest, ANewerFileIsRefusedAndLeftAlone) {
  std::filesystem::create_directories(file().parent_path());
  {
    RawDatabase raw(file());
    raw.run("CREATE TABLE future (x); PRAGMA user_version = 7;");
  }
  const HistoryStore::Opened opened = HistoryStore::open(file());
  EXPECT_FALSE(opened.store);
  ASSERT_TRUE(opened.fault);
  EXPECT_EQ(opened.fault->kind, HistoryFaultKind::newer_schema);
  EXPECT_NE(opened.fault->english.find(
                "newer version of this program (schema 7; this one reads up to 2)"),
            std::string::npos)
      << opened.fault->english;
  RawDatabase raw(file());
  EXPECT_EQ(raw.value("PRAGMA user_version"), "7");
  EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_schema WHERE name = 'messages'"), "0");
}

}  // namespace
}  // namespace sms::test
