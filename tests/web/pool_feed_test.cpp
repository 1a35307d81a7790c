// A job's calls from a feed (http_request_each): each answer handed on the
// moment its exchange ends, each page with a size bound of its own, the
// feed asked only when there is room and waited for when it asks, at most
// per_server connections to a server, reused.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "support/gathering.h"
#include "support/loopback_sockets.h"
#include "support/recording_server.h"
#include "web/http_pool.h"
#include "web/testing.h"

namespace sms {
namespace {

using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;
using Clock = std::chrono::steady_clock;

// A feed of GETs of /page/0 .. /page/N-1, that notes what it is asked and
// what it gets.
class PageFeed : public HttpCallFeed {
 public:
  PageFeed(const RecordingServer& server, int pages, HttpOptions options = {})
      : server_(server), pages_(pages), options_(std::move(options)) {}

  Offer next(Clock::time_point now) override {
    std::lock_guard lock(mutex_);
    if (pause_after_ >= 0 && offered_ == pause_after_ && !paused_) {
      paused_ = true;
      resume_at_ = now + pause_;
      return {.ask_again = resume_at_};
    }
    if (offered_ == pages_) {
      return {.done = true};
    }
    most_in_hand_ = std::max(most_in_hand_, offered_ + 1 - static_cast<int>(answers_.size()));
    return {.call = HttpCall{server_.url("/page/" + std::to_string(offered_++)), options_}};
  }

  void ended(std::size_t call, HttpAnswer answer) override {
    std::lock_guard lock(mutex_);
    order_.push_back(static_cast<int>(call));
    answers_.push_back(std::move(answer));
    changed_.notify_all();
  }

  // Holds the feed's first `after` calls, then asks to be asked again
  // `pause` later.
  void pause(int after, std::chrono::milliseconds pause) {
    pause_after_ = after;
    pause_ = pause;
  }

  bool wait_for_answers(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return answers_.size() >= count; });
  }

  std::vector<int> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }
  std::vector<HttpAnswer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  int most_in_hand() const {
    std::lock_guard lock(mutex_);
    return most_in_hand_;
  }
  Clock::time_point resume_at() const {
    std::lock_guard lock(mutex_);
    return resume_at_;
  }

 private:
  const RecordingServer& server_;
  const int pages_;
  const HttpOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int offered_ = 0;
  int most_in_hand_ = 0;
  std::vector<int> order_;
  std::vector<HttpAnswer> answers_;
  int pause_after_ = -1;
  std::chrono::milliseconds pause_{0};
  bool paused_ = false;
  Clock::time_point resume_at_{};
};

int page_of(const RecordedRequest& request) {
  const std::string path = test::request_path(request.head);
  return std::stoi(path.substr(path.rfind('/') + 1));
}

TEST(PoolFeed, EachAnswerIsHandedOnAsItsExchangeEnds) {
  // Page 0 is held until the others have been handed on: the job has not
  // ended, yet their answers are there.
  std::promise<void> others_handed_on;
  std::shared_future<void> release = others_handed_on.get_future().share();
  RecordingServer server([release](const RecordedRequest& request) {
    if (page_of(request) == 0) {
      release.wait_for(std::chrono::seconds(20));
    }
    return test::http_reply(200, "page " + std::to_string(page_of(request)));
  });
  PageFeed feed(server, 5);
  std::future<void> job = std::async(std::launch::async, [&] { http_request_each(feed); });
  EXPECT_TRUE(feed.wait_for_answers(4));
  EXPECT_EQ(job.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  others_handed_on.set_value();
  job.get();

  const std::vector<int> order = feed.order();
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order.back(), 0) << "the held page comes last";
  const std::vector<HttpAnswer> answers = feed.answers();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::string body(answers[i].body.begin(), answers[i].body.end());
    EXPECT_EQ(answers[i].failure, HttpFailure::none);
    EXPECT_EQ(answers[i].status, 200);
    EXPECT_EQ(body, "page " + std::to_string(order[i]));
    EXPECT_NE(answers[i].headers.find("Content-Length"), std::string::npos);
  }
}

// Two pages that hold more than one response's bound together, each within
// it: neither shares a budget with the other.
TEST(PoolFeed, EveryPageHasASizeBoundOfItsOwn) {
  constexpr std::size_t kPageBytes = kMaxResponseBytes / 2 + 1024;
  RecordingServer server([](const RecordedRequest& request) {
    return page_of(request) == 2 ? test::http_reply(200, std::string(kMaxResponseBytes + 1, 'y'))
                                 : test::http_reply(200, std::string(kPageBytes, 'x'));
  });
  PageFeed feed(server, 3);
  http_request_each(feed);
  std::vector<HttpAnswer> answers = feed.answers();
  const std::vector<int> order = feed.order();
  ASSERT_EQ(answers.size(), 3u);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (order[i] == 2) {
      EXPECT_EQ(answers[i].failure, HttpFailure::too_large);
      EXPECT_TRUE(answers[i].body.empty());
    } else {
      EXPECT_EQ(answers[i].failure, HttpFailure::none);
      EXPECT_EQ(answers[i].body.size(), kPageBytes);
    }
  }
}

