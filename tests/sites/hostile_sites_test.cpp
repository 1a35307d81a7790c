// Sites that misbehave, one row each: whatever a site sends, a run ends in
// bounded time with a result that says what happened. The rows run side by
// side, so the whole table takes about as long as its slowest row (a body
// trickling for the one-minute bound of an exchange).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "support/hostile_site.h"
#include "support/local_servers.h"
#include "support/loopback_sockets.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs a table of misbehaving sites and proxies against fetch_numbers and fetch_message and checks
// how each run ends. hostile_cases builds the rows, address_of turns each target into an address,
// starting a HostileSite where the target has a behaviour, and run_case performs and times one run
// on its own thread. The test thread then takes the futures in table order and compares failure,
// time, first line, rows and content with the row. The servers, the cases and the sites are
// declared before the futures, so they outlive the runs that use them.
constexpr std::size_t kMebibyte = 1024 * 1024;

// Selects the fetch function in run_case and with it the CaseResult fields that get filled:
// numbers gives rows and report lines, message gives content or one failure line.
enum class RunKind { numbers, message };

// Where the run goes (or, for a proxy, what it goes through): a misbehaving
// site, or an address of another kind.
struct Target {
  // When this is empty, address_of returns base_url as it stands. A default Target therefore
  // yields "", which as a proxy means none.
  HostileSite::Behaviour behaviour;  // set: a HostileSite with it
  std::string base_url;              // otherwise: this address ("" for no proxy)
};

// The rows in hostile_cases fill this positionally, so a new field belongs at the end with a
// default, or each row has to change. A row that sets content must also write {} for the proxy
// before it.
struct HostileCase {
  std::string name;
  Target target;
  int interface_number = 1;
  // Expected failures are alternatives, not a sequence: the test looks for the run's one failure
  // in this list. An empty list reverses the check and demands that no failure was recorded.
  RunKind kind = RunKind::numbers;
  // What the run must give: the failure of its (first) page, or none.
  std::vector<HttpFailure> failures;     // any of these; empty: the site answered
  std::string first_line;                // the first line people read starts so; "": no line
  // nullopt skips the row check. Message runs need that because their count stays 0 whatever
  // happens, and so do number runs whose count is not fixed by the row.
  std::optional<std::size_t> rows;       // number runs: how many rows
  // Compared with the duration of the fetch itself. The test waits a further 60 s for the future,
  // so a slow run is normally reported as too slow rather than as never ending.
  std::chrono::seconds within;           // generous, for a loaded machine
  Target proxy{};                        // the run's proxy, as the settings file gives one
  std::optional<std::string> content{};  // message runs: the message's content
};

// What both kinds of run are reduced to, so that one loop can check them. Text is already
// converted to UTF-8 to compare directly with the literals of the table.
struct CaseResult {
  std::optional<HttpFailure> failure;  // nullopt: answered
  std::vector<std::string> lines;
  std::size_t rows = 0;
  std::string content;  // of a message run's message
  Clock::duration took{};
};

// Numbers count up from 13800000001, so a page of count entries has no duplicates and the expected
// row count equals count. The LL suffix matters because the value does not fit in 32 bits. An
// entry takes 35 bytes, so numbers_page(3) is 12 + 105 + 14 = 131 bytes.
std::string numbers_page(int count) {
  std::string page = "<html><body>";
  for (int i = 1; i <= count; ++i) {
    page += "<div><h3>+86 " + std::to_string(13800000000LL + i) + "</h3></div>";
  }
  return page + "</body></html>";
}

// The lambda owns copies of both strings, since it runs later, after the caller's locals are gone.
// Head and body go out in one send, and nothing adds a Content-Length: the head has to carry one
// that fits the body.
HostileSite::Behaviour answer(std::string head, std::string body) {
  return [head = std::move(head), body = std::move(body)](HostileConnection& connection) {
    connection.send(head + body);
  };
}

// Takes the length from the body in bytes, so invalid UTF-8 and multi-byte text are announced
// correctly.
HostileSite::Behaviour ok_page(const std::string& body) {
  return answer(ok_head(body.size()), body);
}

