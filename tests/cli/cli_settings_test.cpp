// sms-fetch and the settings file: the default one or --config FILE, below
// --base-url.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/sample_page_reader.h"
#include "support/scripted_server.h"
#include "support/site_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

// These tests write a settings file into a temporary folder, run sms-fetch against it and judge by
// the result which address or proxy was used. The order of precedence is proved by making the
// losing source unusable: a refusing port in the file, or a proxy variable pointing elsewhere,
// would make the run fail if it were followed. Rows are reduced to their numbers by numbers_of and
// compared with what the sample site publishes. GoogleTest builds a new fixture object for each
// test, so no settings file is carried from one test to the next.
class SmsFetchSettings : public SampleSitesSuite {
 protected:
  // The numbers column of sms-fetch's rows.
  static std::vector<std::string> numbers_of(const std::string& out) {
    std::vector<std::string> numbers;
    for (const std::string& line : lines_of(out)) {
      // The number is what follows the last tab: "1\t+86\t170" gives "170". A line without a tab
      // is kept whole, because npos + 1 wraps to 0.
      numbers.push_back(line.substr(line.rfind('\t') + 1));
    }
    return numbers;
  }

  TemporaryFolder folder_;
};

TEST_F(SmsFetchSettings, ConfigNamesTheFileThatPointsAtTheSite) {
  const std::string file =
      folder_.write("mine.conf", "[sites]\ninterface2 = \"" + base(2) + "/\"\n");
  const auto result = run_child(kSmsFetch, {"numbers", "-i", "2", "--config", file});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(numbers_of(result.out), published_numbers(sites(), 2));
}

TEST_F(SmsFetchSettings, TheDefaultFileIsRead) {
  // Section and key are written with capitals on purpose: their case must not matter. The path is
  // the one sms-fetch looks up below XDG_CONFIG_HOME.
  folder_.write("sms-receiver/sms-receiver.conf", "[Sites]\nInterface3 = \"" + base(3) + "\"\n");
  // env sets the variable for this child alone, in place of the folder the test program's
  // environment names.
  const auto result = run_child("/usr/bin/env", {"XDG_CONFIG_HOME=" + folder_.path().string(),
                                                 kSmsFetch, "numbers", "-i", "3"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(numbers_of(result.out), published_numbers(sites(), 3));
}

TEST_F(SmsFetchSettings, BaseUrlWinsOverTheFile) {
  const RefusingPort refusing;
  const std::string dead = refusing.url("");
  // Nothing answers at the file's address, so the run can succeed only if --base-url replaces it.
  const std::string file = folder_.write("mine.conf", "[sites]\ninterface1 = \"" + dead + "\"\n");
  const auto result =
      run_child(kSmsFetch, {"numbers", "-i", "1", "--config", file, "--base-url", base(1)});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(numbers_of(result.out), published_numbers(sites(), 1));
}

// The proxy of the file carries the request, whatever the proxy variables
// of the environment say.
TEST_F(SmsFetchSettings, TheFilesProxyCarriesTheRequests) {
  // Both are declared before the proxy so that they outlive the handler that uses them. The mutex
  // is needed because the handler appends from the server's side while the test reads the list at
  // the end.
  std::vector<std::string> asked;
  std::mutex mutex;
  ScriptedServer proxy([&](const std::string& target) -> std::optional<std::string> {
    std::lock_guard lock(mutex);
    asked.push_back(target);
    return interface1_message_page("1069", "验证码 731508", "08:30");
  });
  const RefusingPort refusing;
  const std::string site = refusing.url("");
  const std::string file =
      folder_.write("mine.conf", "[sites]\ninterface1 = \"" + site + "\"\n[network]\nproxy = \"" +
                                     proxy.base_url() + "\"");
  const auto result =
      run_child("/usr/bin/env", {"http_proxy=http://127.0.0.1:9", "no_proxy=127.0.0.1", kSmsFetch,
                                 "message", "-i", "1", "-n", "170", "--config", file});
  ASSERT_EQ(result.status, 0) << result.err;
  // The space in the served content is gone in the printed entry.
  EXPECT_EQ(result.out, printed_entry("170", "1069", "验证码731508", "08:30"));
  std::lock_guard lock(mutex);
  // A proxy is asked for the full address, not just the path, which shows that the request went
  // through it. The number 170 is requested as 86170, and exactly once.
  EXPECT_EQ(asked, std::vector<std::string>{site + "/info/86170.html"});
}

// A file that cannot be used stops the program before any request: the
// message names the file (and the line), and the exit status is 2.
TEST_F(SmsFetchSettings, AFileThatCannotBeUsedExitsWithTwo) {
  // This server would answer, so its empty request list at the end proves that sms-fetch stopped
  // before asking.
  PageServer site;
  struct Case {
    std::string file;
    std::string said;  // what stderr says after "sms-fetch: "
  };
  const std::string missing = (folder_.path() / "missing.conf").string();
  const std::vector<Case> cases{
      {folder_.write("unknown.conf", "[sites]\ninterfase1 = \"http://127.0.0.1:1\"\n"),
       ":2: unknown key 'interfase1'"},
      {folder_.write("bad-url.conf", "[sites]\ninterface1 = \"ftp://127.0.0.1\"\n"),
       ":2: interface1: the address must start with http:// or https://"},
      {folder_.write("bad-codes.conf", "[codes]\ncopy = true\nclear_after = -1\n"),
       ":3: clear_after: the value must be a whole number of seconds from 0 (keep the code) to "
       "3600 (an hour), without quotes, e.g. clear_after = 60\n"},
      {folder_.path().string(), ": "},  // a folder
      {missing, ": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto result = run_child(
        kSmsFetch, {"numbers", "-i", "1", "--config", c.file, "--base-url", site.base_url()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Only the start is compared, since some cases give just the beginning of the message; the
    // next check makes sure that nothing follows on a second line.
    EXPECT_EQ(result.err.rfind("sms-fetch: " + c.file + c.said, 0), 0u) << result.err;
    EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
  }
  EXPECT_TRUE(site.requests().empty());
}

}  // namespace
}  // namespace sms::test
