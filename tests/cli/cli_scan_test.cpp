// sms-fetch scan as a user runs it, against a loopback site whose numbers
// are fresh, stale, with a time that does not read, used by a service, one
// whose page brings no page and one without messages.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/recording_server.h"
#include "support/site_test_support.h"
#include "user_folder_fixture.h"

namespace sms::test {
namespace {

// Interface 1's layout: the list on "/", each number's page at /info/86N.html.
class ScannedSite {
 public:
  ScannedSite() {
    const auto now = std::chrono::system_clock::now();
    an_hour_ago_ = shanghai_time(now - std::chrono::hours(1));
    add("17000000001", interface1_inbox_page({{"10690001", "【云途出行】验证码 731508", "2分钟前"},
                                              {"1065", "【青橙商城】验证码 5521", "1小时前"}}));
    add("17000000002", interface1_inbox_page({{"1069", "【星河视频】验证码 8812", "3天前"}}));
    add("17000000003", interface1_inbox_page({{"1069", "【墨竹阅读】验证码 4410", "很久以前"}}));
    add("17000000004", interface1_inbox_page({{"+4478", "Telegram code 48213", an_hour_ago_},
                                              {"1069", "【锦鲤外卖】验证码 7731", "2小时前"}}));
    add("17000000005", PageReply{"<html>Please complete the captcha</html>", 403});
    add("17000000006", interface1_inbox_page({}));
    std::string list;
    for (const std::string& number : numbers_) {
      list += "<h3>+86 " + number + "</h3>";
    }
    site_.set_page("/", list);
  }

  std::vector<std::string> args(std::vector<std::string> more = {}) const {
    std::vector<std::string> all{"scan", "-i", "1", "--base-url", site_.base_url()};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
  const std::string& an_hour_ago() const { return an_hour_ago_; }
  std::size_t requests() const { return site_.requests().size(); }

 private:
  void add(const std::string& number, PageReply page) {
    numbers_.push_back(number);
    site_.set_page("/info/86" + number + ".html", std::move(page));
  }
  void add(const std::string& number, const std::string& page) { add(number, PageReply{page}); }

  std::vector<std::string> numbers_;
  std::string an_hour_ago_;
  PageServer site_;
};

TEST(SmsFetchScan, PrintsEveryNumberNewestFirstWithItsAgeAndServices) {
  ScannedSite site;
  const auto run = run_child(kSmsFetch, site.args());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lines_of(run.out),
            (std::vector<std::string>{
                "17000000001\t+86\t2\t2分钟前\t2m\t云途出行,青橙商城",
                "17000000004\t+86\t2\t" + site.an_hour_ago() + "\t1h\tTelegram,锦鲤外卖",
                "17000000002\t+86\t1\t3天前\t3d\t星河视频",
                "17000000003\t+86\t1\t很久以前\t?\t墨竹阅读",
                "17000000005\t+86\t-\t\t?\t\tblocked",
                "17000000006\t+86\t0\t\t?\t",
            }));
  EXPECT_EQ(run.err.find("pages read"), std::string::npos) << "no progress off a terminal";
  EXPECT_NE(run.err.find("1 page did not answer"), std::string::npos) << run.err;
  EXPECT_EQ(site.requests(), 7u) << "the list and each page once";
}

TEST(SmsFetchScan, JsonHoldsOneObjectPerNumber) {
  ScannedSite site;
  const auto run = run_child(kSmsFetch, site.args({"--json", "--unused-by", "TELEGRAM"}));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 5u) << "the number Telegram used is left out";
  const nlohmann::json fresh = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(fresh, nlohmann::json::parse(R"({"number": "17000000001", "country": "+86",
      "messages": 2, "newest_time": "2分钟前", "age_seconds": 120,
      "services": ["云途出行", "青橙商城"], "used_by": false, "error": null})"));
  const nlohmann::json failed = nlohmann::json::parse(lines[3]);
  EXPECT_EQ(failed, nlohmann::json::parse(R"({"number": "17000000005", "country": "+86",
      "messages": null, "newest_time": null, "age_seconds": null, "services": [],
      "used_by": null, "error": "blocked"})"));
  const nlohmann::json empty = nlohmann::json::parse(lines[4]);
  EXPECT_EQ(empty["messages"], 0);
  EXPECT_EQ(empty["newest_time"], nullptr);
  EXPECT_EQ(empty["used_by"], false);
  EXPECT_NE(run.err.find("1 used by 'TELEGRAM' left out"), std::string::npos) << run.err;

