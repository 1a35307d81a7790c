// The writer thread: pages stored in the order given, a fault said once and
// the history then left alone, a broken file's notice said and the writing
// going on.

#include "history/history_writer.h"

#include <gtest/gtest.h>

#include <mutex>

#include "history_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

class Said {
 public:
  HistoryWriter::Said callback() {
    return [this](const HistoryFault& fault) {
      std::lock_guard lock(mutex_);
      faults_.push_back(fault);
    };
  }
  std::vector<HistoryFault> faults() {
    std::lock_guard lock(mutex_);
    return faults_;
  }

 private:
  std::mutex mutex_;
  std::vector<HistoryFault> faults_;
};

TEST(HistoryWriter, StoresEveryPageQueued) {
  TemporaryFolder folder;
  const auto file = folder.path() / "sms-receiver" / "history.sqlite3";
  Said said;
  {
    HistoryWriter writer(file, {}, said.callback());
    for (int i = 0; i < 50; ++i) {
      writer.store(page({message("1069", "验证码 " + std::to_string(100000 + i)),
                         message("1069", "验证码 731508")}));
    }
    writer.wait_until_idle();
    EXPECT_TRUE(writer.working());
    writer.store(page({message("1069", "the last one")}));
  }  // the writer stores what is queued before it ends
  EXPECT_TRUE(said.faults().empty());
  auto store = open_store(file);
  EXPECT_EQ(store->count(), 52);
}

TEST(HistoryWriter, AFaultIsSaidOnceAndTheHistoryLeftAlone) {
  TemporaryFolder folder;
  const auto file = folder.path() / "history.sqlite3";
  {
    RawDatabase raw(file);
    raw.run("PRAGMA user_version = 9");
  }
  Said said;
  HistoryWriter writer(file, {}, said.callback());
  for (int i = 0; i < 5; ++i) {
    writer.store(page({message("1069", "验证码 731508")}));
  }
  writer.wait_until_idle();
  EXPECT_FALSE(writer.working());
  ASSERT_EQ(said.faults().size(), 1U);
  EXPECT_EQ(said.faults()[0].kind, HistoryFaultKind::newer_schema);
  EXPECT_FALSE(said.faults()[0].chinese.empty());
}

TEST(HistoryWriter, ABrokenFileIsSaidAndANewOneWritten) {
  TemporaryFolder folder;
  const auto file = folder.write("history.sqlite3", std::string(4096, '\0') + "not a database");
  Said said;
  {
    HistoryWriter writer(file, {.check_integrity = true}, said.callback());
    writer.store(page({message("1069", "验证码 731508")}));
    writer.wait_until_idle();
    EXPECT_TRUE(writer.working());
  }
  ASSERT_EQ(said.faults().size(), 1U);
  EXPECT_EQ(said.faults()[0].kind, HistoryFaultKind::moved_aside);
  EXPECT_EQ(open_store(file)->count(), 1);
}

}  // namespace
}  // namespace sms::test
