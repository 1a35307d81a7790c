// Calls on several threads at once: stops that belong to whoever made the
// requests, and the shared pool of request objects with their kept
// connections.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/outcome.h"
#include "support/recording_server.h"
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
  // The task copies url and options because callers pass temporaries that are gone before the
  // thread reads them. The copy of options is shallow, so a session given in reuse_object must
  // outlive the returned future. The pointers set here replace whatever the caller put in those
  // fields.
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

// Status 0 with no headers and no body: a stopped call must not leave part of an answer behind.
void expect_cancelled(const Outcome& outcome) {
  EXPECT_EQ(outcome.failure, HttpFailure::cancelled);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.headers, "");
  EXPECT_TRUE(outcome.body.empty());
}

// GoogleTest builds a new fixture for each test, so both servers start with no requests and no
// connections counted.
class Stopping : public ::testing::Test {
 protected:
  RecordingServer silent_{[](const RecordedRequest&) { return Reply{"", true}; }};
  RecordingServer healthy_;
};

TEST_F(Stopping, EndsAWaitingRequestAtOnceAndRefusesAStoppedOne) {
  std::stop_source stop;
  // A minute of time-out: only the stop can end this call in time.
  std::future<Outcome> waiting =
      start_call(silent_.url(), {.timeout_seconds = 60, .stop = stop.get_token()});
  // Without this wait the stop could come before the request is sent, and the test would only
  // repeat the refusal checked below.
  ASSERT_TRUE(silent_.wait_for_requests(1));
  stop.request_stop();
  // The timed wait comes before get(), which would block without a limit. On failure the future's
  // destructor still waits for the call to end.
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready) << "the call was not ended";
  expect_cancelled(waiting.get());

  std::future<Outcome> refused = start_call(healthy_.url(), {.stop = stop.get_token()});
  ASSERT_EQ(refused.wait_for(10s), std::future_status::ready);
  expect_cancelled(refused.get());
  EXPECT_EQ(healthy_.connections_accepted(), 0) << "a stopped call never reaches the network";

  EXPECT_EQ(test::fetch(healthy_.url()).status, 200) << "a call of no one's stop goes on";
}

TEST_F(Stopping, ReachesEveryRequestOfTheOwner) {
  std::stop_source stop;
  // Declared before the futures, so it is destroyed after them: their destructors wait for calls
  // that may still use it.
  HttpSession session;
  std::vector<std::future<Outcome>> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(start_call(silent_.url("/" + std::to_string(i)),
                                 {.timeout_seconds = 60, .stop = stop.get_token()}));
  }
  waiting.push_back(
      start_call(silent_.url("/session"),
                 {.timeout_seconds = 60, .reuse_object = &session, .stop = stop.get_token()}));
  ASSERT_TRUE(silent_.wait_for_requests(waiting.size()));
  stop.request_stop();
  for (std::future<Outcome>& call : waiting) {
    ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
    expect_cancelled(call.get());
  }
  EXPECT_EQ(test::fetch(healthy_.url(), {.reuse_object = &session}).status, 200)
      << "the session survives a stop";
}

// Two owners with requests in flight on the same server: one stops its own,
// the other's are answered as if nothing happened.
TEST_F(Stopping, OneOwnersStopLeavesTheOtherOwnersRequestsAlone) {
  RecordingServer server([](const RecordedRequest& request) {
    if (request.request_line().find("/closing/") != std::string::npos) {
      return Reply{"", true};  // only a stop ends these
    }
    // The pause starts when the request is handled, so the stop below normally falls inside it.
    std::this_thread::sleep_for(1500ms);  // still waiting when the other owner stops
    return test::http_reply(200, "carried on");
  });
  std::stop_source closing_owner;
  std::stop_source other_owner;
  std::vector<std::future<Outcome>> closing;
  std::vector<std::future<Outcome>> other;
  for (int i = 0; i < 3; ++i) {
    closing.push_back(start_call(server.url("/closing/" + std::to_string(i)),
                                 {.timeout_seconds = 60, .stop = closing_owner.get_token()}));
    other.push_back(start_call(server.url("/other/" + std::to_string(i)),
                               {.timeout_seconds = 60, .stop = other_owner.get_token()}));
  }
  // All six requests must have arrived, or the stop could miss a closing call that is still on its
  // way.
  ASSERT_TRUE(server.wait_for_requests(6));
  closing_owner.request_stop();
  for (std::future<Outcome>& call : closing) {
    ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
    expect_cancelled(call.get());
  }
  for (std::future<Outcome>& call : other) {
    ASSERT_EQ(call.wait_for(30s), std::future_status::ready);
    const Outcome outcome = call.get();
    EXPECT_EQ(outcome.failure, HttpFailure::none);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, test::bytes_of("carried on"));
  }
}