// Never answers; holds the connection until the site goes.
void silent(HostileConnection& connection) {
  // pause doubles as the stop signal: the loop ends when it returns false, which lets the
  // behaviour return instead of holding up the end of the test.
  while (connection.pause(1s)) {
  }
}

// A proxy that wants credentials, whatever it is asked (CONNECT included).
const HostileSite::Behaviour kProxyWantingCredentials = answer(
    "HTTP/1.1 407 Proxy Authentication Required\r\n"
    "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n",
    "");

// Interface 2's answer to a number, about 60 MiB of records whose texts are
// all \u escapes, as its site writes them; sent a piece at a time.
void escaped_answer_of_60_mib(HostileConnection& connection) {
  // One record is 199 bytes, 200 with its comma. The doubled backslashes put the escapes on the
  // wire as text, leaving the decoding to the reader of the answer.
  const std::string record =
      "{\"PhoNum\":\"13800000001\",\"smsNumber\":\"\\u0031\\u0030\\u0036\\u0039\\u0030\","
      "\"smsContent\":\"\\u3010\\u793a\\u4f8b\\u3011\\u9a8c\\u8bc1\\u7801\\uff1a731508\\r\\n"
      "\\u8bf7\\u52ff\\u6cc4\\u9732\",\"smsDate\":\"2024-05-01 08:30:05\"}";
  // The first record sits in the head without a comma. Each later one brings its own leading
  // comma, so pieces can be repeated without special treatment of the last and the array stays
  // valid JSON.
  const std::string head = "{\"code\":\"200\",\"msg\":\"success\",\"data\":[" + record;
  const std::string tail = "]}";
  // Here 62914560 / 200 gives 314572 records. The piece below holds 1048576 / 200 = 5242 of them,
  // or 1048400 bytes.
  const std::size_t count = 60 * kMebibyte / (record.size() + 1);
  std::string piece;
  for (std::size_t i = 0; i < kMebibyte / (record.size() + 1); ++i) {
    piece += "," + record;
  }
  // Subtracts the record already in the head and rounds down to whole pieces: 314571 / 5242 = 60.
  // The body is then about 62.9 million bytes, just below 60 MiB and so within the 64 MiB that the
  // body_over_64_mib row names as the limit.
  const std::size_t pieces = (count - 1) / (piece.size() / (record.size() + 1));
  // Computed from the parts that are really sent, not from count, because rounding to whole pieces
  // drops some records. A wrong Content-Length would turn this into a truncated answer.
  const std::size_t size = head.size() + pieces * piece.size() + tail.size();
  if (!connection.send(ok_head(size, "application/json; charset=utf-8")) ||
      !connection.send(head)) {
    return;
  }
  for (std::size_t i = 0; i < pieces; ++i) {
    // A failed send means the other end is gone, so the remaining pieces are not attempted.
    if (!connection.send(piece)) {
      return;
    }
  }
  connection.send(tail);
}

std::string gzip_of_a_page() {
  // A gzip member holding "<h3>+86 13800000001</h3>", stored (not compressed).
  const std::string text = "<h3>+86 13800000001</h3>";
  // The explicit length 10 is needed: the header contains zero bytes, and a string built from the
  // bare literal would stop at the first one.
  std::string member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  // Marks a final block of the stored kind. A stored block continues with its length and the
  // complement of that length, two bytes each, low byte first.
  member += '\x01';
  // The text is 24 bytes, so the length bytes are 18 00 and the complement e7 ff. The cast limits
  // the text to 65535 bytes, the most one stored block can hold.
  const auto length = static_cast<std::uint16_t>(text.size());
  member += static_cast<char>(length & 0xFF);
  member += static_cast<char>(length >> 8);
  member += static_cast<char>(~length & 0xFF);
  member += static_cast<char>((~length >> 8) & 0xFF);
  member += text;
  member += std::string(8, '\0');  // checksum and size, unchecked here
  return member;
}

