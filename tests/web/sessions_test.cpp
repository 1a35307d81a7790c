// Calls that carry a site's cookie jar, over loopback: the cookies of every
// hop of a redirect, redirects followed as libcurl follows them, and one
// site's cookies never reaching another whatever the request objects shared.
// And options the libcurl in use refuses: the request is not sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/outcome.h"
#include "support/recording_server.h"
#include "web/cookie_jar.h"
#include "web/http_request.h"
#include "web/libcurl_options.h"
#include "web/testing.h"

namespace sms {
namespace {

using test::fetch;
using test::http_reply;
using test::Outcome;
using test::RecordedRequest;
using test::RecordingServer;
using test::Reply;

std::string body_of(const Outcome& outcome) {
  return std::string(outcome.body.begin(), outcome.body.end());
}

std::string path_of(const RecordedRequest& request) {
  const std::string line = request.request_line();
  const std::size_t start = line.find(' ') + 1;
  return line.substr(start, line.find(' ', start) - start);
}

// A login that sets its cookie and redirects to a page that wants it, which
// sets another on the way: the call follows, each hop with the cookies set
// before it, and the jar keeps both.
TEST(JarCalls, EveryHopOfARedirectSetsAndCarriesCookies) {
  RecordingServer site([](const RecordedRequest& request) -> Reply {
    const std::string path = path_of(request);
    const std::string cookie = request.header("Cookie").value_or("");
    if (path == "/login") {
      return http_reply(302, "", {"Location: /welcome", "set-cookie: sid=1; Path=/"});
    }
    if (path == "/welcome") {
      return cookie == "sid=1" ? http_reply(303, "", {"Location: /home", "SET-COOKIE: seen=1"})
                               : http_reply(403, "no session");
    }
    return http_reply(200, "home of " + cookie);
  });
  CookieJar jar;
  const Outcome outcome =
      fetch(site.url("/login"), {.method = 1, .post_text = "user=a", .cookie_jar = &jar});
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(body_of(outcome), "home of sid=1; seen=1");
  const std::vector<RecordedRequest> requests = site.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].request_line(), "POST /login HTTP/1.1");
  EXPECT_EQ(requests[0].header("Cookie"), std::nullopt);
  // 302 turns the POST into a GET, as libcurl does; 303 too.
  EXPECT_EQ(requests[1].request_line(), "GET /welcome HTTP/1.1");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[2].request_line(), "GET /home HTTP/1.1");
  EXPECT_EQ(jar.cookie_header(site.url("/")), "sid=1; seen=1");
}

TEST(JarCalls, A307KeepsTheMethodAndBody) {
  RecordingServer site([](const RecordedRequest& request) -> Reply {
    return path_of(request) == "/a" ? http_reply(307, "", {"Location: /b"})
                                    : http_reply(200, request.body);
  });
  CookieJar jar;
  const Outcome outcome =
      fetch(site.url("/a"), {.method = 1, .post_text = "PhoNum=170", .cookie_jar = &jar});
  EXPECT_EQ(body_of(outcome), "PhoNum=170");
  ASSERT_EQ(site.requests().size(), 2u);
  EXPECT_EQ(site.requests()[1].request_line(), "POST /b HTTP/1.1");
}

TEST(JarCalls, NoRedirectReturnsTheRedirectWithItsCookiesTaken) {
  RecordingServer site([](const RecordedRequest&) -> Reply {
    return http_reply(302, "", {"Location: /b", "Set-Cookie: k=v"});
  });
  CookieJar jar;
  const Outcome outcome = fetch(site.url("/a"), {.no_redirect = true, .cookie_jar = &jar});
  EXPECT_EQ(outcome.status, 302);
  EXPECT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(jar.cookie_header(site.url("/")), "k=v");
}

TEST(JarCalls, AnEndlessRedirectEndsAfterTenAsLibcurlEndsIt) {
  RecordingServer site(
      [](const RecordedRequest&) -> Reply { return http_reply(302, "", {"Location: /again"}); });
  CookieJar jar;
  const Outcome with_jar = fetch(site.url("/"), {.cookie_jar = &jar});
  EXPECT_EQ(with_jar.failure, HttpFailure::other);
  EXPECT_EQ(site.requests().size(), 11u);
  const Outcome without = fetch(site.url("/"));
  EXPECT_EQ(without.failure, HttpFailure::other);
  EXPECT_EQ(site.requests().size(), 22u);
}

TEST(JarCalls, ARedirectToAnotherSchemeIsNotFollowed) {
  RecordingServer site([](const RecordedRequest&) -> Reply {
    return http_reply(302, "", {"Location: file:///etc/passwd"});
  });
  CookieJar jar;
  EXPECT_EQ(fetch(site.url("/"), {.cookie_jar = &jar}).failure, HttpFailure::other);
}

