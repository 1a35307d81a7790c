// sms-fetch --json: each result one JSON value on one line, read back here.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/forwarding_proxy.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/sample_page_reader.h"
#include "support/scripted_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Each line of the output as a JSON value.
std::vector<json> values_of(const std::string& out) {
  std::vector<json> values;
  for (const std::string& line : lines_of(out)) {
    values.push_back(json::parse(line));
  }
  return values;
}

class SmsFetchJson : public SampleSitesSuite {};

TEST_F(SmsFetchJson, NumbersGiveOneArrayOfRows) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    const auto result = run_child(kSmsFetch, {"numbers", "-i", std::to_string(interface_number),
                                              "--base-url", base(interface_number), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    json expected = json::array();
    for (const std::string& number : published_numbers(sites(), interface_number)) {
      // The country without the space interfaces 3 and 4 show before it.
      expected.push_back({{"index", expected.size() + 1}, {"country", "+86"}, {"number", number}});
    }
    const auto values = values_of(result.out);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], expected);
    EXPECT_TRUE(values[0][0]["index"].is_number_integer());
  }
}

// The sample messages all sign with a tag at the start: "【云途出行】…".
json sample_service(const std::string& content) {
  const std::string open = "【";
  const std::string close = "】";
  const auto end = content.find(close);
  if (content.rfind(open, 0) != 0 || end == std::string::npos) {
    return nullptr;
  }
  return content.substr(open.size(), end - open.size());
}

TEST_F(SmsFetchJson, MessageGivesItsFieldsItsCodeAndItsService) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    const std::string number = feed().numbers(interface_number).at(2);
    const FirstMessage first = published_first_message(sites(), interface_number, number);
    const std::string code = feed().messages(interface_number, number, 1).front().code;
    const auto result =
        run_child(kSmsFetch, {"message", "-i", std::to_string(interface_number), "-n", number,
                              "--base-url", base(interface_number), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto values = values_of(result.out);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], (json{{"number", number},
                               {"source", first.source},
                               {"content", first.content},
                               {"time", first.time},
                               {"code", code.empty() ? json(nullptr) : json(code)},
                               {"service", sample_service(first.content)}}));
    EXPECT_TRUE(values[0]["service"].is_string());
  }
}

// The number as given, even in bytes that are not UTF-8; a page without a
// message gives empty fields and no code.
TEST(SmsFetchJsonOnePage, OddBytesInTheNumberComeOutReplaced) {
  PageServer site;
  const auto result = run_child(kSmsFetch, {"message", "-i", "1", "-n",
                                            "\xff"
                                            "170",
                                            "--base-url", site.base_url(), "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto values = values_of(result.out);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], (json{{"number",
                              "\xef\xbf\xbd"
                              "170"},
                             {"source", ""},
                             {"content", ""},
                             {"time", ""},
                             {"code", nullptr},
                             {"service", nullptr}}));
}

TEST(SmsFetchJsonOnePage, ASiteThatDoesNotAnswerGivesAFailureObject) {
  const RefusingPort refusing;
  const std::string dead = refusing.url("");
  const auto message =
      run_child(kSmsFetch, {"message", "-i", "3", "-n", "170", "--base-url", dead, "--json"});
  EXPECT_EQ(message.status, 1);
  ASSERT_EQ(values_of(message.out),
            (std::vector<json>{{{"interface", 3},
                                {"error", "connection"},
                                {"line", "接口3：网站没有响应（连接失败），未能获取短信。"}}}));
  EXPECT_EQ(message.err, "sms-fetch: 接口3：网站没有响应（连接失败），未能获取短信。\n");

  const auto numbers = run_child(kSmsFetch, {"numbers", "-i", "2", "--base-url", dead, "--json"});
  EXPECT_EQ(numbers.status, 1);
  EXPECT_EQ(values_of(numbers.out),
            (std::vector<json>{{{"interface", 2},
                                {"error", "connection"},
                                {"line", "接口2：网站没有响应（连接失败），未能获取号码。"},
                                {"rows", json::array()},
                                {"unanswered", {{{"page", 1}, {"error", "connection"}}}}}}));
}