// Builds the table; the two parameters are addresses that exist only at run time, a refusing port
// and a server with a self-signed certificate. Row names also become property keys in the test
// report, so they should stay unique. Expected lines are prefixes and stop before any part that
// the row leaves open.
std::vector<HostileCase> hostile_cases(const std::string& dead, const std::string& tls) {
  std::vector<HostileCase> cases;
  cases.push_back({"nothing_listening",
                   {{}, dead},
                   1,
                   RunKind::numbers,
                   {HttpFailure::connection},
                   "接口1：网站没有响应（连接失败）",
                   0,
                   30s});
  // A resolver that cannot reach its name servers may give up after the
  // connection time-out instead of failing the lookup.
  cases.push_back({"unknown_host",
                   {{}, "http://no-such-host.invalid"},
                   2,
                   RunKind::message,
                   {HttpFailure::name_resolution, HttpFailure::timeout},
                   "接口2：网站没有响应（",
                   std::nullopt,
                   60s});
  cases.push_back({"reset_after_the_request",
                   {[](HostileConnection& c) { c.reset(); }, ""},
                   1,
                   RunKind::numbers,
                   {HttpFailure::connection},
                   "接口1：网站没有响应（连接失败）",
                   0,
                   30s});
  // The behaviour returns at once without sending. This must be told apart from an answer with an
  // empty body, which would count as answered.
  cases.push_back({"closed_without_a_byte",
                   {[](HostileConnection&) {}, ""},
                   3,
                   RunKind::message,
                   {HttpFailure::connection},
                   "接口3：网站没有响应（连接失败）",
                   std::nullopt,
                   30s});
  // The target redirects to itself, so following it would go on without end. The row passes only
  // if the client gives up by itself, and expects that under the general network error, not as a
  // time-out.
  cases.push_back(
      {"redirect_loop",
       {answer("HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 0\r\n\r\n", ""), ""},
       1,
       RunKind::numbers,
       {HttpFailure::other},
       "接口1：网站没有响应（网络错误）",
       0,
       30s});
  cases.push_back({"self_signed_certificate",
                   {{}, tls},
                   3,
                   RunKind::numbers,
                   {HttpFailure::tls},
                   "接口3：网站没有响应（安全连接失败）",
                   0,
                   30s});
  // The prefix stops before the bracketed reason, so this row fixes the failure kind but not the
  // wording of the reason.
  cases.push_back({"garbage_instead_of_http",
                   {answer("\x01\x02 this is no HTTP \xff\xfe\r\n\r\n", ""), ""},
                   1,
                   RunKind::numbers,
                   {HttpFailure::other},
                   "接口1：网站没有响应",
                   0,
                   30s});
  // The literal is split after \xfe because a hex escape takes in as many hex digits as follow,
  // and the digits of the number would be read as part of it. The bad bytes stand between the
  // prefix and the number, and the row must still be found.
  cases.push_back({"invalid_utf8",
                   {ok_page("<h3>+86 \xff\xfe"
                            "13800000001</h3>"),
                    ""},
                   1,
                   RunKind::numbers,
                   {},
                   "",
                   1,
                   30s});
  // The number is readable in the stored block, yet no row is expected: the site counts as having
  // answered, with a page that holds no numbers.
  cases.push_back({"gzip_not_asked_for",
                   {answer("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                               std::to_string(gzip_of_a_page().size()) + "\r\n\r\n",
                           gzip_of_a_page()),
                    ""},
                   1,
                   RunKind::numbers,
                   {},
                   "接口1：网站已响应，但页面中没有号码。",
                   0,
                   30s});
  {
    // The filler lines come to about 179 kB. A head of this size must still be accepted, whereas
    // the cookie row further down sends at least 480 KiB and must be refused.
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 10000; ++i) {
      head += "X-Filler-" + std::to_string(i) + ": x\r\n";
    }
    const std::string body = numbers_page(2);
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    cases.push_back({"ten_thousand_header_lines",
                     {answer(head, body), ""},
                     1,
                     RunKind::numbers,
                     {},
                     "",
                     2,
                     30s});
  }
  // One MiB over the limit, and the length is announced honestly. The send loop also ends when the
  // client hangs up, so the site does not depend on the whole body being taken.
  cases.push_back({"body_over_64_mib",
                   {[](HostileConnection& c) {
                      const std::size_t size = 65 * kMebibyte;
                      if (!c.send(ok_head(size))) {
                        return;
                      }
                      const std::string chunk(kMebibyte, 'x');
                      for (std::size_t sent = 0; sent < size && c.send(chunk);) {
                        sent += chunk.size();
                      }
                    },
                    ""},
                   3,
                   RunKind::numbers,
                   {HttpFailure::too_large},
                   "接口3：网站没有响应（网页超过64MB，已中断）",
                   0,
                   60s});
  cases.push_back({"page_of_60_mib",
                   {[](HostileConnection& c) {
                      const std::string numbers = numbers_page(3);
                      const std::size_t size = 60 * kMebibyte;
                      const std::string filler(kMebibyte, ' ');
                      if (!c.send(ok_head(size)) || !c.send(numbers)) {
                        return;
                      }
                      // Counting starts after the numbers, so 59 full fillers fit and the last
                      // send supplies the rest, 1 MiB minus the 131 bytes of numbers. The body
                      // then matches the announced size exactly; one byte short would leave the
                      // client waiting.
                      std::size_t sent = numbers.size();
                      while (sent + filler.size() <= size && c.send(filler)) {
                        sent += filler.size();
                      }
                      c.send(std::string(size - sent, ' '));
                    },
                    ""},
                   1,
                   RunKind::numbers,
                   {},
                   "",
                   3,
                   60s});
  // At this pace the announced million bytes would take over 23 days. Data keeps arriving, so a
  // limit on idle time alone would not end the run; it takes a bound on the whole exchange.
  cases.push_back({"body_one_byte_every_2_s",
                   {[](HostileConnection& c) {
                      if (!c.send(ok_head(1000000))) {
                        return;
                      }
                      while (c.send("<") && c.pause(2s)) {
                      }
                    },
                    ""},
                   1,
                   RunKind::message,
                   {HttpFailure::timeout},
                   "接口1：网站没有响应（请求超时）",
                   std::nullopt,
                   120s});
  // The same trickle before the head is complete: the blank line that ends the headers never
  // comes. The counter only keeps the header names distinct.
  cases.push_back({"header_line_every_2_s",
                   {[](HostileConnection& c) {
                      if (!c.send("HTTP/1.1 200 OK\r\n")) {
                        return;
                      }
                      for (int i = 0;
                           c.send("X-Slow-" + std::to_string(i) + ": y\r\n") && c.pause(2s); ++i) {
                      }
                    },
                    ""},
                   1,
                   RunKind::numbers,
                   {HttpFailure::timeout},
                   "接口1：网站没有响应（请求超时）",
                   0,
                   60s});
  // Interim 100 responses are well-formed but do not answer the request, so a client that just
  // keeps reading until the final response would never stop.
  cases.push_back({"continue_every_second",
                   {[](HostileConnection& c) {
                      while (c.send("HTTP/1.1 100 Continue\r\n\r\n") && c.pause(1s)) {
                      }
                    },
                    ""},
                   2,
                   RunKind::message,
                   {HttpFailure::timeout},
                   "接口2：网站没有响应（请求超时）",
                   std::nullopt,
                   60s});
  // Ten index pages of 8 MiB: together past the limit of one response, which
  // the pages of a run share.
  cases.push_back({"interface_4_pages_together_too_large",
                   {[](HostileConnection& c) {
                      const std::string numbers = numbers_page(2);
                      const std::size_t size = 8 * kMebibyte;
                      c.send(ok_head(size) + numbers + std::string(size - numbers.size(), ' '));
                    },
                    ""},
                   4,
                   RunKind::numbers,
                   {HttpFailure::too_large},
                   "接口4：号码第",
                   std::nullopt,
                   60s});
  cases.push_back({"interface_4_silent",
                   {silent, ""},
                   4,
                   RunKind::numbers,
                   {HttpFailure::timeout},
                   "接口4：网站没有响应（请求超时）",
                   0,
                   60s});
  {
    std::string head = "HTTP/1.1 200 OK\r\n";
    // Using the current size of the head as cookie name makes each name different, as the head
    // grows with each line. A client that replaces cookies of the same name thus cannot shrink the
    // load.
    while (head.size() < 480 * 1024) {
      head += "Set-Cookie: c" + std::to_string(head.size()) + "=" + std::string(200, 'v') +
              "; Path=/\r\n";
    }
    const std::string body = numbers_page(1);
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    cases.push_back({"set_cookie_past_the_header_limit",
                     {answer(head, body), ""},
                     1,
                     RunKind::numbers,
                     {HttpFailure::headers_too_large},
                     "接口1：网站没有响应（响应头过大）",
                     0,
                     30s});
  }
  // An HTTP error status is not a failure of the run: the site did answer, so failures is empty
  // and the status appears in the line instead.
  cases.push_back({"error_page_without_numbers",
                   {answer("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n", "Not Found"), ""},
                   3,
                   RunKind::numbers,
                   {},
                   "接口3：网站已响应，但页面中没有号码（HTTP 404）。",
                   0,
                   30s});
  {
    // All 40000 markers share the single closing tag added at the end. Pieces running from each
    // marker to that tag would overlap and add up to about 2.4 GB, so the run must cap the list
    // rather than copy everything. The replacements keep the length, so offset i * 3 stays right.
    std::string page(40000 * 3, ' ');
    for (std::size_t i = 0; i < 40000; ++i) {
      page.replace(i * 3, 3, "+86");
    }
    page += "</h3>";
    cases.push_back({"forty_thousand_overlapping_pieces",
                     {ok_page(page), ""},
                     1,
                     RunKind::numbers,
                     {},
                     "接口1：号码列表过长，只保留了前",
                     std::nullopt,
                     60s});
  }
  // The expected content is that of the first record, with its escapes decoded and the CR LF
  // inside the text kept.
  cases.push_back({"escaped_message_of_60_mib",
                   {escaped_answer_of_60_mib, ""},
                   2,
                   RunKind::message,
                   {},
                   "",
                   std::nullopt,
                   120s,
                   {},
                   "【示例】验证码：731508\r\n请勿泄露"});
  // The proxy fails, not the site: the site behind it is never asked.
  cases.push_back(
      {"proxy_wants_credentials",
       {{}, "http://site.invalid"},
       1,
       RunKind::numbers,
       {HttpFailure::proxy_auth},
       "接口1：代理服务器要求身份验证（HTTP 407），未能获取号码。请把用户名和密码写进环境变量",
       0,
       30s,
       {kProxyWantingCredentials, ""}});
  // With an https address the client asks the proxy for a tunnel first, so the 407 answers the
  // CONNECT and no TLS handshake with the site takes place. The failure must be the same as for a
  // plain request.
  cases.push_back({"proxy_wants_credentials_for_connect",
                   {{}, "https://site.invalid"},
                   3,
                   RunKind::message,
                   {HttpFailure::proxy_auth},
                   "接口3：代理服务器要求身份验证（HTTP 407），未能获取短信。请把",
                   std::nullopt,
                   30s,
                   {kProxyWantingCredentials, ""}});
  cases.push_back({"proxy_not_listening",
                   {{}, "http://site.invalid"},
                   4,
                   RunKind::numbers,
                   {HttpFailure::proxy_connection},
                   "接口4：代理服务器连接失败，未能获取号码。",
                   0,
                   30s,
                   {{}, dead}});
  // As for an unknown site, a resolver that cannot reach its name servers
  // may give up after the time-out.
  cases.push_back({"proxy_name_unknown",
                   {{}, "http://site.invalid"},
                   2,
                   RunKind::message,
                   {HttpFailure::proxy_name_resolution, HttpFailure::timeout},
                   "接口2：",
                   std::nullopt,
                   60s,
                   {{}, "http://no-such-proxy.invalid:3128"}});
  return cases;
}

