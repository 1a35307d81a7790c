// sms-fetch --from: on a shared public number, only the messages of the
// service (or sender, or text) asked for count.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/page_server.h"
#include "support/scripted_server.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

// A site whose message for the number changes with every fetch, down a list;
// the last one stays.
class ChangingSite {
 public:
  struct Sent {
    std::string source;
    std::string content;
  };

  explicit ChangingSite(std::vector<Sent> messages)
      : messages_(std::move(messages)),
        site_([this](const std::string&) -> std::optional<std::string> {
          const std::size_t k = std::min<std::size_t>(requests_++, messages_.size() - 1);
          return interface1_message_page(messages_[k].source, messages_[k].content,
                                         "T" + std::to_string(k));
        }) {}

  std::string base_url() const { return site_.base_url(); }
  int requests() const { return requests_; }

 private:
  std::vector<Sent> messages_;
  std::atomic<int> requests_{0};
  ScriptedServer site_;
};

TEST(SmsFetchFrom, CodeSinceNowWaitsForTheNextCodeOfTheServiceAskedFor) {
  ChangingSite site({{"+4478", "Telegram code 11111"},  // already there
                     {"10690329118", "【青橙商城】您的验证码是 222222"},
                     {"+4478", "ＴＥＬＥＧＲＡＭ code 33333. Do not give it to anyone."}});
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "170", "--base-url",
                                            site.base_url(), "--from", "telegram", "--since-now"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "33333\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(site.requests(), 3);
}

TEST(SmsFetchFrom, WatchPrintsOnlyTheMessagesAskedFor) {
  ChangingSite site({{"1069051673214", "【云途出行】验证码 482913"},
                     {"10690329118", "【青橙商城】您的验证码是 222222"},
                     {"1069051673214", "【云途出行】验证码 730215"}});
  const auto result = run_child(kSmsFetch, {"watch", "-i", "1", "-n", "170", "--base-url",
                                            site.base_url(), "--from", "云途", "--count", "3"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            printed_entry("170", "1069051673214", "【云途出行】验证码482913", "T0") +
                printed_entry("170", "1069051673214", "【云途出行】验证码730215", "T2"));
  EXPECT_EQ(result.err, "");
}

TEST(SmsFetchFrom, MessageOfAnotherServicePrintsNothing) {
  PageServer site;
  site.set_page("/info/86170.html",
                interface1_message_page("10690329118", "【青橙商城】您的验证码是 222222", "T"));
  struct Case {
    const char* from;
    bool json;
    bool printed;
  };
  for (const Case& c : {Case{"青橙", false, true}, Case{"10690329", true, true},
                        Case{"Telegram", false, false}, Case{"Telegram", true, false}}) {
    SCOPED_TRACE(std::string(c.from) + (c.json ? " --json" : ""));
    std::vector<std::string> args{"message",       "-i",     "1",   "-n", "170", "--base-url",
                                  site.base_url(), "--from", c.from};
    if (c.json) {
      args.push_back("--json");
    }
    const auto result = run_child(kSmsFetch, args);
    EXPECT_EQ(result.status, 0) << result.err;
    if (!c.printed) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "sms-fetch: the newest message is not from 'Telegram'\n");
    } else if (c.json) {
      EXPECT_EQ(nlohmann::json::parse(result.out)["service"], "青橙商城");
    } else {
      EXPECT_EQ(result.out,
                printed_entry("170", "10690329118", "【青橙商城】您的验证码是222222", "T"));
    }
  }
}

// [codes] from in the settings file is the window's: sms-fetch reads the
// file and keeps to --from alone.
TEST(SmsFetchFrom, TheSettingsFilesFromIsTheWindowsAlone) {
  PageServer site;
  site.set_page("/info/86170.html",
                interface1_message_page("10690329118", "【青橙商城】您的验证码是 222222", "T"));
  TemporaryFolder folder;
  const std::string file = folder.write(
      "mine.conf", "[codes]\nnotify = false\ncopy = true\nclear_after = 30\nfrom = \"Telegram\"\n");
  const auto result = run_child(kSmsFetch, {"code", "-i", "1", "-n", "170", "--base-url",
                                            site.base_url(), "--config", file, "--timeout", "0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "222222\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace sms::test
