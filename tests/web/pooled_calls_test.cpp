// The calls of one job made together (http_request_all): a few connections
// shared and reused, and every call exactly what it would be on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <stop_token>
#include <string>
#include <vector>

#include "support/gathering.h"
#include "support/local_servers.h"
#include "support/loopback_sockets.h"
#include "support/outcome.h"
#include "support/recording_server.h"
#include "web/http_request.h"
#include "web/testing.h"

namespace sms {
namespace {

using test::Outcome;
using test::RecordedRequest;
using test::RecordingServer;
using test::RefusingPort;
using test::Reply;

// Runs batches of calls through http_request_all and checks what each call reports, how many
// connections the batch opens and what the server receives. Job ties each call to an Outcome of
// its own, and its run method makes the batch within a time budget and files the bodies by
// position. Most connection counts rest on ten calls meeting a limit of six, which leaves four
// waiting.
constexpr int kPages = 10;
// Has to equal the limit http_request_all keeps, since the tests compare with it exactly.
constexpr int kConnectionsAtOnce = 6;

// The outputs of every call of a job, asked for as test::fetch asks for them.
struct Job {
  std::vector<HttpCall> calls;
  // The calls hold addresses of these elements, so the vector must not be resized after
  // construction, and a copied Job would still write into the original's outcomes.
  std::vector<Outcome> outcomes;

  // Members are initialised in the order of their declaration, so calls is filled before its size
  // is used; given has been moved from by then.
  explicit Job(std::vector<HttpCall> given) : calls(std::move(given)), outcomes(calls.size()) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      calls[i].options.response_headers = &outcomes[i].headers;
      calls[i].options.status_code = &outcomes[i].status;
      calls[i].options.received_cookies = &outcomes[i].received_cookies;
      calls[i].options.failure = &outcomes[i].failure;
    }
  }

  void run() {
    const std::vector<Bytes> bodies = test::within_budget([this](std::stop_token stop) {
      for (HttpCall& call : calls) {
        // A call that brings its own stop token keeps it and does not hear the budget's; the
        // others take the budget's token.
        if (!call.options.stop.stop_possible()) {
          call.options.stop = stop;
        }
      }
      return http_request_all(calls);
    });
    // A failed ASSERT only returns from this function, so the calling test carries on with the
    // outcomes as they are.
    ASSERT_EQ(bodies.size(), calls.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      outcomes[i].body = bodies[i];
    }
  }
};

// Each call gets a copy of the options, so a pointer set in them would be shared by all ten calls.
std::vector<HttpCall> pages_of(const RecordingServer& server, HttpOptions options = {}) {
  std::vector<HttpCall> calls;
  for (int page = 1; page <= kPages; ++page) {
    calls.push_back({server.url("/index/" + std::to_string(page)), options});
  }
  return calls;
}

TEST(PooledCalls, SixConnectionsAtOnceAtMostAndReusedForTheRest) {
  test::Gathering gathering(kConnectionsAtOnce, kPages);
  RecordingServer server([&gathering](const RecordedRequest& request) {
    // Holding the requests makes them overlap. With instant answers fewer than six connections
    // could do all the work, and the exact counts below would not hold.
    gathering.hold();
    return test::http_reply(200, request.request_line());
  });
  Job job(pages_of(server));
  job.run();

  for (int page = 1; page <= kPages; ++page) {
    const Outcome& outcome = job.outcomes[static_cast<std::size_t>(page - 1)];
    EXPECT_EQ(outcome.failure, HttpFailure::none);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, test::bytes_of("GET /index/" + std::to_string(page) + " HTTP/1.1"))
        << "bodies come back in the order of the calls";
  }
  EXPECT_EQ(gathering.most_in_flight(), kConnectionsAtOnce);
  EXPECT_EQ(server.connections_accepted(), kConnectionsAtOnce)
      << "the four calls after the first six reuse their connections";
  EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kPages));
}