// Runs on a thread of its own and makes no test assertions; it only returns data for the test
// thread to check. The clock stops right after the fetch, so building the report lines does not
// count towards the bound.
CaseResult run_case(const HostileCase& c, const std::string& base_url, const std::string& proxy) {
  const SiteUrls urls = urls_at(base_url);
  const RunOptions options{.proxy = proxy};
  const auto start = Clock::now();
  CaseResult result;
  if (c.kind == RunKind::numbers) {
    const NumberRunResult run = fetch_numbers(c.interface_number, urls, options);
    result.took = Clock::now() - start;
    // A number run may have several unanswered pages; the first stands for the run. Rows and lines
    // are still collected, since some pages may have been read before the failure.
    if (!run.unanswered.empty()) {
      result.failure = run.unanswered.front().failure;
    }
    result.rows = run.rows.size();
    for (const Text& line : number_run_lines(run)) {
      result.lines.push_back(utf8(line));
    }
  } else {
    const MessageRunResult run = fetch_message(c.interface_number, urls, "13800000001", options);
    result.took = Clock::now() - start;
    // The message is read only once the run is known to be answered. An answered message run adds
    // no line, which is why such rows expect an empty first_line.
    if (!run.site_answered()) {
      result.failure = run.failure;
      result.lines.push_back(utf8(failure_line(run)));
    } else {
      result.content = utf8(run.message->content);
    }
  }
  return result;
}

