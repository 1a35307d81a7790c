// What goes out on the wire: the request line and headers, byte for byte, as
// a raw loopback server receives them.

#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "support/budget.h"
#include "support/case_name.h"
#include "support/recording_server.h"
#include "text/codepage.h"
#include "web/http_request.h"

namespace sms {
namespace {

using namespace sms::literals;
using test::RecordedRequest;
using test::RecordingServer;
using test::within_budget;

// The whole header line without its line break, so that it serves both as an element of
// header_lines() and, with a break added, as part of the raw head.
const std::string kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// GoogleTest builds a new fixture for each test, so every test has its own server and
// last_request() cannot return a request of another test.
class RequestWire : public ::testing::Test {
 protected:
  // Performs the call and returns what the server received.
  RecordedRequest send(const Text& path, HttpOptions options = {}) {
    // Starts as a failure, so a call that never reports its outcome fails the check below instead
    // of passing as none.
    HttpFailure failure = HttpFailure::other;
    // The options are a copy, so setting failure and stop here does not touch the caller's. A
    // failure pointer given by a test would be replaced.
    options.failure = &failure;
    const Text url = server_.url(path);
    within_budget([&](std::stop_token stop) {
      // The stop token exists only inside the budgeted call, so it is put into the options here.
      // The response is dropped; these tests look at the request alone.
      options.stop = std::move(stop);
      return http_request(url, options);
    });
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(failure, HttpFailure::none);
    return server_.last_request();
  }
  std::string host_line() const { return "Host: 127.0.0.1:" + std::to_string(server_.port()); }

