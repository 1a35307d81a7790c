// Runs that overlap on many threads keep their pages, lists and fields apart.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sample_sites/sample_sites.h"
#include "sites/run_outcome.h"
#include "support/recording_controls.h"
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
        RecordingControls controls(job.number);
        run_message_scraper(job.interface_number, SiteContext{urls_, controls});
        const auto log = utf8_all(controls.log());
        if (log != std::vector<std::string>{job.expected_entry}) {
          ++mismatches;
          failures[t].push_back(log.empty() ? "(nothing)" : log.front());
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

// Number runs of several interfaces filling one shared list while message runs
// go on: every row stays whole and belongs to its own run's page.
TEST_F(OverlappingRuns, NumberRunsSharingTheListKeepEachRowWhole) {
  std::map<int, std::vector<std::string>> numbers;
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    numbers[interface_number] = published_numbers(*sites_, interface_number);
  }
  slow_down_all();

  RecordingControls shared_list;
  std::vector<std::thread> threads;
  for (int round = 0; round < 2; ++round) {
    for (int interface_number = 1; interface_number <= 4; ++interface_number) {
      threads.emplace_back([&, interface_number] {
        run_number_scraper(interface_number, SiteContext{urls_, shared_list});
      });
      threads.emplace_back([&, interface_number] {
        RecordingControls controls(numbers[interface_number].front());
        run_message_scraper(interface_number, SiteContext{urls_, controls});
      });
    }
  }
  for (auto& thread : threads) {
    thread.join();
  }

  EXPECT_TRUE(shared_list.log().empty());
  std::map<std::string, int> seen;
  std::size_t expected_rows = 0;
  for (const auto& [interface_number, list] : numbers) {
    expected_rows += 2 * list.size();
  }
  const auto rows = shared_list.rows();
  ASSERT_EQ(rows.size(), expected_rows);
  for (const ListRow& row : rows) {
    // The row's number is the sequence-th number of the interface its country
    // and number say it came from.
    bool found = false;
    for (const auto& [interface_number, list] : numbers) {
      const std::size_t k = std::stoul(row.sequence);
      const std::string country = interface_number >= 3 ? " +86" : "+86";
      if (k >= 1 && k <= list.size() && list[k - 1] == row.number && row.country == country) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << row.sequence << "|" << row.country << "|" << row.number;
    ++seen[row.country + row.number];
  }
  for (const auto& [key, count] : seen) {
    EXPECT_EQ(count, 2) << key;
  }
}

// Scrapers called the way the window calls them: through the void functions,
// on threads of their own, all writing into one set of controls.
TEST_F(OverlappingRuns, WindowStyleRunsAppendWholeEntries) {
  const std::string number = published_numbers(*sites_, 4).front();
  const FirstMessage first = published_first_message(*sites_, 4, number);
  slow_down_all();
  RecordingControls window(number);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] { fetch_message_4(SiteContext{urls_, window}); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  const auto log = utf8_all(window.log());
  ASSERT_EQ(log.size(), 16u);
  for (const std::string& entry : log) {
    EXPECT_EQ(entry, entry_utf8(number, first.source, first.content, first.time));
  }
}

}  // namespace
}  // namespace sms::test
