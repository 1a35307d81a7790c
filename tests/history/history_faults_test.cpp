// What goes wrong with the history is said in one line, and the program can
// go on: broken files moved aside and a new one started, a folder that
// cannot be written, a file locked past the time-out, a full disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "history/history_store.h"
#include "history_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class HistoryFaultsTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder_.path() / "history.sqlite3"; }

  // The files beside the history named history.sqlite3.broken-*.
  std::vector<fs::path> moved_aside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("history.sqlite3.broken-", 0) == 0 && name.find("-wal") == std::string::npos) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  static std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content(static_cast<std::size_t>(fs::file_size(path)), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
  }

  TemporaryFolder folder_;
};

TEST_F(HistoryFaultsTest, AFileThatIsNoDatabaseIsMovedAsideAndANewOneStarted) {
  const std::string garbage(8192, 'x');
  folder_.write("history.sqlite3", garbage);
  HistoryStore::Opened opened = HistoryStore::open(file());
  ASSERT_TRUE(opened.store);
  ASSERT_TRUE(opened.notice);
  EXPECT_EQ(opened.notice->kind, HistoryFaultKind::moved_aside);
  const std::vector<fs::path> broken = moved_aside();
  ASSERT_EQ(broken.size(), 1U);
  EXPECT_EQ(read_all(broken[0]), garbage);
  // Both paths are said, in English and in Chinese.
  EXPECT_NE(opened.notice->english.find(file().string()), std::string::npos);
  EXPECT_NE(opened.notice->english.find(broken[0].string()), std::string::npos);
  EXPECT_NE(opened.notice->chinese.find(broken[0].string()), std::string::npos);
  EXPECT_EQ(opened.notice->english.find('\n'), std::string::npos);
  EXPECT_EQ(opened.store->store(page({message("1069", "验证码 731508")})), 1);
  EXPECT_EQ(opened.store->count(), 1);
}

TEST_F(HistoryFaultsTest, AFileThatFailsItsCheckIsMovedAside) {
  {
    auto store = open_store(file());
    for (int i = 0; i < 200; ++i) {
      std::vector<HistoryMessage> messages;
      for (int j = 0; j < 20; ++j) {
        messages.push_back(message("1069", "验证码 " + std::to_string(100000 + i * 20 + j) +
                                               " 这是一条很长的短信，用来占满几页数据库文件"));
      }
      store->store(page(messages));
    }
  }  // the last connection closed: the log is in the file
  const auto size = fs::file_size(file());
  ASSERT_GT(size, 16 * 4096U);
  {
    std::fstream damage(file(), std::ios::in | std::ios::out | std::ios::binary);
    damage.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096));
    const std::string noise(4096, '\x5A');
    damage.write(noise.data(), static_cast<std::streamsize>(noise.size()));
  }
  HistoryStore::Opened opened = HistoryStore::open(file(), {.check_integrity = true});
  ASSERT_TRUE(opened.store);
  ASSERT_TRUE(opened.notice);
  EXPECT_EQ(opened.notice->kind, HistoryFaultKind::moved_aside);
  EXPECT_EQ(moved_aside().size(), 1U);
  EXPECT_EQ(opened.store->count(), 0);
  RawDatabase raw(file());
  EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
}

// A folder its user cannot write to. Root writes anywhere, so as root the
// store is opened by a child process that has become nobody.
TEST_F(HistoryFaultsTest, AFolderThatCannotBeWrittenIsSaidAndNothingMade) {
  const fs::path locked = folder_.path() / "read-only";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  ::chmod(folder_.path().c_str(), 0755);
  const fs::path inside = locked / "sms-receiver" / "history.sqlite3";
  const auto open_there = [&inside]() -> int {
    const HistoryStore::Opened opened = HistoryStore::open(inside);
    if (opened.store || !opened.fault || opened.fault->kind != HistoryFaultKind::unwritable ||
        opened.fault->english.find(inside.string()) == std::string::npos) {
      return 1;
    }
    return 0;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(open_there(), 0);
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
        ::_exit(3);
      }
      ::_exit(open_there());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_FALSE(fs::exists(locked / "sms-receiver"));
  ::chmod(locked.c_str(), 0755);
}

TEST_F(HistoryFaultsTest, AFileLockedPastTheTimeOutIsSaid) {
  auto store = open_store(file(), {.busy_timeout = 100ms});
  ASSERT_TRUE(store);
  RawDatabase other(file());
  other.run("BEGIN IMMEDIATE");
  try {
    store->store(page({message("1069", "验证码 731508")}));
    ADD_FAILURE() << "stored through another's lock";
  } catch (const HistoryFailure& failure) {
    EXPECT_EQ(failure.fault().kind, HistoryFaultKind::locked);
    EXPECT_NE(failure.fault().english.find("locked by another program"), std::string::npos);
  }
  other.run("ROLLBACK");
  // Reading never waits for a writer.
  other.run(
      "BEGIN IMMEDIATE; INSERT INTO messages (site_id, site_name, number, sender, content, "
      "time, seen, same_key) VALUES ('a', 'a', '1', 's', 'c', 't', 0, 0)");
  EXPECT_EQ(store->count(), 0);
  other.run("COMMIT");
  EXPECT_EQ(store->count(), 1);
}

TEST_F(HistoryFaultsTest, AFullDiskIsSaidAndWhatWasStoredStays) {
  auto store = open_store(file(), {.max_pages = 40});
  ASSERT_TRUE(store);
  std::int64_t stored = 0;
  try {
    for (int i = 0; i < 1000; ++i) {
      std::vector<HistoryMessage> messages;
      for (int j = 0; j < 20; ++j) {
        messages.push_back(message("1069", "验证码 " + std::to_string(100000 + i * 20 + j)));
      }
      stored += store->store(page(messages));
    }
    ADD_FAILURE() << "the file never filled";
  } catch (const HistoryFailure& failure) {
    EXPECT_EQ(failure.fault().kind, HistoryFaultKind::full);
    EXPECT_NE(failure.fault().english.find("is full"), std::string::npos);
  }
  EXPECT_GT(stored, 0);
  EXPECT_EQ(store->count(), stored);  // the page that did not fit left nothing half-stored
  RawDatabase raw(file());
  EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace sms::test