  RecordingServer server_;
};

// Compares the complete head down to the empty line, so one extra header, a changed order or a
// different space fails. The default Referer is the requested URL itself.
TEST_F(RequestWire, PlainGetCarriesExactlyTheDefaultHeadersInOrder) {
  const RecordedRequest request = send("/page");
  EXPECT_EQ(request.head, "GET /page HTTP/1.1\r\n" + host_line() +
                              "\r\n"
                              "Accept: */*\r\n"
                              "Referer: " +
                              server_.url("/page") +
                              "\r\n"
                              "Accept-Language: zh-cn\r\n" +
                              kUserAgent + "\r\n\r\n");
}

// The length counts bytes after conversion: "PhoNum=" is 7 and each of the two characters takes 3
// in UTF-8, which makes 13. Counted in the code page, where each takes 2, it would be 11 and the
// server would cut the body short.
TEST_F(RequestWire, FormPostCarriesTheBodyAsUtf8AfterTheHeaders) {
  const RecordedRequest request = send("/form", {.method = 1, .post_text = "PhoNum=中文"_gbk});
  EXPECT_EQ(request.head, "POST /form HTTP/1.1\r\n" + host_line() +
                              "\r\n"
                              "Accept: */*\r\n"
                              "Referer: " +
                              server_.url("/form") +
                              "\r\n"
                              "Accept-Language: zh-cn\r\n" +
                              kUserAgent +
                              "\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "Content-Length: 13\r\n\r\n");
  EXPECT_EQ(request.body, "PhoNum=中文");
}

// A content_length of nullopt means that the header is absent, whereas "0" means that an empty
// body is announced.
struct MethodCase {
  const char* name;
  int method;
  std::string request_line;
  bool form_content_type;
  std::optional<std::string> content_length;
};

// Takes the parameter from WithParamInterface because RequestWire already is a Test; TestWithParam
// would bring in a second Test base.
class MethodTable : public RequestWire, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodTable, SendsTheMethodNameOfTheTable) {
  const MethodCase& c = GetParam();
  const RecordedRequest request = send("/m", {.method = c.method});
  EXPECT_EQ(request.request_line(), c.request_line);
  EXPECT_EQ(request.header("Content-Type").has_value(), c.form_content_type);
  EXPECT_EQ(request.header("Content-Length"), c.content_length);
  EXPECT_EQ(request.body, "");
}

// Numbers 0 to 7 have a method of their own; -1, 8 and 100 lie outside and fall back to GET. No
// row gives a body: POST and PUT announce length 0, the others send no Content-Length, and only
// POST gets the form content type.
INSTANTIATE_TEST_SUITE_P(
    Methods, MethodTable,
    ::testing::Values(MethodCase{"Get", 0, "GET /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"Post", 1, "POST /m HTTP/1.1", true, "0"},
                      MethodCase{"Head", 2, "HEAD /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"Put", 3, "PUT /m HTTP/1.1", false, "0"},
                      MethodCase{"Options", 4, "OPTIONS /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"Delete", 5, "DELETE /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"Trace", 6, "TRACE /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"Connect", 7, "CONNECT /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"EightIsGet", 8, "GET /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"HundredIsGet", 100, "GET /m HTTP/1.1", false, std::nullopt},
                      MethodCase{"MinusOneIsGet", -1, "GET /m HTTP/1.1", false, std::nullopt}),
    test::CaseName());

// Host stays because HTTP/1.1 requires it. libcurl adds an Accept line by itself, so comparing the
// complete head also shows that this one is held back.
TEST_F(RequestWire, WithoutCompletionOnlyHostGoesOut) {
  const RecordedRequest request = send("/", {.complete_headers = false});
  EXPECT_EQ(request.head, "GET / HTTP/1.1\r\n" + host_line() + "\r\n\r\n");
}

// The given "accept" counts as Accept, so no second one is added. Given lines keep their order at
// the front and the missing defaults follow.
TEST_F(RequestWire, CompletionIgnoresCaseAndNamesAreRecased) {
  Text headers = "accept: text/html\r\nx-requested-with: XMLHttpRequest";
  const RecordedRequest request = send("/", {.extra_headers = &headers});
  const std::vector<std::string> expected = {host_line(),
                                             "Accept: text/html",
                                             "X-Requested-With: XMLHttpRequest",
                                             "Referer: " + server_.url("/"),
                                             "Accept-Language: zh-cn",
                                             kUserAgent};
  EXPECT_EQ(request.header_lines(), expected);
  // The text written back has neither Host nor a final line break.
  EXPECT_EQ(headers, "Accept: text/html\r\nX-Requested-With: XMLHttpRequest\r\nReferer: " +
                         server_.url("/") + "\r\nAccept-Language: zh-cn\r\n" + kUserAgent)
      << "the completed, re-cased text is written back";
}

// With completion and re-casing both off, the lines go out as given and the caller's text stays as
// it was.
TEST_F(RequestWire, NamesKeepTheirCaseWithoutRecasing) {
  Text headers = "accept: x\r\nx-lower: y";
  const RecordedRequest request =
      send("/", {.extra_headers = &headers, .complete_headers = false, .fix_header_case = false});
  const std::vector<std::string> expected = {host_line(), "accept: x", "x-lower: y"};
  EXPECT_EQ(request.header_lines(), expected);
  EXPECT_EQ(headers, "accept: x\r\nx-lower: y");
}

// Index 1 is the first line after Host. The space is gone on the wire, but the name keeps its
// small letter even though re-casing is on.
TEST_F(RequestWire, NameAfterASpaceIsSentTrimmedButNotRecased) {
  Text headers = " accept: y";
  const RecordedRequest request = send("/", {.extra_headers = &headers});
  EXPECT_EQ(request.header_lines().at(1), "accept: y");
}

// The filter needs two things at once: the exact spelling "keep-alive" and at least one other
// line. The second call breaks the first condition, the third breaks the other, and in both the
// line is sent.
TEST_F(RequestWire, KeepAliveLineIsFilteredOnlyAmongSeveralLines) {
  // Each call gets its own text, because the headers are written back through the pointer.
  Text several = "Connection: keep-alive\r\nX-A: 1";
  EXPECT_FALSE(send("/", {.extra_headers = &several}).header("Connection").has_value());

  Text other_case = "Connection: Keep-Alive\r\nX-A: 1";
  EXPECT_EQ(send("/", {.extra_headers = &other_case}).header("Connection"), "Keep-Alive");

  // Completion is off so that the text stays a single line.
  Text one_line = "Connection: keep-alive";
  EXPECT_EQ(send("/", {.extra_headers = &one_line, .complete_headers = false}).header("Connection"),
            "keep-alive");
}

TEST_F(RequestWire, LinesNoRequestMayCarryAreLeftOutAndTheRestGoes) {
  // Without re-casing a line without colon has an empty name; ": v" too. A
  // line break inside a value would smuggle in a header of its own.
  Text headers = "no colon here\r\nX-A: 1\r\n: orphan value\r\nX-B: 1\nEvil: 2\r\nX-C: 3";
  const RecordedRequest request =
      send("/", {.extra_headers = &headers, .complete_headers = false, .fix_header_case = false});
  // Only CR LF separates lines, so "X-B: 1\nEvil: 2" is one line with a break in its value. It is
  // dropped whole: neither X-B nor Evil arrives, and X-C after it still does.
  const std::vector<std::string> expected = {host_line(), "X-A: 1", "X-C: 3"};
  EXPECT_EQ(request.header_lines(), expected);
}

// libcurl reads "Name:" with nothing after it as an order to leave the header out, so an empty
// value has to be handed to it in another form to reach the wire.
TEST_F(RequestWire, HeaderWithAnEmptyValueIsSent) {
  Text headers = "X-Empty:\r\nAccept:";
  const RecordedRequest request = send("/", {.extra_headers = &headers});
  EXPECT_EQ(request.header("X-Empty"), "");
  EXPECT_EQ(request.header("Accept"), "") << "the given Accept, empty, stands";
}

// The cookie comes from an option of its own and takes its place right after Host, ahead of the
// caller's lines.
TEST_F(RequestWire, CookieGoesBeforeTheHeaderLines) {
  Text cookies = "a=1; b=2";
  Text headers = "X-First: 1";
  const RecordedRequest request =
      send("/", {.send_cookies = &cookies, .extra_headers = &headers, .complete_headers = false});
  const std::vector<std::string> expected = {host_line(), "Cookie: a=1; b=2", "X-First: 1"};
  EXPECT_EQ(request.header_lines(), expected);
}

// A pointer to an empty text and no pointer at all are different requests: the first sends the
// header with an empty value, the second sends none.
TEST_F(RequestWire, GivenEmptyCookieSendsAnEmptyCookieHeader) {
  Text cookies;
  EXPECT_EQ(send("/", {.send_cookies = &cookies}).header("Cookie"), "");
  EXPECT_FALSE(send("/").header("Cookie").has_value()) << "not given: no Cookie header";
}

// Taking "Cookie:" off the text leaves " a=1". The header's own "Cookie: " goes in front of that,
// which gives two spaces on the wire.
TEST_F(RequestWire, CookiePrefixIsRemovedAndItsSpaceKept) {
  Text cookies = "Cookie: a=1";
  RecordedRequest request = send("/", {.send_cookies = &cookies, .merge_cookies = false});
  EXPECT_EQ(request.header_lines().at(1), "Cookie:  a=1");
  EXPECT_EQ(cookies, " a=1");

  // Set again, since the first call has already removed the prefix from the variable.
  cookies = "Cookie: a=1";
  request = send("/", {.send_cookies = &cookies});
  EXPECT_EQ(request.header_lines().at(1), "Cookie:  a=1");
  // Merging rebuilds the text from its cookies, which loses the space that the unmerged call
  // keeps.
  EXPECT_EQ(cookies, "a=1") << "merged with no cookie set by the response";
}

TEST_F(RequestWire, ByteBodyIsSentAsItStandsInsteadOfTheText) {
  const Bytes body = {'a', 0, 0xFF, '\r', '\n', 'z'};
  const RecordedRequest request =
      send("/", {.method = 1, .post_text = "ignored", .post_bytes = body});
  // The length is given because the bytes contain a zero, at which a plain C string would end. The
  // six bytes arrive unconverted, and post_text is passed over even though it is set.
  EXPECT_EQ(request.body, std::string("a\0\xFF\r\nz", 6));
  EXPECT_EQ(request.header("Content-Length"), "6");
}

// Only a POST gets the form content type, as the method table shows for an empty body; a text body
// does not change that for PUT.
TEST_F(RequestWire, PutBodyGetsNoContentTypeFromAnyone) {
  const RecordedRequest request = send("/", {.method = 3, .post_text = "x=1"});
  EXPECT_EQ(request.request_line(), "PUT / HTTP/1.1");
  EXPECT_FALSE(request.header("Content-Type").has_value());
  EXPECT_EQ(request.body, "x=1");
}

// libcurl labels a POST body as a form unless told not to, so switching completion off has to hold
// back that default as well.
TEST_F(RequestWire, TextBodyWithoutCompletionGetsNoContentType) {
  const RecordedRequest request =
      send("/", {.method = 1, .post_text = "x=1", .complete_headers = false});
  EXPECT_FALSE(request.header("Content-Type").has_value());
  EXPECT_EQ(request.body, "x=1");
}

// For large POST bodies libcurl normally sends "Expect: 100-continue" and waits for a go-ahead
// before the body. Three MiB is large enough to bring that on if it were not suppressed.
TEST_F(RequestWire, LargeBodyGoesAtOnceWithoutExpect) {
  const Text body(3 * 1024 * 1024, 'b');
  const RecordedRequest request = send("/", {.method = 1, .post_text = body});
  EXPECT_FALSE(request.header("Expect").has_value());
  EXPECT_EQ(request.body.size(), body.size());
}

// In the URL the characters become UTF-8 and then percent escapes, three for each, and the space
// becomes %20. The existing %41 stands: it is neither decoded to A nor escaped again to %2541, and
// "?", "=" and "&" keep their meaning. The header value goes out as plain UTF-8 bytes without
// escapes.
TEST_F(RequestWire, CodePageTextsCrossAsUtf8) {
  Text headers = "X-Name: 中文"_gbk;
  const RecordedRequest request =
      send("/中文 a%41?q=中&r=1"_gbk, {.extra_headers = &headers, .complete_headers = false});
  EXPECT_EQ(request.request_line(), "GET /%E4%B8%AD%E6%96%87%20a%41?q=%E4%B8%AD&r=1 HTTP/1.1");
  EXPECT_EQ(request.header("X-Name"), "中文");
  EXPECT_EQ(headers, "X-Name: 中文"_gbk) << "the caller's text stays in the code page";
}

}  // namespace
}  // namespace sms