// Stops at random moments against calls that keep coming: every call ends
// either whole or stopped, never half of each.
TEST_F(Stopping, RacingWithCallsLeavesEachOneWholeOrCancelled) {
  std::mutex mutex;
  auto source = std::make_shared<std::stop_source>();  // guarded by mutex
  // A token keeps its stop state alive, so a worker can go on using one after the source has been
  // replaced.
  auto current_token = [&] {
    std::lock_guard lock(mutex);
    return source->get_token();
  };
  std::atomic<bool> done{false};
  std::vector<std::future<int>> workers;
  for (int w = 0; w < 4; ++w) {
    workers.push_back(std::async(std::launch::async, [this, w, &current_token] {
      HttpSession session;
      int completed = 0;
      for (int i = 0; i < 40; ++i) {
        // Neither starting value is an accepted outcome, so a call that leaves them unwritten
        // fails the checks below.
        int status = -1;
        HttpFailure failure = HttpFailure::object_creation;
        const Bytes body =
            http_request(healthy_.url(), {.status_code = &status,
                                          .reuse_object = w % 2 == 0 ? &session : nullptr,
                                          .failure = &failure,
                                          .stop = current_token()});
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
  std::thread stopper([&] {
    while (!done) {
      std::shared_ptr<std::stop_source> stopped;
      {
        std::lock_guard lock(mutex);
        // The fresh source goes in before the old one is stopped, so later calls get a live token.
        // Calls holding the old one have about 2 ms to finish, be under way or not yet have begun
        // when the stop comes.
        stopped = std::exchange(source, std::make_shared<std::stop_source>());
      }
      std::this_thread::sleep_for(2ms);
      // Made outside the lock, since request_stop runs registered callbacks on this thread and
      // workers need the mutex for their next token.
      stopped->request_stop();
      std::this_thread::sleep_for(5ms);
    }
  });
  for (std::future<int>& worker : workers) {
    if (worker.wait_for(60s) != std::future_status::ready) {
      // Not a fatal assertion: returning here would destroy a joinable std::thread, which ends the
      // whole program.
      ADD_FAILURE() << "a worker did not finish";
    }
  }
  // Set only after the waits, so stops keep coming while the workers run, and before join, which
  // would otherwise never return.
  done = true;
  stopper.join();
  for (std::future<int>& worker : workers) {
    worker.get();
  }
}

TEST(ConcurrentCalls, EachGetsItsOwnAnswerOverSharedConnections) {
  // The server echoes the request line, so an answer handed to the wrong call shows in its body.
  RecordingServer server(
      [](const RecordedRequest& request) { return test::http_reply(200, request.request_line()); });
  std::vector<std::future<void>> workers;
  for (int w = 0; w < 6; ++w) {
    workers.push_back(std::async(std::launch::async, [&server, w] {
      HttpSession session;
      for (int i = 0; i < 25; ++i) {
        const std::string path = "/w" + std::to_string(w) + "/" + std::to_string(i);
        int status = 0;
        // Workers 0 and 1 each keep a session; the other four pass none and so rely on the shared
        // pool.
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
  // Six workers with 25 calls each make 150, so a request sent twice would show here too. One
  // connection per request would also be 150, far above the limit of 24 below.
  EXPECT_EQ(server.requests().size(), 150U);
  EXPECT_LE(server.connections_accepted(), 6 * 4) << "connections are kept and reused";
}

}  // namespace
}  // namespace sms