  const auto without = run_child(kSmsFetch, site.args({"--json"}));
  EXPECT_EQ(nlohmann::json::parse(lines_of(without.out).at(0))["used_by"], nullptr);
}

TEST(SmsFetchScan, ActiveWithinKeepsTheRecentNumbersAndThoseWithoutAnAnswer) {
  ScannedSite site;
  const auto run = run_child(kSmsFetch, site.args({"--active-within", "90m"}));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0].substr(0, 11), "17000000001");
  EXPECT_EQ(lines[1].substr(0, 11), "17000000004");
  EXPECT_EQ(lines[2].substr(0, 11), "17000000005") << "nothing is known of it: it stays";
  EXPECT_NE(run.err.find("3 not active within 90m left out"), std::string::npos) << run.err;
}

TEST(SmsFetchScan, OnATerminalStandardErrorShowsHowFarItHasCome) {
  ScannedSite site;
  const auto run =
      run_child(kSmsFetch, site.args(), std::chrono::seconds(60), ErrorOutput::terminal);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("6 of 6 pages read"), std::string::npos) << run.err;
  EXPECT_EQ(lines_of(run.out).size(), 6u);
}

TEST(SmsFetchScan, AListThatDoesNotAnswerFailsTheCommand) {
  RefusingPort refusing;
  const auto run = run_child(kSmsFetch, {"scan", "-i", "1", "--base-url", refusing.url("")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("接口1：网站没有响应（连接失败），未能获取号码。"), std::string::npos)
      << run.err;
}

TEST(SmsFetchScan, RefusesADurationItCannotRead) {
  for (const char* wrong : {"30", "m", "0m", "2y", "1.5h", "-1h"}) {
    const auto run = run_child(kSmsFetch, {"scan", "-i", "1", "--active-within", wrong});
    EXPECT_EQ(run.status, 2) << wrong;
    EXPECT_NE(run.err.find("--active-within"), std::string::npos) << run.err;
  }
}

// A site whose number pages set cookies past its session's bounds: the scan
// goes on with the cookies kept and says so once, as the other commands do.
class SmsFetchScanSession : public SmsFetchWithUserFolder {};

TEST_F(SmsFetchScanSession, CookiesPastTheSessionsBoundsAreSaidOnce) {
  RecordingServer site([](const RecordedRequest& request) {
    if (request.request_line().rfind("GET / ", 0) == 0) {
      return http_reply(200, "<h3>+86 17000000001</h3><h3>+86 17000000002</h3>");
    }
    std::vector<std::string> cookies;
    for (int i = 0; i < 1000; ++i) {
      cookies.push_back("Set-Cookie: c" + std::to_string(i) + "=1");
    }
    return http_reply(200, interface1_inbox_page({{"1069", "【云途出行】验证码 731508", "刚刚"}}),
                      cookies);
  });
  std::string text(built_in_definition_text(1));
  text.insert(text.find("\n[numbers]"), "\nbase_url = \"" + site.url("") + "\"");
  text += "\n[session]\ncookies = true\n";
  define("kept", text);

  const auto run = fetch({"scan", "--site", "kept"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lines_of(run.out).size(), 2u) << run.out;
  const std::string said = "网站设置的 Cookie 超出上限";
  const std::size_t first = run.err.find(said);
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(said, first + 1), std::string::npos) << "said once: " << run.err;
}

}  // namespace
}  // namespace sms::test
