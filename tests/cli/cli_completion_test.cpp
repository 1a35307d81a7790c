// The bash completion of sms-fetch, made from its command definitions when
// it is built, run in bash as it completes a line a person types: the
// commands, each one's options, and the values an option takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "help_formatter.h"
#include "sites/built_in_sites.h"
#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

const std::string kCompletion = SMS_FETCH_COMPLETION;

class SmsFetchCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    // A site of the user's besides the built-in four.
    std::string mine(built_in_definition_text(1));
    mine.insert(mine.find("\n[numbers]"), "\nbase_url = \"http://127.0.0.1:1\"");
    folder_.write("sms-receiver/sites/mysite.toml", mine);
  }

  // What bash offers for the last of words (what is typed so far; "" for a
  // word not begun), the program named as a person names it.
  std::vector<std::string> complete(const std::vector<std::string>& words) const {
    std::vector<std::string> args{
        "XDG_CONFIG_HOME=" + folder_.path().string(),
        "bash",
        "--norc",
        "--noprofile",
        "-c",
        "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "_sms_fetch; printf '%s\\n' \"${COMPREPLY[@]}\"",
        "bash",
        kCompletion,
        kSmsFetch};
    args.insert(args.end(), words.begin(), words.end());
    const ChildResult run = run_child("/usr/bin/env", args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> offered = lines_of(run.out);
    offered.erase(std::remove(offered.begin(), offered.end(), ""), offered.end());
    std::sort(offered.begin(), offered.end());
    return offered;
  }

  TemporaryFolder folder_;
};

using Words = std::vector<std::string>;

TEST_F(SmsFetchCompletion, TheCommandsFirst) {
  EXPECT_EQ(complete({""}), (Words{"--help", "check", "code", "history", "inbox", "message",
                                   "numbers", "scan", "sites", "watch"}));
  EXPECT_EQ(complete({"s"}), (Words{"scan", "sites"}));
  EXPECT_EQ(complete({"sites", ""}), (Words{"--config", "--json", "show"}));
}

TEST_F(SmsFetchCompletion, ACommandsOptionsAndTheValuesTheyTake) {
  EXPECT_EQ(complete({"scan", "--"}),
            (Words{"--active-within", "--base-url", "--config", "--interface", "--json",
                   "--no-history", "--site", "--unused-by"}));
  EXPECT_EQ(complete({"scan", "-i", ""}), (Words{"1", "2", "3", "4"}));
  EXPECT_EQ(complete({"scan", "-i", "4", "--active-within", ""}), (Words{"1d", "1h", "2h", "30m"}));
  EXPECT_EQ(complete({"check", "--as", ""}), (Words{"message", "numbers"}));
  EXPECT_EQ(complete({"check", "--as", "=", "m"}), (Words{"message"})) << "--as=m";
  EXPECT_EQ(complete({"watch", "-i", "1", "--n"}),
            (Words{"--new-only", "--no-history", "--number"}));
  EXPECT_EQ(complete({"message", "-n", ""}), Words{}) << "a number is the user's to type";
  EXPECT_EQ(complete({"history", "--s"}), (Words{"--since", "--site"}));
}

TEST_F(SmsFetchCompletion, TheSitesAsSmsFetchListsThem) {
  EXPECT_EQ(complete({"numbers", "--site", ""}),
            (Words{"interface1", "interface2", "interface3", "interface4", "mysite"}));
  EXPECT_EQ(complete({"numbers", "--site", "my"}), (Words{"mysite"}));
  EXPECT_EQ(complete({"sites", "show", "interface"}),
            (Words{"interface1", "interface2", "interface3", "interface4"}));
  EXPECT_EQ(complete({"sites", "show", "--"}), (Words{"--config"}));
}

TEST_F(SmsFetchCompletion, FilesWhereAFileGoes) {
  folder_.write("saved-page.html", "<html></html>");
  const std::string typed = (folder_.path() / "saved").string();
  EXPECT_EQ(complete({"check", "--site", "mysite", "--page", typed}),
            (Words{typed + "-page.html"}));
}

// Every command and every option people see, as --help shows them, is
// offered: the two are made from the same definitions.
TEST_F(SmsFetchCompletion, OffersEveryCommandAndOptionOfTheHelp) {
  cli::Arguments unused;
  CLI::App app;
  cli::define_command_line(app, unused);
  for (const cli::CommandUsage& command : cli::command_usages(app)) {
    SCOPED_TRACE(command.path);
    Words words;
    std::string rest = command.path;
    for (std::size_t space = rest.find(' '); space != std::string::npos; space = rest.find(' ')) {
      words.push_back(rest.substr(0, space));
      rest = rest.substr(space + 1);
    }
    words.push_back(rest);
    words.push_back("-");
    const Words offered = complete(words);
    for (const CLI::Option* option : command.app->get_options()) {
      if (!cli::shown_option(*option) || !option->nonpositional()) {
        continue;
      }
      for (const std::string& name : option->get_lnames()) {
        EXPECT_TRUE(std::binary_search(offered.begin(), offered.end(), "--" + name)) << name;
      }
      for (const std::string& name : option->get_snames()) {
        EXPECT_TRUE(std::binary_search(offered.begin(), offered.end(), "-" + name)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace sms::test
