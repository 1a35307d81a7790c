// Calls on several threads at once: cancellation for shutdown, and the shared
// pool of request objects with their kept connections.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "outcome.h"
#include "recording_server.h"
#include "web/http_request.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using test::Outcome;
using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;

// Runs one call on a thread of its own.
std::future<Outcome> start_call(const Text& url, HttpOptions options = {}) {
  return std::async(std::launch::async, [url, options]() mutable {
    Outcome outcome;
    options.response_headers = &outcome.headers;
    options.status_code = &outcome.status;
    options.received_cookies = &outcome.received_cookies;
    options.failure = &outcome.failure;
    outcome.body = http_request(url, options);
    return outcome;
  });
}

void expect_cancelled(const Outcome& outcome) {
  EXPECT_EQ(outcome.failure, HttpFailure::cancelled);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.headers, "");
  EXPECT_TRUE(outcome.body.empty());
}

class Cancellation : public ::testing::Test {
 protected:
  void TearDown() override { allow_http_requests(); }

  RecordingServer silent_{[](const RecordedRequest&) { return Reply{"", true}; }};
  RecordingServer healthy_;
};

TEST_F(Cancellation, EndsAWaitingRequestAtOnceAndRefusesNewOnesUntilAllowed) {
  // A minute of time-out: only the cancellation can end this call in time.
  std::future<Outcome> waiting = start_call(silent_.url(), {.timeout_seconds = 60});
  ASSERT_TRUE(silent_.wait_for_requests(1));
  cancel_http_requests();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready) << "the call was not ended";
  expect_cancelled(waiting.get());

  std::future<Outcome> refused = start_call(healthy_.url());
  ASSERT_EQ(refused.wait_for(10s), std::future_status::ready);
  expect_cancelled(refused.get());
  EXPECT_EQ(healthy_.connections_accepted(), 0) << "a refused call never reaches the network";

  allow_http_requests();
  EXPECT_EQ(test::fetch(healthy_.url()).status, 200);
}

TEST_F(Cancellation, ReachesEveryRequestInFlight) {
  HttpSession session;
  std::vector<std::future<Outcome>> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(start_call(silent_.url("/" + std::to_string(i)), {.timeout_seconds = 60}));
  }
  waiting.push_back(
      start_call(silent_.url("/session"), {.timeout_seconds = 60, .reuse_object = &session}));
  ASSERT_TRUE(silent_.wait_for_requests(waiting.size()));
  cancel_http_requests();
  for (std::future<Outcome>& call : waiting) {
    ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
    expect_cancelled(call.get());
  }
  allow_http_requests();
  EXPECT_EQ(test::fetch(healthy_.url(), {.reuse_object = &session}).status, 200)
      << "the session survives a cancellation";
}

TEST_F(Cancellation, RacingWithCallsLeavesEachOneWholeOrCancelled) {
  std::atomic<bool> done{false};
  std::vector<std::future<int>> workers;
  for (int w = 0; w < 4; ++w) {
    workers.push_back(std::async(std::launch::async, [this, w] {
      HttpSession session;
      int completed = 0;
      for (int i = 0; i < 40; ++i) {
        int status = -1;
        HttpFailure failure = HttpFailure::object_creation;
        const Bytes body =
            http_request(healthy_.url(), {.status_code = &status,
                                          .reuse_object = w % 2 == 0 ? &session : nullptr,
                                          .failure = &failure});
        if (failure == HttpFailure::none) {
          EXPECT_EQ(status, 200);
          EXPECT_EQ(body, test::bytes_of("ok"));
          ++completed;
        } else {
          EXPECT_EQ(failure, HttpFailure::cancelled);
          EXPECT_EQ(status, 0);
          EXPECT_TRUE(body.empty());
        }
      }
      return completed;
    }));
  }
  std::thread toggler([&done] {
    while (!done) {
      cancel_http_requests();
      std::this_thread::sleep_for(2ms);
      allow_http_requests();
      std::this_thread::sleep_for(5ms);
    }
  });
  for (std::future<int>& worker : workers) {
    if (worker.wait_for(60s) != std::future_status::ready) {
      ADD_FAILURE() << "a worker did not finish";
    }
  }
  done = true;
  toggler.join();
  for (std::future<int>& worker : workers) {
    worker.get();
  }
}

TEST(ConcurrentCalls, EachGetsItsOwnAnswerOverSharedConnections) {
  RecordingServer server(
      [](const RecordedRequest& request) { return test::http_reply(200, request.request_line()); });
  std::vector<std::future<void>> workers;
  for (int w = 0; w < 6; ++w) {
    workers.push_back(std::async(std::launch::async, [&server, w] {
      HttpSession session;
      for (int i = 0; i < 25; ++i) {
        const std::string path = "/w" + std::to_string(w) + "/" + std::to_string(i);
        int status = 0;
        const Bytes body = http_request(
            server.url(path), {.status_code = &status, .reuse_object = w < 2 ? &session : nullptr});
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, test::bytes_of("GET " + path + " HTTP/1.1"));
      }
    }));
  }
  for (std::future<void>& worker : workers) {
    ASSERT_EQ(worker.wait_for(60s), std::future_status::ready);
    worker.get();
  }
  EXPECT_EQ(server.requests().size(), 150U);
  EXPECT_LE(server.connections_accepted(), 6 * 4) << "connections are kept and reused";
}

}  // namespace
}  // namespace sms
