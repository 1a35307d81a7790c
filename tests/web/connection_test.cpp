// Connections kept open between calls, per call and through a reusable
// request object.

#include <gtest/gtest.h>

#include "support/outcome.h"
#include "support/recording_server.h"
#include "web/http_request.h"

namespace sms {
namespace {

using test::fetch;
using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;

// Counts the connections a local server accepts to tell whether successive calls share one, with
// and without an HttpSession passed as reuse_object. Each test starts servers of its own, so no
// count includes another test's calls. The calls run one after another, since overlapping ones
// could need several connections and spoil an exact count.
TEST(ConnectionReuse, SequentialCallsToOneServerShareOneConnection) {
  RecordingServer server;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fetch(server.url("/index/" + std::to_string(i))).status, 200);
  }
  EXPECT_EQ(server.requests().size(), 4U);
  EXPECT_EQ(server.connections_accepted(), 1);
}

TEST(ConnectionReuse, ClosedConnectionIsReplacedQuietly) {
  RecordingServer server([](const RecordedRequest&) {
    Reply reply = test::http_reply(200, "ok", {"Connection: close"});
    reply.close = true;
    return reply;
  });
  EXPECT_EQ(fetch(server.url()).status, 200);
  // A 200 here means the caller saw nothing of the replacement; the count of 2 shows that a second
  // connection was really opened.
  EXPECT_EQ(fetch(server.url()).status, 200);
  EXPECT_EQ(server.connections_accepted(), 2);
}

TEST(ConnectionReuse, ServerDroppingAnIdleConnectionIsReplacedQuietly) {
  // The server closes after answering without saying so; the next call finds
  // the kept connection dead and opens a new one.
  RecordingServer server([](const RecordedRequest&) {
    Reply reply = test::http_reply(200, "ok");
    reply.close = true;
    return reply;
  });
  EXPECT_EQ(fetch(server.url()).status, 200);
  EXPECT_EQ(fetch(server.url()).status, 200);
}

TEST(ReusableObject, ServesSeveralCallsOnOneConnectionAndStaysUsable) {
  RecordingServer server;
  RecordingServer other;
  HttpSession session;
  const auto first = fetch(server.url("/first"), {.reuse_object = &session});
  // Method 1 goes out as POST although the session has just served a GET, so the method comes from
  // each call and not from the session.
  const auto second = fetch(server.url("/second"), {.method = 1, .reuse_object = &session});
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body, test::bytes_of("ok"));
  // Stops the test when a request is missing, since the indexing below would run past the end.
  ASSERT_EQ(server.requests().size(), 2U);
  EXPECT_EQ(server.requests()[0].request_line(), "GET /first HTTP/1.1");
  EXPECT_EQ(server.requests()[1].request_line(), "POST /second HTTP/1.1");
  EXPECT_FALSE(server.requests()[0].header("Content-Type").has_value())
      << "nothing of the first request carries over into the next";
  EXPECT_EQ(server.connections_accepted(), 1);

  // The other server listens elsewhere, so the kept connection cannot serve this call and the
  // session has to connect anew.
  EXPECT_EQ(fetch(other.url(), {.reuse_object = &session}).status, 200) << "still usable";
}

}  // namespace
}  // namespace sms
