// The road from worker runs to the window's thread: the inbox and the
// tracked worker threads, on their own.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/run_inbox.h"
#include "app/worker_runs.h"
#include "window_test_support.h"

namespace sms::test {
namespace {

// Four threads post 200 numbered jobs each. Order is checked within one poster's jobs; how the
// posters interleave is left open. The jobs write to delivered and off_thread without a lock,
// which is sound only while they run on this one thread.
TEST(RunInbox, DeliversEveryPostOnTheInboxThreadInTheOrderOfEachPoster) {
  RunInbox inbox;
  const std::thread::id inbox_thread = std::this_thread::get_id();
  constexpr int kPosters = 4;
  constexpr int kPosts = 200;
  std::vector<std::vector<int>> delivered(kPosters);
  bool off_thread = false;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kPosts; ++i) {
        inbox.post([&, p, i] {
          off_thread = off_thread || std::this_thread::get_id() != inbox_thread;
          delivered[static_cast<std::size_t>(p)].push_back(i);
        });
      }
    });
  }
  for (std::thread& poster : posters) {
    poster.join();
  }
  ASSERT_TRUE(wait_until([&] {
    for (const auto& list : delivered) {
      // Reaching 200 ends the wait; the exact size check afterwards also notices a job that was
      // delivered twice by then.
      if (list.size() < kPosts) {
        return false;
      }
    }
    return true;
  }));
  EXPECT_FALSE(off_thread);
  for (const auto& list : delivered) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) {
      EXPECT_EQ(list[static_cast<std::size_t>(i)], i);
    }
  }
}

TEST(RunInbox, NothingRunsOnceClosed) {
  RunInbox inbox;
  int runs = 0;
  inbox.post([&] { ++runs; });  // queued, not yet delivered
  inbox.close();
  // Posts from another thread, as a worker still busy at closing time would. The join comes before
  // the turn of the event loop, so both posts have had their chance to be delivered.
  std::thread late([&] { inbox.post([&] { ++runs; }); });
  late.join();
  take_one_turn();  // where a delivery would run
  EXPECT_EQ(runs, 0);
}

TEST(WorkerRuns, TracksRunsUntilTheyEndAndWaitsForThemOnClose) {
  WorkerRuns runs;
  std::atomic<bool> release{false};
  std::atomic<int> finished{0};
  for (int i = 0; i < 3; ++i) {
    runs.start([&] {
      // Blocks while the flag is false, which keeps all three runs alive for the count below. A
      // run that gets here after the release goes straight through.
      release.wait(false);
      ++finished;
    });
  }
  EXPECT_EQ(runs.running(), 3);
  release = true;
  release.notify_all();
  runs.close_and_wait();
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(runs.running(), 0);

  runs.start([&] { ++finished; });  // refused after the close
  EXPECT_EQ(runs.running(), 0);
  EXPECT_EQ(finished, 3);
}

}  // namespace
}  // namespace sms::test
