// What comes back: body, status and response headers as the caller sees them,
// redirects, body-less answers, cookies carried from call to call, and the
// bound on the body size.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/local_servers.h"
#include "support/outcome.h"
#include "support/recording_server.h"
#include "text/codepage.h"
#include "web/http_request.h"

namespace sms {
namespace {

using namespace sms::literals;
using test::bytes_of;
using test::fetch;
using test::LocalServer;
using test::Outcome;
using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;

// The answer is written out by hand to hold what a tidy server would not send: spaces around a
// value, no space after a colon, a folded line and a zero byte in the body.
TEST(Response, HeadersComeBackAsNameColonValueLinesAndTheBodyRaw) {
  // Static, so that the lambda can use it without a capture. An array rather than a pointer, so
  // that sizeof gives its full length.
  static constexpr char kAnswer[] =
      "HTTP/1.1 200 OK\r\n"
      "X-One:   1  \r\n"
      "Set-Cookie: a=1; path=/\r\n"
      "Set-Cookie:b=2\r\n"
      "X-Folded: first\r\n"
      "\tsecond\r\n"
      "Content-Encoding: gzip\r\n"
      "Content-Length: 5\r\n"
      "\r\n"
      "z\0\x1f\x8b!";
  // The length is passed because the body has a zero byte, at which a string made from the bare
  // array would end. The 1 taken off is the terminating zero.
  RecordingServer server(
      [](const RecordedRequest&) { return Reply{std::string(kAnswer, sizeof kAnswer - 1)}; });
  const Outcome outcome = fetch(server.url());
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.status, 200);
  // Every line comes out as name, colon, one space and trimmed value. The folded line is joined
  // with a single space, repeated headers stay separate and in order, and neither the status line
  // nor a final line break is left.
  EXPECT_EQ(outcome.headers,
            "X-One: 1\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"
            "X-Folded: first second\r\nContent-Encoding: gzip\r\nContent-Length: 5");
  EXPECT_EQ(outcome.body, (Bytes{'z', 0, 0x1f, 0x8b, '!'})) << "no decompression";
  // Of each Set-Cookie only the name and value are kept; attributes such as path are cut off.
  EXPECT_EQ(outcome.received_cookies, "a=1; b=2");
}

TEST(Response, ChineseInAHeaderArrivesInTheCodePage) {
  RecordingServer server(
      [](const RecordedRequest&) { return test::http_reply(200, "", {"X-Name: 中文"}); });
  // The server sends the name's value as UTF-8, so equality with the GBK text shows that the
  // headers were converted on the way in.
  EXPECT_EQ(fetch(server.url()).headers, "X-Name: 中文\r\nContent-Length: 0"_gbk);
}

TEST(Response, ErrorStatusIsAResponseLikeAnyOther) {
  LocalServer site;
  site.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("no such page", "text/plain");
  });
  const Outcome outcome = fetch(site.url("/missing"));
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.status, 404);
  EXPECT_EQ(outcome.body, bytes_of("no such page"));
  // Searched for rather than compared whole, because the server library adds headers of its own.
  EXPECT_NE(outcome.headers.find("Content-Type: text/plain"), Text::npos);
}

// Method 2 is HEAD, which httplib answers through the Get handler: the headers describe a body
// that is never sent. Waiting for it would hang the call. The 204 is the other answer that ends
// with its headers.
TEST(Response, BodylessAnswersStillFillHeadersAndStatus) {
  LocalServer site;
  site.server().Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Page", "yes");
    response.set_content("a body that HEAD must not read", "text/plain");
  });
  site.server().Get("/nothing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
    response.set_header("X-Nothing", "yes");
  });

  const Outcome head = fetch(site.url("/page"), {.method = 2});
  EXPECT_EQ(head.failure, HttpFailure::none);
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_NE(head.headers.find("X-Page: yes"), Text::npos);

  const Outcome no_content = fetch(site.url("/nothing"));
  EXPECT_EQ(no_content.failure, HttpFailure::none);
  EXPECT_EQ(no_content.status, 204);
  EXPECT_TRUE(no_content.body.empty());
  EXPECT_NE(no_content.headers.find("X-Nothing: yes"), Text::npos);
}