// Every kind of call, made alone and then all together: the same request on
// the wire and the same outputs, failures included.
TEST(PooledCalls, EachCallIsExactlyWhatItIsAlone) {
  RecordingServer server([](const RecordedRequest& request) {
    const std::string line = request.request_line();
    // Tested before the paths, so a HEAD request gets a reply without a body whatever its path.
    if (line.rfind("HEAD", 0) == 0) {
      return test::http_reply(200);
    }
    if (line.find("/cookie") != std::string::npos) {
      return test::http_reply(200, "set", {"Set-Cookie: s=1; Path=/"});
    }
    if (line.find("/missing") != std::string::npos) {
      return test::http_reply(404, "no such page");
    }
    if (line.find("/moved") != std::string::npos) {
      return test::http_reply(302, "moved", {"Location: /elsewhere"});
    }
    if (line.find("/big") != std::string::npos) {
      return test::http_reply(200, std::string(64, 'x'));
    }
    // Echoes the posted text, so the comparison of bodies also covers what was sent.
    return test::http_reply(200, "ok:" + request.body);
  });
  RefusingPort refusing;
  RecordingServer wanting_credentials(
      [](const RecordedRequest&) { return test::http_reply(407, "", {"Connection: close"}); });

  // Fresh inputs for every run: the calls write their cookie and header
  // texts back.
  struct Inputs {
    // The reply to /cookie sets s=1, which replaces s=0 in the text written back, so a second run
    // on the same inputs would send something else.
    Text cookies = "Cookie: a=1; s=0";
    Text headers = "x-first: 1\r\nreferer: here";
    // Less than the 64 bytes of /big, so that call ends as too_large.
    std::atomic<long long> budget{16};
  };
  // The options point into the given inputs, which must outlive the calls. The positions in this
  // list are used as indexes in the checks at the end.
  auto calls_for = [&](Inputs& in) {
    return std::vector<HttpCall>{
        {server.url("/cookie"), {.send_cookies = &in.cookies, .extra_headers = &in.headers}},
        {server.url("/form"), {.method = 1, .post_text = "PhoNum=170"}},
        {server.url("/missing")},
        {server.url("/moved"), {.no_redirect = true}},
        {refusing.url("/index/1")},
        {server.url("/big"), {.shared_body_budget = &in.budget}},
        {server.url("/head"), {.method = 2}},
        {server.url("/via-proxy"), {.proxy_address = wanting_credentials.url("")}},
        {server.url("/via-proxy"), {.proxy_address = refusing.url("")}},
    };
  };

  Inputs alone_inputs;
  std::vector<Outcome> alone;
  for (const HttpCall& call : calls_for(alone_inputs)) {
    alone.push_back(test::fetch(call.url, call.options));
  }
  std::vector<std::string> heads_alone;
  for (const RecordedRequest& request : server.requests()) {
    heads_alone.push_back(request.head + request.body);
  }

  Inputs together_inputs;
  Job job(calls_for(together_inputs));
  job.run();
  std::vector<std::string> heads_together;
  for (const RecordedRequest& request : server.requests()) {
    heads_together.push_back(request.head + request.body);
  }
  // The server has recorded both runs in one list. The first run's requests lead it, so removing
  // as many as were counted then leaves those made together.
  heads_together.erase(heads_together.begin(),
                       heads_together.begin() + static_cast<long>(heads_alone.size()));

  ASSERT_EQ(job.outcomes.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + ": " + job.calls[i].url);
    EXPECT_EQ(job.outcomes[i].failure, alone[i].failure);
    EXPECT_EQ(job.outcomes[i].status, alone[i].status);
    EXPECT_EQ(job.outcomes[i].headers, alone[i].headers);
    EXPECT_EQ(job.outcomes[i].received_cookies, alone[i].received_cookies);
    EXPECT_EQ(job.outcomes[i].body, alone[i].body);
  }
  EXPECT_EQ(together_inputs.cookies, alone_inputs.cookies);
  EXPECT_EQ(together_inputs.headers, alone_inputs.headers);
  // Requests made together may arrive in any order, so both lists are sorted and only their
  // contents compared.
  std::sort(heads_alone.begin(), heads_alone.end());
  std::sort(heads_together.begin(), heads_together.end());
  EXPECT_EQ(heads_together, heads_alone);

  // What the cases are there to show.
  EXPECT_EQ(job.outcomes[2].status, 404);
  EXPECT_EQ(job.outcomes[3].status, 302);
  EXPECT_EQ(job.outcomes[4].failure, HttpFailure::connection);
  EXPECT_EQ(job.outcomes[5].failure, HttpFailure::too_large);
  // The last two calls ask for the same address and differ only in the proxy: one answers 407, the
  // other refuses the connection.
  EXPECT_EQ(job.outcomes[7].failure, HttpFailure::proxy_auth);
  EXPECT_EQ(job.outcomes[8].failure, HttpFailure::proxy_connection);
}