// The proxy's failures are failures (status 1) of their own kind, said as the
// proxy's; the site behind it is never asked.
TEST(SmsFetchJsonOnePage, AProxyThatFailsGivesAFailureObjectOfItsOwn) {
  ForwardingProxy wanting_credentials("user", "s3cret");
  const RefusingPort refusing;
  const std::string dead = refusing.url("");
  // The proxy variables as the test sets them, whatever the machine's are.
  const auto through = [](const std::string& proxy, std::vector<std::string> args) {
    std::vector<std::string> command = {"http_proxy=" + proxy,
                                        "all_proxy=", "no_proxy=", "NO_PROXY=", kSmsFetch};
    command.insert(command.end(), args.begin(), args.end());
    return run_child("/usr/bin/env", command);
  };

  const std::string credentials_line =
      "接口1：代理服务器要求身份验证（HTTP 407），未能获取短信。请把用户名和密码写进环境变量 "
      "https_proxy（或 http_proxy、all_proxy）的代理地址：http://user:password@host:port"
      "（设置文件中若有代理请删去）。";
  const auto message =
      through(wanting_credentials.url(),
              {"message", "-i", "1", "-n", "170", "--base-url", "http://site.invalid", "--json"});
  EXPECT_EQ(message.status, 1);
  EXPECT_EQ(
      values_of(message.out),
      (std::vector<json>{{{"interface", 1}, {"error", "proxy_auth"}, {"line", credentials_line}}}));
  EXPECT_EQ(message.err, "sms-fetch: " + credentials_line + "\n");

  const auto numbers =
      through(dead, {"numbers", "-i", "2", "--base-url", "http://site.invalid", "--json"});
  EXPECT_EQ(numbers.status, 1);
  EXPECT_EQ(values_of(numbers.out),
            (std::vector<json>{{{"interface", 2},
                                {"error", "proxy_connection"},
                                {"line", "接口2：代理服务器连接失败，未能获取号码。"},
                                {"rows", json::array()},
                                {"unanswered", {{{"page", 1}, {"error", "proxy_connection"}}}}}}));

  // Without --json, the line alone, on standard error.
  const auto plain =
      through(dead, {"message", "-i", "3", "-n", "170", "--base-url", "http://site.invalid"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "sms-fetch: 接口3：代理服务器连接失败，未能获取短信。\n");
}

// Interface 4 with one index page unanswered: the failure object carries the
// rows of the other nine.
TEST(SmsFetchJsonOnePage, Interface4WithAPageUnansweredKeepsTheOtherRows) {
  ScriptedServer site([](const std::string& path) -> std::optional<std::string> {
    if (path == "/index/3") {
      return std::nullopt;
    }
    return "<li>+86 " + path.substr(7) + "</li>";
  });
  const auto result =
      run_child(kSmsFetch, {"numbers", "-i", "4", "--base-url", site.base_url(), "--json"});
  EXPECT_EQ(result.status, 1);
  json rows = json::array();
  for (const char* number : {"1", "2", "4", "5", "6", "7", "8", "9", "10"}) {
    rows.push_back({{"index", rows.size() + 1}, {"country", "+86"}, {"number", number}});
  }
  const std::string line = "接口4：号码第3页没有响应（连接失败），其余页的号码已列出。";
  EXPECT_EQ(values_of(result.out),
            (std::vector<json>{{{"interface", 4},
                                {"error", "connection"},
                                {"line", line},
                                {"rows", rows},
                                {"unanswered", {{{"page", 3}, {"error", "connection"}}}}}}));
  EXPECT_EQ(result.err, "sms-fetch: " + line + "\n");
}

// The empty-list line is for people: stderr, with the empty array on stdout.
TEST(SmsFetchJsonOnePage, AnEmptyListIsAnEmptyArray) {
  PageServer site;
  site.set_page("/", "<html>nothing here</html>");
  const auto result =
      run_child(kSmsFetch, {"numbers", "-i", "1", "--base-url", site.base_url(), "--json"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "[]\n");
  EXPECT_EQ(result.err, "sms-fetch: 接口1：网站已响应，但页面中没有号码。\n");
}

TEST_F(SmsFetchJson, WatchGivesOneValuePerFetch) {
  const std::string number = feed().numbers(1).front();
  const FirstMessage first = published_first_message(sites(), 1, number);
  const auto result = run_child(kSmsFetch, {"watch", "-i", "1", "-n", number, "--base-url", base(1),
                                            "--count", "2", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto values = values_of(result.out);
  ASSERT_EQ(values.size(), 2u);
  for (const json& value : values) {
    EXPECT_EQ(value["number"], number);
    EXPECT_EQ(value["content"], first.content);
    EXPECT_EQ(value["time"], first.time);
  }
}

// --new-only: a message printed once until another comes; a failure between
// two sightings of it changes nothing, and is said every time.
TEST(SmsFetchWatchNewOnly, PrintsAMessageOnlyWhenItChanged) {
  std::atomic<int> requests{0};
  ScriptedServer site([&requests](const std::string&) -> std::optional<std::string> {
    switch (++requests) {
      case 1:
      case 3:
        return interface1_message_page("1069", "验证码111111", "08:30");
      case 2:
        return std::nullopt;
      default:
        return interface1_message_page("1069", "验证码222222", "08:31");
    }
  });
  const auto result = run_child(kSmsFetch, {"watch", "-i", "1", "-n", "170", "--base-url",
                                            site.base_url(), "--count", "4", "--new-only"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, printed_entry("170", "1069", "验证码111111", "08:30") +
                            printed_entry("170", "1069", "验证码222222", "08:31"));
  EXPECT_EQ(result.err, "sms-fetch: 接口1：网站没有响应（连接失败），未能获取短信。\n");
  EXPECT_EQ(requests, 4);
}

TEST_F(SmsFetchJson, WatchNewOnlyWithJsonPrintsAMessageThatStaysOnce) {
  const std::string number = feed().numbers(3).front();
  const auto result = run_child(kSmsFetch, {"watch", "-i", "3", "-n", number, "--base-url", base(3),
                                            "--count", "2", "--new-only", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto values = values_of(result.out);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0]["number"], number);
}

}  // namespace
}  // namespace sms::test