// Three routes: /old leads to /new, /new ends the chain and /loop leads to itself. The X-Old and
// X-New headers mark which answer the caller was given.
class Redirects : public ::testing::Test {
 protected:
  Redirects() {
    site_.server().Get("/old", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/new", 302);
      response.set_header("X-Old", "1");
      response.set_content("moved", "text/plain");
    });
    site_.server().Get("/new", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-New", "1");
      // Puts the received Referer into the page, so that a test can read from the body what the
      // second request carried.
      response.set_content("new page, referer " + request.get_header_value("Referer"),
                           "text/plain");
    });
    site_.server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/loop", 302);
    });
  }
  LocalServer site_;
};

TEST_F(Redirects, AreFollowedAndOnlyTheFinalHeadersReported) {
  const Outcome outcome = fetch(site_.url("/old"));
  EXPECT_EQ(outcome.status, 200);
  // The request that follows the redirect names /old, the address first asked for, as its Referer.
  EXPECT_EQ(outcome.body, bytes_of("new page, referer " + site_.url("/old")));
  EXPECT_NE(outcome.headers.find("X-New: 1"), Text::npos);
  EXPECT_EQ(outcome.headers.find("X-Old"), Text::npos);
  EXPECT_EQ(outcome.headers.find("HTTP/"), Text::npos) << "no status line";
}

// With no_redirect the 302 is an ordinary response: its own body, Location and X-Old arrive, and
// there is no failure.
TEST_F(Redirects, AreReturnedThemselvesWithNoRedirect) {
  const Outcome outcome = fetch(site_.url("/old"), {.no_redirect = true});
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.status, 302);
  EXPECT_EQ(outcome.body, bytes_of("moved"));
  EXPECT_NE(outcome.headers.find("Location: /new"), Text::npos);
  EXPECT_NE(outcome.headers.find("X-Old: 1"), Text::npos);
}

// Each answer in the loop is a valid 302, yet none of them is reported once the chain is given up;
// the caller sees only the failure.
TEST_F(Redirects, EndlessChainEndsAsAFailedSend) {
  const Outcome outcome = fetch(site_.url("/loop"));
  EXPECT_EQ(outcome.failure, HttpFailure::other);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.headers, "");
  EXPECT_TRUE(outcome.body.empty());
}

// Following such a Location would let a remote server make the caller read a local file. The
// redirect ends with status 0 instead of the 302, and the same URL given directly is refused too.
TEST(Response, RedirectToAnotherSchemeThanHttpIsNotFollowed) {
  RecordingServer server([](const RecordedRequest&) {
    return test::http_reply(302, "", {"Location: file:///etc/hostname"});
  });
  const Outcome outcome = fetch(server.url());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.body.empty());
  const Outcome file = fetch("file:///etc/hostname");
  EXPECT_EQ(file.failure, HttpFailure::other) << "only http and https are fetched";
  EXPECT_TRUE(file.body.empty());
}

