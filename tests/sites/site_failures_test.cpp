// When a site does not answer at all, a run says which pages and why, and the
// fronts show one line instead of an empty entry or a silently empty list.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "support/loopback_sockets.h"
#include "support/scripted_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

// The expected line for a site that gave no answer at all. The numbers flag picks the ending,
// numbers or messages; both end in CR LF, as the fronts' lines do.
std::string line_for(int interface_number, bool numbers, const std::string& kind) {
  return "接口" + std::to_string(interface_number) + "：网站没有响应（" + kind + "），" +
         (numbers ? "未能获取号码。\r\n" : "未能获取短信。\r\n");
}

TEST(SiteFailures, NothingListeningGivesOneConnectionLinePerRun) {
  const RefusingPort refusing;
  // All four interfaces are pointed at the same address.
  const SiteUrls urls = urls_at(refusing.url(""));
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    const NumberRunResult numbers = fetch_numbers(interface_number, urls);
    EXPECT_TRUE(numbers.rows.empty());
    ASSERT_FALSE(numbers.site_answered());
    // Every page of the list is recorded as unanswered, yet the failure line below stays a single
    // line. For interface 4, that is ten pages behind one line.
    EXPECT_EQ(numbers.unanswered.size(), static_cast<std::size_t>(numbers.page_count));
    EXPECT_EQ(numbers.unanswered.front().failure, HttpFailure::connection);
    EXPECT_EQ(utf8(failure_line(numbers)), line_for(interface_number, true, "连接失败"));

    const MessageRunResult message = fetch_message(interface_number, urls, "17000000001");
    EXPECT_FALSE(message.message.has_value());
    EXPECT_EQ(message.failure, HttpFailure::connection);
    EXPECT_EQ(logged_utf8(message, "17000000001"), line_for(interface_number, false, "连接失败"));
  }
}

TEST(SiteFailures, AServerThatClosesWithoutAnsweringGivesOneLine) {
  // Returning nullopt makes the server close the connection without a response, so connecting
  // succeeds and the failure comes later than in the test above.
  ScriptedServer server([](const std::string&) { return std::nullopt; });
  const SiteUrls urls = urls_at(server.base_url());
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    // The prefix stops at the opening bracket, which leaves the kind of failure open: this test
    // does not fix which words follow.
    const std::string prefix = "接口" + std::to_string(interface_number) + "：网站没有响应（";
    const std::string message_line = logged_utf8(fetch_message(interface_number, urls, "1"), "1");
    // rfind with position 0 can match at the start alone, so this is a test for "starts with".
    EXPECT_EQ(message_line.rfind(prefix, 0), 0u) << message_line;
    const std::string numbers_line = utf8(failure_line(fetch_numbers(interface_number, urls)));
    EXPECT_EQ(numbers_line.rfind(prefix, 0), 0u) << numbers_line;
  }
}

TEST(SiteFailures, Interface4NamesTheIndexPagesThatDidNotAnswer) {
  ScriptedServer server([](const std::string& path) -> std::optional<std::string> {
    if (path == "/index/3" || path == "/index/7") {
      return std::nullopt;
    }
    // The first seven characters are "/index/", so /index/4 is answered with the number 4. Each
    // row then shows which page it came from.
    return "<li>+86 " + path.substr(7) + "</li>";
  });
  const NumberRunResult result = fetch_numbers(4, urls_at(server.base_url()));

  std::vector<std::string> numbers;
  for (const NumberRow& row : result.rows) {
    numbers.push_back(row.number);
  }
  // The numbers stand in page order, with the two silent pages left out.
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "4", "5", "6", "8", "9", "10"}));
  // Rows are numbered by their place in the result, not by page: page 10 gives the eighth row
  // because pages 3 and 7 gave none.
  EXPECT_EQ(result.rows.back(), row_of("8", " +86", "10"));
  // Both pages failed for the same reason, so the page numbers are joined and the reason is said
  // once.
  EXPECT_EQ(utf8(failure_line(result)),
            "接口4：号码第3、7页没有响应（连接失败），其余页的号码已列出。\r\n");
  EXPECT_EQ(result.unanswered, (std::vector<UnansweredPage>{{3, HttpFailure::connection},
                                                            {7, HttpFailure::connection}}));
}

// A result of interface 4 with ten pages, made by hand so that the wording can be tested without a
// network. It has no rows: failure_line is left to work from page_count and the unanswered pages.
NumberRunResult interface4_result(std::vector<UnansweredPage> unanswered) {
  NumberRunResult result;
  result.interface_number = 4;
  result.page_count = 10;
  result.unanswered = std::move(unanswered);
  return result;
}

TEST(SiteFailures, PagesLineNamesEachReasonWhenTheyDiffer) {
  // Two of ten pages failed for different reasons, so each page carries its own, and the ending
  // says that the other pages' numbers are listed.
  EXPECT_EQ(
      utf8(failure_line(interface4_result({{2, HttpFailure::timeout}, {9, HttpFailure::tls}}))),
      "接口4：号码第2页（请求超时）、第9页（安全连接失败）没有响应，其余页的号码已列出。\r\n");

  // When all ten pages fail alike, the page numbers add nothing, and the line is the one for a
  // site that did not answer.
  std::vector<UnansweredPage> all_alike;
  for (int page = 1; page <= 10; ++page) {
    all_alike.push_back({page, HttpFailure::name_resolution});
  }
  EXPECT_EQ(utf8(failure_line(interface4_result(all_alike))), line_for(4, true, "域名解析失败"));

  // All ten pages fail again, but page 1 for another reason. The line goes back to naming pages,
  // and its ending must now say that no numbers were obtained, since no other pages are left to
  // list.
  std::vector<UnansweredPage> all_mixed = all_alike;
  all_mixed[0].failure = HttpFailure::timeout;
  const std::string line = utf8(failure_line(interface4_result(all_mixed)));
  EXPECT_EQ(line.rfind("接口4：号码第1页（请求超时）、第2页（域名解析失败）", 0), 0u) << line;
  EXPECT_NE(line.find("没有响应，未能获取号码。\r\n"), std::string::npos) << line;

  EXPECT_EQ(failure_line(interface4_result({})), "");
}

TEST(SiteFailures, EveryFailureKindHasItsOwnWords) {
  const std::vector<HttpFailure> kinds{HttpFailure::object_creation, HttpFailure::name_resolution,
                                       HttpFailure::connection,      HttpFailure::tls,
                                       HttpFailure::timeout,         HttpFailure::cancelled,
                                       HttpFailure::too_large,       HttpFailure::headers_too_large,
                                       HttpFailure::rate_limited,    HttpFailure::blocked,
                                       HttpFailure::option_refused,  HttpFailure::other};
  std::vector<Text> seen;
  for (HttpFailure kind : kinds) {
    const Text words = failure_description(kind);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), words), 0) << utf8(words);
    seen.push_back(words);
    MessageRunResult result;
    result.interface_number = 2;
    result.failure = kind;
    const Text line = failure_line(result);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  }
}

TEST(SiteFailures, AFaultInsideTheProgramIsNotBlamedOnTheSite) {
  // The line speaks of an error in the program where the others say that the site did not respond.
  // The kind of run still chooses the ending, numbers or messages.
  EXPECT_EQ(utf8(program_error_line(1, RunKind::numbers)), "接口1：程序出错，未能获取号码。\r\n");
  EXPECT_EQ(utf8(program_error_line(4, RunKind::message)), "接口4：程序出错，未能获取短信。\r\n");
}

}  // namespace
}  // namespace sms::test
