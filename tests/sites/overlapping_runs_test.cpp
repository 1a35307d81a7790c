// Runs that overlap on many threads keep their pages, lists and fields apart.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sample_sites/sample_sites.h"
#include "sites/site_runs.h"
#include "support/sample_page_reader.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

class OverlappingRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    SampleSitesOptions options;
    options.message_interval = std::chrono::hours(1);  // the same first message all along
    sites_ = std::make_unique<SampleSites>(options);
    sites_->start();
    urls_ = SiteUrls{
        {sites_->base_url(1), sites_->base_url(2), sites_->base_url(3), sites_->base_url(4)}};
  }

  // A little delay on every answer, so that runs really wait side by side.
  void slow_down_all() {
    for (int interface_number = 1; interface_number <= 4; ++interface_number) {
      sites_->set_response_delay(interface_number, std::chrono::milliseconds(30));
    }
  }

  std::unique_ptr<SampleSites> sites_;
  SiteUrls urls_;
};

TEST_F(OverlappingRuns, MessageRunsOnManyThreadsEachLogTheirOwnNumber) {
  struct Job {
    int interface_number;
    std::string number;
    std::string expected_entry;
  };
  std::vector<Job> jobs;
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    const auto numbers = published_numbers(*sites_, interface_number);
    for (std::size_t pick = 0; pick < 4; ++pick) {
      const std::string& number = numbers.at(pick * 3);
      const FirstMessage first = published_first_message(*sites_, interface_number, number);
      jobs.push_back(
          {interface_number, number, entry_utf8(number, first.source, first.content, first.time)});
    }
  }
  slow_down_all();

  constexpr int kThreads = 8;
  constexpr int kRunsPerThread = 12;
  std::atomic<int> mismatches{0};
  std::vector<std::string> failures[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int run = 0; run < kRunsPerThread; ++run) {
        const Job& job = jobs[static_cast<std::size_t>(t * 5 + run * 3) % jobs.size()];
        const std::string logged =
            logged_utf8(fetch_message(job.interface_number, urls_, job.number), job.number);
        if (logged != job.expected_entry) {
          ++mismatches;
          failures[t].push_back(logged);
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches.load(), 0);
  for (const auto& list : failures) {
    for (const auto& failure : list) {
      ADD_FAILURE() << failure;
    }
  }
}

// Number runs of several interfaces at once while message runs go on: every
// run gives its own interface's whole list.
TEST_F(OverlappingRuns, NumberRunsAtOnceEachGiveTheirWholeList) {
  std::map<int, std::vector<NumberRow>> expected;
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    const std::string country = interface_number >= 3 ? " +86" : "+86";
    const auto numbers = published_numbers(*sites_, interface_number);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      expected[interface_number].push_back(row_of(std::to_string(i + 1), country, numbers[i]));
    }
  }
  slow_down_all();

  std::vector<std::thread> threads;
  std::mutex mutex;
  std::vector<std::pair<int, NumberRunResult>> results;
  for (int round = 0; round < 2; ++round) {
    for (int interface_number = 1; interface_number <= 4; ++interface_number) {
      threads.emplace_back([&, interface_number] {
        NumberRunResult result = fetch_numbers(interface_number, urls_);
        std::lock_guard lock(mutex);
        results.emplace_back(interface_number, std::move(result));
      });
      threads.emplace_back([&, interface_number] {
        fetch_message(interface_number, urls_, utf8(expected[interface_number].front().number));
      });
    }
  }
  for (auto& thread : threads) {
    thread.join();
  }

  ASSERT_EQ(results.size(), 8u);
  for (const auto& [interface_number, result] : results) {
    EXPECT_TRUE(result.site_answered());
    EXPECT_EQ(result.interface_number, interface_number);
    EXPECT_EQ(result.rows, expected[interface_number]) << "interface " << interface_number;
  }
}

// Many runs of one number at once, as polling starts them: each gives the
// same whole entry.
TEST_F(OverlappingRuns, PollingStyleRunsEachGiveAWholeEntry) {
  const std::string number = published_numbers(*sites_, 4).front();
  const FirstMessage first = published_first_message(*sites_, 4, number);
  slow_down_all();
  std::vector<std::string> logged(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < logged.size(); ++i) {
    threads.emplace_back(
        [&, i] { logged[i] = logged_utf8(fetch_message(4, urls_, number), number); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const std::string& entry : logged) {
    EXPECT_EQ(entry, entry_utf8(number, first.source, first.content, first.time));
  }
}

}  // namespace
}  // namespace sms::test