// One variable goes through two calls as a client's cookie store would. Login turns "a=0; c=3"
// into "a=1; b=2; c=3": the response's cookies come first, then those it did not mention. Logout
// then takes c away.
TEST(Cookies, AreGatheredMergedAndCarriedToTheNextCall) {
  RecordingServer server([](const RecordedRequest& request) {
    if (request.request_line().rfind("GET /login", 0) == 0) {
      return test::http_reply(200, "", {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2"});
    }
    // The value "deleted" alone marks c for removal, as no expiry is sent with it.
    return test::http_reply(200, "", {"Set-Cookie: c=deleted; path=/"});
  });
  Text cookies = "a=0; c=3";
  Outcome first = fetch(server.url("/login"), {.send_cookies = &cookies});
  EXPECT_EQ(first.received_cookies, "a=1; b=2; c=3");
  EXPECT_EQ(cookies, "a=1; b=2; c=3");

  Outcome second = fetch(server.url("/logout"), {.send_cookies = &cookies});
  // Shows that the merged text of the first call is what the second one sent.
  EXPECT_EQ(server.last_request().header("Cookie"), "a=1; b=2; c=3");
  EXPECT_EQ(second.received_cookies, "a=1; b=2");
  EXPECT_EQ(cookies, "a=1; b=2");

  // With merging off the received cookies are the response's alone, without x, and the caller's
  // text is not rewritten.
  Text unmerged = "x=1";
  const Outcome third =
      fetch(server.url("/login"), {.send_cookies = &unmerged, .merge_cookies = false});
  EXPECT_EQ(third.received_cookies, "a=1; b=2");
  EXPECT_EQ(unmerged, "x=1");

  EXPECT_EQ(fetch(server.url("/login")).received_cookies, "a=1; b=2") << "gathered anyway";
}

// 64 MiB take a while under the thread sanitizer on a busy machine.
constexpr std::chrono::seconds kLargeBodyBudget{200};

// Streams size bytes in pieces, without a Content-Length.
void serve_streamed(LocalServer& site, const std::string& path, long long size) {
  // Chunked, so no length is announced and the bound can only be kept by counting what arrives.
  // The counter sent belongs to the provider made for each request and starts at 0 there.
  site.server().Get(path, [size](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/octet-stream", [size, sent = 0LL](size_t, httplib::DataSink& sink) mutable {
          // One static block of 1 MiB serves every piece, so the body is never held whole on the
          // sending side.
          static const std::string piece(1 << 20, 'x');
          if (sent >= size) {
            sink.done();
            return true;
          }
          // The last piece may be shorter: for 64 MiB and one byte, 64 full pieces are followed by
          // a piece of 1.
          const auto length = static_cast<size_t>(std::min<long long>(piece.size(), size - sent));
          sent += static_cast<long long>(length);
          // A false result, as when the client has hung up, ends the stream; that is the expected
          // end for a body over the bound.
          return sink.write(piece.data(), length);
        });
  });
}

// The bound is inclusive: exactly kMaxResponseBytes is still a success.
TEST(BodyBound, ABodyUpToTheBoundArrivesWhole) {
  LocalServer site;
  serve_streamed(site, "/at-bound", kMaxResponseBytes);
  const Outcome outcome = fetch(site.url("/at-bound"), {}, kLargeBodyBudget);
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(static_cast<long long>(outcome.body.size()), kMaxResponseBytes);
}

// The 200 and its headers had already arrived when the bound was passed, and a good part of the
// body too. All of it is discarded, so a cut-off body cannot be taken for a complete one.
TEST(BodyBound, OneByteMoreEndsTheExchangeAsAFailure) {
  LocalServer site;
  serve_streamed(site, "/over-bound", kMaxResponseBytes + 1);
  const Outcome outcome = fetch(site.url("/over-bound"), {}, kLargeBodyBudget);
  EXPECT_EQ(outcome.failure, HttpFailure::too_large);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.headers, "");
  EXPECT_TRUE(outcome.body.empty());
}

// Only three bytes follow the announced length, so the bound is never passed by counting. The
// failure has to come from the Content-Length header itself.
TEST(BodyBound, AnAnnouncedLengthOverTheBoundIsRefusedBeforeReading) {
  RecordingServer server([](const RecordedRequest&) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMaxResponseBytes + 1) +
                     "\r\n\r\nxyz",
                 true};
  });
  const Outcome outcome = fetch(server.url());
  EXPECT_EQ(outcome.failure, HttpFailure::too_large);
  EXPECT_TRUE(outcome.body.empty());
}

}  // namespace
}  // namespace sms