// At most per_server connections at once, and never more than six, each
// reused for the pages after it; a feed that names how many calls it may
// have in hand is asked only when there is room.
TEST(PoolFeed, TheConnectionsLimitIsKeptAndTheConnectionsReused) {
  const struct {
    int pages;
    PoolLimits limits;
    int at_once;
  } cases[] = {
      {12, {.per_server = 2, .in_hand = 2}, 2},
      {30, {.per_server = 50}, 6},
  };
  for (const auto& [pages, limits, at_once] : cases) {
    SCOPED_TRACE(at_once);
    test::Gathering gathering(at_once, pages);
    RecordingServer server([&gathering](const RecordedRequest&) {
      gathering.hold();
      return test::http_reply(200, "ok");
    });
    PageFeed feed(server, pages);
    http_request_each(feed, limits);
    EXPECT_EQ(feed.answers().size(), static_cast<std::size_t>(pages));
    EXPECT_EQ(gathering.most_in_flight(), at_once);
    std::string served_on;  // each request's connection, to tell a fault from a reconnect
    for (const RecordedRequest& request : server.requests()) {
      served_on += std::to_string(request.connection) + " ";
    }
    EXPECT_EQ(server.connections_accepted(), at_once) << served_on;
    if (limits.in_hand < static_cast<std::size_t>(pages)) {
      EXPECT_LE(feed.most_in_hand(), static_cast<int>(limits.in_hand));
    }
  }
}

// A feed that asks to be asked again later gets no exchange of its own sent
// meanwhile (a site that asked to be left alone for a while).
TEST(PoolFeed, AFeedThatAsksToWaitIsAskedAgainOnlyThen) {
  std::mutex mutex;
  std::vector<Clock::time_point> arrivals(6);
  RecordingServer server([&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    arrivals[static_cast<std::size_t>(page_of(request))] = Clock::now();
    return test::http_reply(200, "ok");
  });
  PageFeed feed(server, 6);
  feed.pause(3, std::chrono::milliseconds(300));
  http_request_each(feed, {.in_hand = 6});
  ASSERT_EQ(feed.answers().size(), 6u);
  std::lock_guard lock(mutex);
  for (std::size_t page = 3; page < arrivals.size(); ++page) {
    EXPECT_GE(arrivals[page], feed.resume_at()) << "page " << page;
  }
}

TEST(PoolFeed, TheJobsStopEndsTheCallsInHandAndAsksForNoMore) {
  RecordingServer silent([](const RecordedRequest&) { return Reply{"", true}; });
  std::stop_source stop;
  PageFeed feed(silent, 100, {.timeout_seconds = 60});
  std::future<void> job = std::async(std::launch::async, [&] {
    http_request_each(feed, {.in_hand = 6, .stop = stop.get_token()});
  });
  ASSERT_TRUE(silent.wait_for_requests(6));
  stop.request_stop();
  job.get();
  const std::vector<HttpAnswer> answers = feed.answers();
  EXPECT_EQ(answers.size(), 6u);
  for (const HttpAnswer& answer : answers) {
    EXPECT_EQ(answer.failure, HttpFailure::cancelled);
  }
}

TEST(PoolFeed, ASilentServerCostsOneTimeOutNotOnePerRound) {
  RecordingServer silent([](const RecordedRequest&) { return Reply{"", true}; });
  PageFeed feed(silent, 40, {.timeout_seconds = 1});
  http_request_each(feed, {.in_hand = 6});
  const std::vector<HttpAnswer> answers = feed.answers();
  ASSERT_EQ(answers.size(), 40u);
  for (const HttpAnswer& answer : answers) {
    EXPECT_EQ(answer.failure, HttpFailure::timeout);
  }
  EXPECT_EQ(silent.connections_accepted(), 6);
}

TEST(PoolFeed, WithoutARequestObjectEveryCallFails) {
  RecordingServer server;
  PageFeed feed(server, 4);
  testing::fail_next_request_object_creation();
  http_request_each(feed);
  const std::vector<HttpAnswer> answers = feed.answers();
  ASSERT_EQ(answers.size(), 4u);
  for (const HttpAnswer& answer : answers) {
    EXPECT_EQ(answer.failure, HttpFailure::object_creation);
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace sms
