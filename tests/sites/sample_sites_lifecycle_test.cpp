// The sample sites' response delay and their stop while answers wait.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "sample_sites/sample_sites.h"
#include "sites/site_runs.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

SiteUrls urls_of(const SampleSites& sites) {
  return SiteUrls{{sites.base_url(1), sites.base_url(2), sites.base_url(3), sites.base_url(4)}};
}

// Waits until each interface holds back at least its count of responses;
// false when the budget runs out first.
bool held_within(const SampleSites& sites, const std::array<int, 4>& counts,
                 std::chrono::milliseconds budget) {
  const auto until = Clock::now() + budget;
  for (;;) {
    bool all = true;
    for (int interface_number = 1; interface_number <= 4; ++interface_number) {
      all = all && sites.held_responses(interface_number) >= counts[interface_number - 1];
    }
    if (all) {
      return true;
    }
    if (Clock::now() >= until) {
      return false;
    }
    std::this_thread::sleep_for(2ms);
  }
}

TEST(SampleSitesLifecycle, ResponsesWaitOutTheDelayOfTheirInterfaceOnly) {
  SampleSites sites;
  sites.start();
  const SiteUrls urls = urls_of(sites);
  sites.set_response_delay(3, 400ms);

  const auto slow_start = Clock::now();
  const NumberRunResult slow = fetch_numbers(3, urls);
  EXPECT_TRUE(slow.site_answered());
  EXPECT_GE(Clock::now() - slow_start, 400ms);
  EXPECT_FALSE(slow.rows.empty());

  sites.set_response_delay(3, 0ms);
  const NumberRunResult quick = fetch_numbers(3, urls);
  EXPECT_TRUE(quick.site_answered());
  EXPECT_EQ(quick.rows, slow.rows);
}

// A wait far longer than the request time-out, ended early two ways while
// the requests are held: by a shorter delay and by stop(). Either way the
// waiting runs get an answer at once and never time out.
TEST(SampleSitesLifecycle, ShorterDelayReleasesWaitingResponses) {
  SampleSites sites;
  sites.start();
  const SiteUrls urls = urls_of(sites);
  sites.set_response_delay(1, 10min);
  auto run = std::async(std::launch::async, [&] { return fetch_numbers(1, urls); });
  ASSERT_TRUE(held_within(sites, {1, 0, 0, 0}, 15s)) << "the request never reached the site";
  sites.set_response_delay(1, 0ms);
  ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(run.get().site_answered());
}

TEST(SampleSitesLifecycle, StopReleasesWaitingResponsesAndJoins) {
  SampleSites sites;
  sites.start();
  const SiteUrls urls = urls_of(sites);
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    sites.set_response_delay(interface_number, 10min);
  }
  // Each run gives the failures of the pages that brought no response.
  std::vector<std::future<std::vector<UnansweredPage>>> runs;
  for (int i = 0; i < 8; ++i) {
    const int interface_number = i % 4 + 1;
    runs.push_back(std::async(std::launch::async, [&urls, interface_number, i] {
      if (i < 4) {
        return fetch_numbers(interface_number, urls).unanswered;
      }
      const MessageRunResult result = fetch_message(interface_number, urls, "17000000001");
      return result.site_answered() ? std::vector<UnansweredPage>{}
                                    : std::vector<UnansweredPage>{{1, result.failure}};
    }));
  }
  // Every interface holds both its runs' requests (interface 4 its list's
  // pages) before the stop.
  ASSERT_TRUE(held_within(sites, {2, 2, 2, 2}, 15s)) << "the requests never reached the sites";

  auto stopping = std::async(std::launch::async, [&sites] { sites.stop(); });
  ASSERT_EQ(stopping.wait_for(60s), std::future_status::ready) << "stop() hangs";
  for (auto& run : runs) {
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
    for (const UnansweredPage& page : run.get()) {
      EXPECT_NE(page.failure, HttpFailure::timeout) << "a waiting response was not released";
    }
  }
}

TEST(SampleSitesLifecycle, DestroyingRunningSitesStopsThem) {
  int port = 0;
  {
    SampleSites sites;
    sites.start();
    sites.set_response_delay(2, 10min);
    port = sites.port(2);
  }
  const SiteUrls urls = urls_at("http://127.0.0.1:" + std::to_string(port));
  const NumberRunResult result = fetch_numbers(2, urls);
  ASSERT_FALSE(result.site_answered());
  EXPECT_EQ(result.unanswered.front().failure, HttpFailure::connection);
}

}  // namespace
}  // namespace sms::test
