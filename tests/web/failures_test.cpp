// Exchanges that bring no response: what the caller's variables hold after
// them, and the failure kind reported.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "support/local_servers.h"
#include "support/loopback_sockets.h"
#include "support/outcome.h"
#include "support/recording_server.h"
#include "web/http_request.h"
#include "web/testing.h"

namespace sms {
namespace {

using test::fetch;
using test::LocalServer;
using test::Outcome;
using test::RecordedRequest;
using test::RecordingServer;
using test::RefusingPort;
using test::Reply;

void expect_failed_send(const Outcome& outcome, HttpFailure failure) {
  EXPECT_EQ(outcome.failure, failure);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.headers, "");
  EXPECT_TRUE(outcome.body.empty());
}

TEST(FailedSend, RefusedConnectionLeavesEverythingEmpty) {
  RefusingPort port;
  const Outcome outcome = fetch(port.url());
  expect_failed_send(outcome, HttpFailure::connection);
  EXPECT_EQ(outcome.received_cookies, "");
}

TEST(FailedSend, MergingStillNormalisesTheCookiesSent) {
  RefusingPort port;
  Text cookies = "Cookie: a=1 ; b=2;a=3";
  const Outcome outcome = fetch(port.url(), {.send_cookies = &cookies});
  expect_failed_send(outcome, HttpFailure::connection);
  EXPECT_EQ(outcome.received_cookies, "a=1; b=2");
  EXPECT_EQ(cookies, "a=1; b=2");
}

TEST(FailedSend, UnknownHostFailsItsNameLookup) {
  // ".invalid" is reserved never to resolve (RFC 6761). The time-out is long
  // enough for a resolver that cannot reach its name servers to give up first,
  // so the failure is a failed lookup wherever the test runs.
  expect_failed_send(fetch("http://no-such-host.invalid/", {.timeout_seconds = 60}),
                     HttpFailure::name_resolution);
}

TEST(FailedSend, SilentServerTimesOut) {
  RecordingServer server([](const RecordedRequest&) { return Reply{"", true}; });
  const Outcome outcome = fetch(server.url(), {.timeout_seconds = 1});
  expect_failed_send(outcome, HttpFailure::timeout);
  EXPECT_EQ(server.requests().size(), 1U) << "the request went out; the answer never came";
}

TEST(FailedSend, ServerFallingSilentMidBodyTimesOut) {
  RecordingServer server([](const RecordedRequest&) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nthe first bytes", true};
  });
  expect_failed_send(fetch(server.url(), {.timeout_seconds = 1}), HttpFailure::timeout);
}

// Left out, 0 or below (but -1), the time-out is 15 s: a silent server is
// given that long, no less, and no more. Run side by side, the calls take
// 15 s together.
TEST(Timeout, LeftOutZeroOrNegativeGiveFifteenSeconds) {
  using Clock = std::chrono::steady_clock;
  RecordingServer server([](const RecordedRequest&) { return Reply{"", true}; });
  struct Case {
    const char* name;
    HttpOptions options;
    double at_least_s;
    double below_s;
  };
  const std::vector<Case> cases{{"left out", {}, 14.5, 30},
                                {"0", {.timeout_seconds = 0}, 14.5, 30},
                                {"-5", {.timeout_seconds = -5}, 14.5, 30},
                                {"3", {.timeout_seconds = 3}, 2.5, 10}};
  std::vector<std::future<std::pair<Outcome, double>>> calls;
  for (const Case& c : cases) {
    calls.push_back(std::async(std::launch::async, [&server, options = c.options] {
      const auto start = Clock::now();
      Outcome outcome = fetch(server.url(), options, std::chrono::seconds(60));
      return std::pair{outcome, std::chrono::duration<double>(Clock::now() - start).count()};
    }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto [outcome, seconds] = calls[i].get();
    SCOPED_TRACE(cases[i].name);
    expect_failed_send(outcome, HttpFailure::timeout);
    EXPECT_GE(seconds, cases[i].at_least_s);
    EXPECT_LT(seconds, cases[i].below_s);
  }
}

TEST(Timeout, BoundsSilenceNotTheWholeExchange) {
  // Seven bytes 300 ms apart: longer than the one-second time-out in all,
  // but never silent for a second.
  LocalServer site;
  site.server().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/plain", [count = 0](size_t, httplib::DataSink& sink) mutable {
          if (count++ == 7) {
            sink.done();
            return true;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return sink.write("s", 1);
        });
  });
  const Outcome outcome = fetch(site.url("/slow"), {.timeout_seconds = 1});
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.body, test::bytes_of("sssssss"));
}

TEST(FailedSend, SelfSignedCertificateIsRejected) {
  LocalServer site{LocalServer::SelfSignedTls{}};
  site.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  expect_failed_send(fetch(site.url()), HttpFailure::tls);
}

TEST(ObjectCreation, FailureTouchesNoneOfTheCallersVariables) {
  RecordingServer server;
  Text cookies = "Cookie: a=1";
  Text headers = "x-lower: 1";
  Outcome outcome;
  // The failure is asked for on this thread, so the call runs here too (it
  // never reaches the network).
  testing::fail_next_request_object_creation();
  outcome.body = http_request(server.url(), {.send_cookies = &cookies,
                                             .received_cookies = &outcome.received_cookies,
                                             .extra_headers = &headers,
                                             .response_headers = &outcome.headers,
                                             .status_code = &outcome.status,
                                             .failure = &outcome.failure});
  EXPECT_EQ(outcome.failure, HttpFailure::object_creation);
  EXPECT_TRUE(outcome.body.empty());
  EXPECT_EQ(outcome.headers, "untouched");
  EXPECT_EQ(outcome.status, -7);
  EXPECT_EQ(outcome.received_cookies, "untouched");
  EXPECT_EQ(cookies, "Cookie: a=1");
  EXPECT_EQ(headers, "x-lower: 1");
  EXPECT_TRUE(server.requests().empty());

  EXPECT_EQ(fetch(server.url()).status, 200) << "one failure per request";
}

TEST(ObjectCreation, FailureOfASessionsObjectIsTheSame) {
  RecordingServer server;
  HttpSession session;
  int status = -7;
  testing::fail_next_request_object_creation();
  EXPECT_TRUE(
      http_request(server.url(), {.status_code = &status, .reuse_object = &session}).empty());
  EXPECT_EQ(status, -7);
  EXPECT_EQ(fetch(server.url(), {.reuse_object = &session}).status, 200);
}

}  // namespace
}  // namespace sms