// A silent site costs one time-out, not one per round of six: the calls
// still waiting for a connection give up with the ones ahead of them, and
// never open one of their own.
TEST(PooledCalls, WaitingCallsTimeOutWithTheCallsAheadOfThem) {
  RecordingServer silent([](const RecordedRequest&) { return Reply{"", true}; });
  Job job(pages_of(silent, {.timeout_seconds = 1}));
  job.run();
  for (const Outcome& outcome : job.outcomes) {
    EXPECT_EQ(outcome.failure, HttpFailure::timeout);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.body.empty());
  }
  EXPECT_EQ(silent.connections_accepted(), kConnectionsAtOnce);
}

TEST(PooledCalls, AStopEndsTheRunningAndTheWaitingCalls) {
  RecordingServer silent([](const RecordedRequest&) { return Reply{"", true}; });
  std::stop_source stop;
  // The time-out is far longer than the test needs, so it is the stop that ends the calls.
  // Job::run leaves this token in place.
  Job job(pages_of(silent, {.timeout_seconds = 60, .stop = stop.get_token()}));
  std::future<void> running = std::async(std::launch::async, [&job] { job.run(); });
  // Six requests have arrived by now, so the stop meets six running calls and four waiting ones.
  // Should this fail, the future's destructor waits for the run to finish before job is destroyed,
  // because it was declared later.
  ASSERT_TRUE(silent.wait_for_requests(kConnectionsAtOnce));
  stop.request_stop();
  // Waits for the batch to end, so the outcomes are no longer being written when they are read.
  running.get();
  for (const Outcome& outcome : job.outcomes) {
    EXPECT_EQ(outcome.failure, HttpFailure::cancelled);
    EXPECT_EQ(outcome.status, 0);
  }
  EXPECT_EQ(silent.connections_accepted(), kConnectionsAtOnce);
}

TEST(PooledCalls, WithoutARequestObjectNoCallIsTouched) {
  RecordingServer server;
  // Sized at once, so the addresses handed to the calls below stay valid.
  std::vector<Outcome> outcomes(3);
  std::vector<HttpCall> calls;
  for (Outcome& outcome : outcomes) {
    calls.push_back({server.url(),
                     {.response_headers = &outcome.headers,
                      .status_code = &outcome.status,
                      .failure = &outcome.failure}});
    // Set beforehand so that the object_creation checked below can only come from the call.
    outcome.failure = HttpFailure::none;
  }
  // Asked for on this thread, so the batch is started here directly and not through Job::run. One
  // such failure covers all three calls.
  testing::fail_next_request_object_creation();
  const std::vector<Bytes> bodies = http_request_all(calls);
  // Three empty bodies rather than an empty list: the result keeps one entry per call even when
  // nothing was sent.
  EXPECT_EQ(bodies, std::vector<Bytes>(3));
  for (const Outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.failure, HttpFailure::object_creation);
    EXPECT_EQ(outcome.headers, "untouched");
    EXPECT_EQ(outcome.status, -7);
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(http_request_all({}).empty());
}

}  // namespace
}  // namespace sms