TEST(HostileSites, EveryRunEndsWithAResultThatSaysWhatHappened) {
  LocalServer tls_site{LocalServer::SelfSignedTls{}};
  const RefusingPort refusing;
  const std::string dead = refusing.url("");
  const std::vector<HostileCase> cases = hostile_cases(dead, tls_site.url(""));

  std::vector<std::unique_ptr<HostileSite>> sites;
  // Called on the test thread while the async arguments are evaluated, so the vector of sites
  // needs no lock. The sites are held by pointer and keep their place when the vector grows.
  const auto address_of = [&sites](const Target& target) {
    if (!target.behaviour) {
      return target.base_url;
    }
    sites.push_back(std::make_unique<HostileSite>(target.behaviour));
    return sites.back()->base_url();
  };
  std::vector<std::future<CaseResult>> runs;
  for (const HostileCase& c : cases) {
    // launch::async is required: a deferred run would start only at get, and wait_for would never
    // report it ready. The case is passed by reference and lives in a vector that no longer
    // changes, while the addresses are copied into the task.
    runs.push_back(std::async(std::launch::async, run_case, std::cref(c), address_of(c.target),
                              address_of(c.proxy)));
  }

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const HostileCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // A failed ASSERT leaves the whole test, and the later rows go unchecked. The futures then
    // block in their destructors until their runs end, before the sites are destroyed.
    ASSERT_EQ(runs[i].wait_for(c.within + 60s), std::future_status::ready) << "the run never ended";
    const CaseResult result = runs[i].get();
    const auto seconds = std::chrono::duration<double>(result.took).count();
    RecordProperty(c.name + "_s", std::to_string(seconds));
    EXPECT_LT(result.took, c.within) << seconds << " s";
    if (c.failures.empty()) {
      EXPECT_FALSE(result.failure.has_value()) << "the site answered";
    } else {
      ASSERT_TRUE(result.failure.has_value()) << "the site did not answer";
      EXPECT_NE(std::find(c.failures.begin(), c.failures.end(), *result.failure), c.failures.end())
          << utf8(failure_description(*result.failure));
    }
    if (c.first_line.empty()) {
      // The streamed message is evaluated only when the check fails, so front() is not called on
      // an empty vector.
      EXPECT_TRUE(result.lines.empty()) << result.lines.front();
    } else {
      ASSERT_FALSE(result.lines.empty());
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(result.lines.front().rfind(c.first_line, 0), 0u) << result.lines.front();
    }
    if (c.rows) {
      EXPECT_EQ(result.rows, *c.rows);
    }
    if (c.content) {
      EXPECT_EQ(result.content, *c.content);
    }
  }
}

}  // namespace
}  // namespace sms::test