// Two sites on one host, their calls through the same pooled request
// objects, one after the other and together: each sees its own cookies, and
// a call without a jar none.
TEST(JarCalls, OneSitesCookiesNeverReachAnother) {
  const auto setting = [](const std::string& cookie) {
    return [cookie](const RecordedRequest& request) -> Reply {
      return path_of(request) == "/set"
                 ? http_reply(200, "", {"Set-Cookie: " + cookie + "; Path=/"})
                 : http_reply(200, request.header("Cookie").value_or("none"));
    };
  };
  RecordingServer first(setting("first=1"));
  RecordingServer second(setting("second=2"));
  CookieJar first_jar;
  CookieJar second_jar;
  fetch(first.url("/set"), {.cookie_jar = &first_jar});
  fetch(second.url("/set"), {.cookie_jar = &second_jar});
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(body_of(fetch(first.url("/"), {.cookie_jar = &first_jar})), "first=1");
    EXPECT_EQ(body_of(fetch(second.url("/"), {.cookie_jar = &second_jar})), "second=2");
    EXPECT_EQ(body_of(fetch(first.url("/"))), "none");
    EXPECT_EQ(body_of(fetch(second.url("/"))), "none");
  }
  const std::vector<Bytes> bodies =
      http_request_all({{first.url("/"), {.cookie_jar = &first_jar}},
                        {second.url("/"), {.cookie_jar = &second_jar}},
                        {first.url("/")}});
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(std::string(bodies[0].begin(), bodies[0].end()), "first=1");
  EXPECT_EQ(std::string(bodies[1].begin(), bodies[1].end()), "second=2");
  EXPECT_EQ(std::string(bodies[2].begin(), bodies[2].end()), "none");
}

// The jar's cookies come after the cookies given, in one Cookie header.
TEST(JarCalls, CookiesGivenComeFirst) {
  RecordingServer site;
  CookieJar jar;
  jar.take(site.url("/"), {"j=1"});
  Text given = "g=2";
  fetch(site.url("/"), {.send_cookies = &given, .merge_cookies = false, .cookie_jar = &jar});
  EXPECT_EQ(site.last_request().header("Cookie"), "g=2; j=1");
}

// Run on the test's thread: the refusal is the calling thread's.
Outcome fetch_here(const std::string& url, HttpOptions options = {}) {
  Outcome outcome;
  options.status_code = &outcome.status;
  options.failure = &outcome.failure;
  outcome.body = http_request(url, options);
  return outcome;
}

class RefusedOptions : public ::testing::Test {
 protected:
  void TearDown() override { testing::refuse_curl_option(""); }
};

// A libcurl that refuses an option that keeps the request safe: the request
// fails and is never sent, and the option and libcurl are named.
TEST_F(RefusedOptions, ASafetyOptionRefusedFailsTheRequestUnsent) {
  RecordingServer site;
  for (const char* option :
       {"CURLOPT_SSL_VERIFYPEER", "CURLOPT_SSL_VERIFYHOST", "CURLOPT_MAXFILESIZE_LARGE",
        "CURLOPT_CONNECTTIMEOUT_MS", "CURLOPT_REDIR_PROTOCOLS"}) {
    SCOPED_TRACE(option);
    testing::refuse_curl_option("");
    testing::refuse_curl_option(option);
    if (std::string(option) == "CURLOPT_REDIR_PROTOCOLS") {
      // Set only when the protocols by name are refused.
      testing::refuse_curl_option("CURLOPT_PROTOCOLS_STR");
    }
    const Outcome outcome = fetch_here(site.url("/"));
    EXPECT_EQ(outcome.failure, HttpFailure::option_refused);
    EXPECT_EQ(outcome.status, 0);
    const std::optional<RefusedOption> refused = last_refused_option();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->option, option);
    EXPECT_FALSE(refused->libcurl_version.empty());
    EXPECT_NE(refused->libcurl_version, "?");
  }
  EXPECT_EQ(site.requests().size(), 0u);
}

// The protocols by name came with libcurl 7.85; an older one takes the bit
// masks, and the request goes as before.
TEST_F(RefusedOptions, ProtocolsByNameRefusedFallBackToTheMasks) {
  RecordingServer site;
  testing::refuse_curl_option("CURLOPT_PROTOCOLS_STR");
  const Outcome outcome = fetch_here(site.url("/"));
  EXPECT_EQ(outcome.failure, HttpFailure::none);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(site.requests().size(), 1u);
}

TEST_F(RefusedOptions, AConnectionOptionRefusedFailsTheObjectsFirstRequest) {
  RecordingServer site;
  testing::refuse_curl_option("CURLMOPT_MAX_HOST_CONNECTIONS");
  HttpSession session;
  const Outcome outcome = fetch_here(site.url("/"), {.reuse_object = &session});
  EXPECT_EQ(outcome.failure, HttpFailure::option_refused);
  EXPECT_EQ(last_refused_option()->option, "CURLMOPT_MAX_HOST_CONNECTIONS");
  EXPECT_EQ(site.requests().size(), 0u);
}

}  // namespace
}  // namespace sms
