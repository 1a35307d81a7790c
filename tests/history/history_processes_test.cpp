// Processes at once on one history: two writers storing the same pages
// store each message once and lose none; a writer killed mid-write leaves a
// file that opens, passes its check and holds every page it committed.

#include <gtest/gtest.h>

#include <csignal>
#include <set>

#include "history/history_store.h"
#include "history_test_support.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

TEST(HistoryProcesses, TwoWritersAtOnceStoreEveryMessageOnce) {
  TemporaryFolder folder;
  const auto file = folder.path() / "history.sqlite3";
  ASSERT_TRUE(open_store(file));  // made before, so neither writer makes the schema alone
  constexpr int kPages = 150;
  ChildProcess first(HISTORY_TEST_WRITER, {file.string(), "first", std::to_string(kPages)});
  ChildProcess second(HISTORY_TEST_WRITER, {file.string(), "second", std::to_string(kPages)});
  EXPECT_EQ(first.wait(60s), std::optional<int>(0)) << first.err();
  EXPECT_EQ(second.wait(60s), std::optional<int>(0)) << second.err();
  auto store = open_store(file);
  const std::vector<HistoryEntry> all = store->find({});
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kPages * 20));
  std::set<Text> contents;
  for (const HistoryEntry& entry : all) {
    contents.insert(entry.message.content);
  }
  EXPECT_EQ(contents.size(), all.size());
  RawDatabase raw(file);
  EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
}

TEST(HistoryProcesses, AWriterKilledMidWriteLeavesEveryCommittedPage) {
  TemporaryFolder folder;
  const auto file = folder.path() / "history.sqlite3";
  for (int round = 0; round < 3; ++round) {
    const std::string name = "writer" + std::to_string(round);
    ChildProcess writer(HISTORY_TEST_WRITER, {file.string(), name, "0"});
    ASSERT_TRUE(writer.wait_for_output("stored " + std::to_string(20 + round * 7) + "\n", 60s))
        << writer.err();
    writer.send_signal(SIGKILL);
    EXPECT_EQ(writer.wait(10s), std::nullopt);  // killed, not ended
    // The pages it said it committed; it may have committed one more.
    const std::string out = writer.out();
    const auto last = out.rfind("stored ");
    const int committed = std::stoi(out.substr(last + 7));
    RawDatabase raw(file);
    EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
    const int rows =
        std::stoi(raw.value("SELECT count(*) FROM messages WHERE content LIKE '" + name + " %'"));
    EXPECT_GE(rows, committed * 20) << name;
    EXPECT_LE(rows, (committed + 1) * 20) << name;
    EXPECT_EQ(rows % 20, 0) << "a page half stored";
  }
  auto store = open_store(file, {.check_integrity = true});
  ASSERT_TRUE(store);
  EXPECT_GT(store->find({.from = "writer2"}).size(), 0U);
}

}  // namespace
}  // namespace sms::test
