// When a site does not answer at all, a run says so in one log line instead
// of an empty entry or a silently empty list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_report.h"
#include "sites/run_outcome.h"
#include "support/recording_controls.h"
#include "support/scripted_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

std::string line_for(int interface_number, bool numbers, const std::string& kind) {
  return "接口" + std::to_string(interface_number) + "：网站没有响应（" + kind + "），" +
         (numbers ? "未能获取号码。\r\n" : "未能获取短信。\r\n");
}

TEST(SiteFailures, NothingListeningGivesOneConnectionLinePerRun) {
  const SiteUrls urls = urls_at("http://127.0.0.1:" + std::to_string(closed_port()));
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    for (bool numbers : {true, false}) {
      SCOPED_TRACE("interface " + std::to_string(interface_number) +
                   (numbers ? " numbers" : " message"));
      RecordingControls controls("17000000001");
      const RunOutcome outcome =
          numbers ? run_number_scraper(interface_number, SiteContext{urls, controls})
                  : run_message_scraper(interface_number, SiteContext{urls, controls});
      EXPECT_EQ(utf8_all(controls.log()),
                std::vector<std::string>{line_for(interface_number, numbers, "连接失败")});
      EXPECT_TRUE(controls.rows().empty());
      ASSERT_FALSE(outcome.site_answered());
      EXPECT_EQ(outcome.unanswered.front().failure, HttpFailure::connection);
    }
  }
}

TEST(SiteFailures, AServerThatClosesWithoutAnsweringGivesOneLine) {
  ScriptedServer server([](const std::string&) { return std::nullopt; });
  const SiteUrls urls = urls_at(server.base_url());
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    RecordingControls controls("17000000001");
    fetch_message_1(SiteContext{urls, controls});
    fetch_numbers_3(SiteContext{urls, controls});
    const auto log = utf8_all(controls.log());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("接口1：网站没有响应（", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("接口3：网站没有响应（", 0), 0u) << log[1];
  }
}

TEST(SiteFailures, Interface4NamesTheIndexPagesThatDidNotAnswer) {
  ScriptedServer server([](const std::string& path) -> std::optional<std::string> {
    if (path == "/index/3" || path == "/index/7") {
      return std::nullopt;
    }
    return "<li>+86 " + path.substr(7) + "</li>";
  });
  RecordingControls controls;
  const SiteUrls urls = urls_at(server.base_url());
  const RunOutcome outcome = run_number_scraper(4, SiteContext{urls, controls});

  std::vector<std::string> numbers;
  for (const ListRow& row : controls.rows()) {
    numbers.push_back(row.number);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "4", "5", "6", "8", "9", "10"}));
  EXPECT_EQ(controls.rows().back(), (ListRow{"8", " +86", "10"}));
  EXPECT_EQ(utf8_all(controls.log()),
            std::vector<std::string>{
                "接口4：号码第3、7页没有响应（连接失败），其余页的号码已列出。\r\n"});
  ASSERT_EQ(outcome.unanswered.size(), 2u);
  EXPECT_EQ(outcome.unanswered[0].page, 3);
  EXPECT_EQ(outcome.unanswered[1].page, 7);
}

TEST(SiteFailures, PagesLineNamesEachReasonWhenTheyDiffer) {
  const std::vector<UnansweredPage> mixed{{2, HttpFailure::timeout}, {9, HttpFailure::tls}};
  EXPECT_EQ(
      utf8(unanswered_pages_line(4, mixed, 10)),
      "接口4：号码第2页（请求超时）、第9页（安全连接失败）没有响应，其余页的号码已列出。\r\n");

  std::vector<UnansweredPage> all_alike;
  for (int page = 1; page <= 10; ++page) {
    all_alike.push_back({page, HttpFailure::name_resolution});
  }
  EXPECT_EQ(utf8(unanswered_pages_line(4, all_alike, 10)), line_for(4, true, "域名解析失败"));

  std::vector<UnansweredPage> all_mixed = all_alike;
  all_mixed[0].failure = HttpFailure::timeout;
  const std::string line = utf8(unanswered_pages_line(4, all_mixed, 10));
  EXPECT_EQ(line.rfind("接口4：号码第1页（请求超时）、第2页（域名解析失败）", 0), 0u) << line;
  EXPECT_NE(line.find("没有响应，未能获取号码。\r\n"), std::string::npos) << line;

  EXPECT_EQ(unanswered_pages_line(4, {}, 10), "");
}

TEST(SiteFailures, EveryFailureKindHasItsOwnWords) {
  const std::vector<HttpFailure> kinds{HttpFailure::object_creation, HttpFailure::name_resolution,
                                       HttpFailure::connection,      HttpFailure::tls,
                                       HttpFailure::timeout,         HttpFailure::cancelled,
                                       HttpFailure::too_large,       HttpFailure::other};
  std::vector<Text> seen;
  for (HttpFailure kind : kinds) {
    const Text words = failure_description(kind);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), words), 0) << utf8(words);
    seen.push_back(words);
    const Text line = no_answer_line(2, kind, RunKind::message);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  }
}

}  // namespace
}  // namespace sms::test
