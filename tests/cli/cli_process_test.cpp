// sms-fetch run as a user runs it, against the sample sites.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "arguments.h"
#include "sample_sites/sample_sites.h"
#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/loopback_sockets.h"
#include "support/sample_page_reader.h"
#include "support/scripted_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

// Each test starts sms-fetch as a child process and compares exit status, stdout and stderr with
// what it must print. For the sample sites, the expected values are read by the published_ helpers
// from the same sites() the child asks through base(n), so no number or message is fixed here.
// Where a test needs a site that misbehaves or sends a chosen text, ScriptedServer or RefusingPort
// takes their place. Runs that end by themselves go through run_child; a watch that has to be
// signalled goes through ChildProcess. The statuses checked are 0 for success or a signalled end,
// 1 for a site without an answer and 2 for wrong usage.
const std::string& kProgram = kSmsFetch;

class SmsFetch : public SampleSitesSuite {};

TEST_F(SmsFetch, NumbersPrintsOneTabSeparatedRowPerLine) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    const auto result = run_child(kProgram, {"numbers", "-i", std::to_string(interface_number),
                                             "--base-url", base(interface_number)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto numbers = published_numbers(sites(), interface_number);
    const auto lines = lines_of(result.out);
    // The loop indexes both lists by the same i, so unequal sizes must end the test here.
    ASSERT_EQ(lines.size(), numbers.size());
    // Interfaces 3 and 4 give the country with a leading space, and it is printed unchanged: their
    // first row starts "1\t +86\t", that of interfaces 1 and 2 "1\t+86\t".
    const std::string country = interface_number >= 3 ? " +86" : "+86";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], std::to_string(i + 1) + "\t" + country + "\t" + numbers[i]);
    }
  }
}

TEST_F(SmsFetch, MessagePrintsTheEntryInUtf8) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    // The third number is used; at() throws if a site publishes fewer than three, so the test
    // fails instead of reading past the end.
    const std::string number = published_numbers(sites(), interface_number).at(2);
    const FirstMessage first = published_first_message(sites(), interface_number, number);
    const auto result = run_child(kProgram, {"message", "-i", std::to_string(interface_number),
                                             "-n", number, "--base-url", base(interface_number)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, printed_entry(number, first.source, first.content, first.time));
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(SmsFetch, MessageTakesTheNumberAsUtf8) {
  // The number holds Chinese characters, a space and a slash, and has to come back unchanged in
  // the printed entry. The entry's other fields are empty and the status is still 0: a message
  // without them is not a failure.
  const auto result =
      run_child(kProgram, {"message", "-i", "1", "-n", "号码 1/2", "--base-url", base(1)});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, printed_entry("号码 1/2", "", "", ""));
}

// Every line sms-fetch prints ends in LF, a message's own line breaks too
// (the window's log keeps CRLF); JSON gives the content as the site did.
TEST(SmsFetchLineEnds, AMessageIsPrintedWithLfOnly) {
  // The handler ignores the target, so both runs below read the same page and differ only in how
  // they print it.
  ScriptedServer site([](const std::string&) -> std::optional<std::string> {
    return interface1_message_page("1069", "第一行\r\n第二行", "08:30");
  });
  const auto text =
      run_child(kProgram, {"message", "-i", "1", "-n", "170", "--base-url", site.base_url()});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, printed_entry("170", "1069", "第一行\n第二行", "08:30"));

  const auto json = run_child(
      kProgram, {"message", "-i", "1", "-n", "170", "--base-url", site.base_url(), "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  // In the raw string \r\n are four plain characters, the JSON escapes, so this looks for the
  // escaped CRLF and not for real line breaks.
  EXPECT_NE(json.out.find(R"("content":"第一行\r\n第二行")"), std::string::npos) << json.out;
}

TEST_F(SmsFetch, WatchFetchesCountTimes) {
  const std::string number = published_numbers(sites(), 2).front();
  const FirstMessage first = published_first_message(sites(), 2, number);
  const auto result = run_child(
      kProgram, {"watch", "-i", "2", "-n", number, "--base-url", base(2), "--count", "2"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string entry = printed_entry(number, first.source, first.content, first.time);
  // The site gives the same message both times and it is printed twice: without --new-only a watch
  // repeats an entry it has already shown.
  EXPECT_EQ(result.out, entry + entry);
}

TEST_F(SmsFetch, WatchEndsCleanlyOnInterrupt) {
  const std::string number = published_numbers(sites(), 3).front();
  // Without --count the watch has no end of its own, so only the signal can finish it.
  ChildProcess child(kProgram, {"watch", "-i", "3", "-n", number, "--base-url", base(3)});
  // The dashes and the empty line close an entry. Waiting for them makes sure that the first fetch
  // is over and printed whole before the signal goes out.
  ASSERT_TRUE(child.wait_for_output("----------------\n\n", 60s)) << child.err();
  child.send_signal(SIGINT);
  EXPECT_EQ(child.wait(60s), 0) << child.err();
  // rfind from position 0 is a test for a prefix. Only the start is compared because the watch may
  // have printed more before the signal reached it.
  EXPECT_EQ(child.out().rfind("手机号码：\n" + number + "\n", 0), 0u);
}

TEST_F(SmsFetch, InterruptEndsAWatchWhoseRequestIsWaiting) {
  // The handler sets this flag while the test's own thread polls it, hence the atomic. It is
  // declared before the server so that it outlives the handler that refers to it.
  std::atomic<bool> request_arrived{false};
  ScriptedServer silent_until_closed(
      [&request_arrived](const std::string&) -> std::optional<std::string> {
        request_arrived = true;
        // The silence keeps the request open long enough for the signal to arrive while sms-fetch
        // is still waiting for an answer.
        std::this_thread::sleep_for(3s);
        return std::nullopt;
      });
  ChildProcess child(
      kProgram, {"watch", "-i", "1", "-n", "170", "--base-url", silent_until_closed.base_url()});
  // The signal comes once the request is surely in flight.
  const auto budget = std::chrono::steady_clock::now() + 60s;
  while (!request_arrived && std::chrono::steady_clock::now() < budget) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(request_arrived) << "the watch never asked";
  child.send_signal(SIGTERM);
  // An interrupted request counts as a normal end: status 0 and nothing on stdout, not the status
  // 1 of a site that failed.
  EXPECT_EQ(child.wait(60s), 0) << child.err();
  EXPECT_EQ(child.out(), "");
}

TEST_F(SmsFetch, ASiteThatDoesNotAnswerExitsWithOne) {
  const RefusingPort refusing;
  const std::string dead = refusing.url("");
  const auto message = run_child(kProgram, {"message", "-i", "3", "-n", "170", "--base-url", dead});
  EXPECT_EQ(message.status, 1);
  EXPECT_EQ(message.out, "");
  // The whole of stderr is compared, so a second line or a stray warning fails the test as well.
  EXPECT_EQ(message.err, "sms-fetch: 接口3：网站没有响应（连接失败），未能获取短信。\n");

  const auto numbers = run_child(kProgram, {"numbers", "-i", "2", "--base-url", dead});
  EXPECT_EQ(numbers.status, 1);
  EXPECT_EQ(numbers.out, "");
  EXPECT_EQ(numbers.err, "sms-fetch: 接口2：网站没有响应（连接失败），未能获取号码。\n");

  // A watch goes on after a failed fetch; --count 1 makes it end, and the failure then decides the
  // exit status.
  const auto watch =
      run_child(kProgram, {"watch", "-i", "4", "-n", "170", "--base-url", dead, "--count", "1"});
  EXPECT_EQ(watch.status, 1);
  EXPECT_NE(watch.err.find("接口4：网站没有响应"), std::string::npos) << watch.err;
}

TEST_F(SmsFetch, UsageErrorsExitWithTwo) {
  // In order: no command, no interface, no number, an interface outside 1 to 4, an unknown
  // command, a count that is no number, --json and a negative --timeout for code, and --new-only
  // for message.
  const std::vector<std::vector<std::string>> cases{
      {},
      {"numbers"},
      {"message", "-i", "1"},
      {"numbers", "-i", "7"},
      {"bogus"},
      {"watch", "-i", "1", "-n", "1", "--count", "none"},
      {"code", "-i", "1", "-n", "1", "--json"},
      {"code", "-i", "1", "-n", "1", "--timeout", "-5"},
      {"message", "-i", "1", "-n", "1", "--new-only"}};
  for (const auto& args : cases) {
    const auto result = run_child(kProgram, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("sms-fetch: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos);
  }
}

TEST_F(SmsFetch, HelpDescribesTheCommands) {
  const auto result = run_child(kProgram, {"--help"});
  EXPECT_EQ(result.status, 0);
  // The first check ties the output to the text cli::usage() returns; the words below then guard
  // that text itself, since both sides would change together if an option were dropped from it.
  EXPECT_EQ(result.out, cli::usage());
  for (const char* word : {"numbers", "message", "watch", "code", "--base-url", "--count",
                           "--config", "--json", "--new-only", "--timeout", "--since-now"}) {
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace sms::test
