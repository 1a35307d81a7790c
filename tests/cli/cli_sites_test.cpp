// sms-fetch on sites described in files, run as a user runs it: a fifth
// site by its id, interface 1 mended by a user's file, the list of sites and
// one definition shown, the check of sites on line and of a saved page, and
// what a first run without the sample sites says.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sms_fetch_runs.h"
#include "support/checked_sites.h"
#include "support/child_process.h"
#include "support/fifth_site.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "support/temporary_folder.h"
#include "user_folder_fixture.h"

namespace sms::test {
namespace {

class SmsFetchSites : public SmsFetchWithUserFolder {
 protected:
  // The folder define() writes to, spelled as sms-fetch prints it in its messages.
  std::string sites_folder() const { return (folder_.path() / "sms-receiver" / "sites").string(); }

  // Interface 1's definition with its own base URL and, as a site changed
  // it, another sender marker.
  static std::string interface1_at(const std::string& base_url,
                                   const std::string& sender_marker = "header-phone\">") {
    std::string text(built_in_definition_text(1));
    // The key has to stand before the first table header, because in TOML a key after [numbers]
    // would belong to that table. The search finds the line break before the header, so the new
    // line slips in between. If the header were not found, insert would throw.
    text.insert(text.find("\n[numbers]"), "\nbase_url = \"" + base_url + "\"");
    const std::string marker = "left = 'header-phone\">'";
    // The single quotes make it a TOML literal string, so the double quote in a marker needs no
    // escape. With the default argument the text is replaced by itself and the definition keeps
    // its built-in markers.
    text.replace(text.find(marker), marker.size(), "left = '" + sender_marker + "'");
    return text;
  }
};

TEST_F(SmsFetchSites, AFifthSiteByItsId) {
  FifthSite site;
  // The server must be running first, as the definition carries its address.
  define("fifth", site.definition());

  const auto numbers = fetch({"numbers", "--site", "fifth"});
  ASSERT_EQ(numbers.status, 0) << numbers.err;
  EXPECT_EQ(numbers.err, "");
  // The country column comes from the definition and not from a fixed +86.
  EXPECT_EQ(lines_of(numbers.out),
            (std::vector<std::string>{"1\t中国\t17100000001", "2\t中国\t17100000002",
                                      "3\t中国\t17100000003"}));

  const auto message = fetch({"message", "--site", "fifth", "-n", "17100000002"});
  ASSERT_EQ(message.status, 0) << message.err;
  EXPECT_EQ(message.out, printed_entry("17100000002", FifthSite::sender(), FifthSite::content(),
                                       FifthSite::time()));
  // The latest request is the one for the message, as the numbers run came before it.
  EXPECT_EQ(site.server().requests().back().target, FifthSite::message_target("17100000002"));

  // --base-url wins over the definition's own.
  const RefusingPort refusing;
  const std::string dead = refusing.url("");
  // With --json a failure is reported twice: as an object on stdout for programs and as the usual
  // line on stderr. The status is 1 as without --json.
  const auto failed =
      fetch({"message", "--site", "fifth", "-n", "170", "--base-url", dead, "--json"});
  EXPECT_EQ(failed.status, 1);
  // Both sides are parsed, so the order of the keys and the spacing do not matter.
  EXPECT_EQ(nlohmann::json::parse(failed.out),
            nlohmann::json::parse(R"({"site": "fifth", "error": "connection",
                "line": "第五站：网站没有响应（连接失败），未能获取短信。"})"));
  EXPECT_EQ(failed.err, "sms-fetch: 第五站：网站没有响应（连接失败），未能获取短信。\n");

  const auto unknown = fetch({"numbers", "--site", "sixth"});
  // An unknown id is treated as wrong usage, status 2, and not as a site that failed.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "sms-fetch: unknown site 'sixth'; 'sms-fetch sites' lists the sites\n");
}

// The site moved its sender into another element: a user's interface1.toml
// with the new marker gives whole entries again, for -i 1.
TEST_F(SmsFetchSites, AUserFileMendsInterface1AfterItsSiteChangedAMarker) {
  PageServer site;
  // The number 170 is asked for as 86170. The page holds the sender behind "header-from", where
  // the built-in definition looks for "header-phone".
  site.set_page("/info/86170.html", interface1_message_page("header-from"));
  const std::vector<std::string> args{"message",    "-i",           "1", "-n", "170",
                                      "--base-url", site.base_url()};
  const auto before = fetch(args);
  ASSERT_EQ(before.status, 0) << before.err;
  // A marker that is not found empties its own field only: content and time are still read, and
  // the status stays 0.
  EXPECT_EQ(before.out, printed_entry("170", "", "验证码1357", "08:30"));

  // The address in this definition is never used, since args carries --base-url. Only the changed
  // marker makes the difference between the two runs.
  define("interface1", interface1_at("http://127.0.0.1:9", "header-from\">"));
  const auto after = fetch(args);
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, printed_entry("170", "1069", "验证码1357", "08:30"));
}

TEST_F(SmsFetchSites, ABadDefinitionIsSaidOnceAndTheOthersWork) {
  PageServer site;
  site.set_page("/", kInterface1ListPage);
  // The empty right marker is in the fifth line of this file: name, base_url, [numbers], pages,
  // number. That is the 5 in the expected message.
  define("broken",
         "name = \"Broken\"\nbase_url = \"http://a.example\"\n[numbers]\npages = [\"/\"]\n"
         "number = { left = \"+86\", right = \"\" }\ncountry = \"\"\n");
  define("interface2", "name = \"x\"\n[numbers\n");
  const auto result = fetch({"numbers", "-i", "1", "--base-url", site.base_url()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out).size(), 2u);
  // Each bad file gets one line, though the command asks for neither of these sites. For an id
  // that is built in, the line adds that the built-in definition stays in use.
  EXPECT_EQ(lines_of(result.err),
            (std::vector<std::string>{
                "sms-fetch: " + sites_folder() +
                    "/broken.toml:5: numbers.number.right: a marker must not be empty",
                "sms-fetch: " + sites_folder() +
                    "/interface2.toml:2: not TOML: Error while parsing table header: expected "
                    "']', saw '\\n' (the built-in interface2 stays in use)"}));
}

TEST_F(SmsFetchSites, SitesListsEverySiteAndShowsOne) {
  FifthSite site;
  define("fifth", site.definition());
  // This file holds interface 1's text, name included, under the id interface3. The list must then
  // show the name 接口1 with the number 3: the number follows from the file's name, the shown name
  // from its content.
  define("interface3", interface1_at("http://127.0.0.1:3333"));
  const std::string settings =
      folder_.write("s.conf", "[sites]\ninterface2 = \"http://127.0.0.1:2222\"\n").string();

  const auto list = fetch({"sites", "--config", settings});
  ASSERT_EQ(list.status, 0) << list.err;
  // The columns are id, name, interface number or "-", where the site is defined, its address and
  // where that address comes from. The three origins all occur: the build, the settings file for
  // interface 2 and the definition for interface 3 and the fifth site.
  EXPECT_EQ(lines_of(list.out),
            (std::vector<std::string>{
                "interface1\t接口1\t1\tbuilt in\thttp://127.0.0.1:18081\tbuild",
                "interface2\t接口2\t2\tbuilt in\thttp://127.0.0.1:2222\tsettings file",
                "interface3\t接口1\t3\t" + sites_folder() +
                    "/interface3.toml\thttp://127.0.0.1:3333\tdefinition",
                "interface4\t接口4\t4\tbuilt in\thttp://127.0.0.1:18084\tbuild",
                "fifth\t第五站\t-\t" + sites_folder() + "/fifth.toml\t" + site.base_url() +
                    "\tdefinition"}));
  const auto json = fetch({"sites", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json sites = nlohmann::json::parse(json.out);
  ASSERT_EQ(sites.size(), 5u);
  // In JSON a site outside the four interfaces has null as its number where the plain list prints
  // "-".
  EXPECT_EQ(sites[4], nlohmann::json({{"id", "fifth"},
                                      {"name", "第五站"},
                                      {"interface", nullptr},
                                      {"defined_in", sites_folder() + "/fifth.toml"},
                                      {"base_url", site.base_url()},
                                      {"base_url_from", "definition"}}));

  // A built-in definition shown, saved as the user's file, is the same site.
  const auto shown = fetch({"sites", "show", "interface4"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The two leading lines start with "#", which makes them TOML comments, so the output can be
  // saved as a definition without editing.
  EXPECT_EQ(shown.out.rfind("# interface4 (接口4), built in; base URL http://127.0.0.1:18084 "
                            "(from the build)\n# To mend it, save this as " +
                                sites_folder() + "/interface4.toml and edit it there.\n",
                            0),
            0u)
      << shown.out;
  EXPECT_NE(shown.out.find(built_in_definition_text(4)), std::string::npos);
  // The output is saved exactly as printed, comment lines included, and from now on takes the
  // place of the built-in interface 4.
  define("interface4", shown.out);
  const auto saved = fetch({"sites", "show", "interface4"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // Empty stderr shows that the saved file was accepted; a bad one would be named there and the
  // built-in site kept.
  EXPECT_EQ(saved.err, "");
  EXPECT_EQ(saved.out.rfind("# interface4 (接口4), from " + sites_folder() + "/interface4.toml", 0),
            0u)
      << saved.out;

  const auto unknown = fetch({"sites", "show", "sixth"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
}

// Four sites at once: one working, one dead, one answering with an error
// page, one whose message layout changed.
TEST_F(SmsFetchSites, CheckTellsWhichSitesWorkAndWhyNot) {
  const FourCheckedSites sites;
  define("working", interface1_at(sites.working.base_url()));
  define("dead", interface1_at(sites.dead_url()));
  define("error-page", interface1_at(sites.error_page.base_url()));
  define("changed", interface1_at(sites.changed.base_url()));

  const auto result = fetch({"check", "--site", "working", "--site", "dead", "--site", "error-page",
                             "--site", "changed"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out;
  const std::regex working_line(
      "working: works; list: HTTP 200 in [0-9]+ ms, 2 numbers; message of 17000000001: HTTP 200 "
      "in [0-9]+ ms, sender, content and time found, 1 record");
  EXPECT_TRUE(std::regex_match(lines[0], working_line)) << lines[0];
  EXPECT_EQ(lines[1], "dead: no answer; list: no answer (connection)");
  const std::regex error_line(
      "error-page: error page; list: HTTP 503 in [0-9]+ ms, no numbers; not found: "
      "numbers\\.number\\.left \"\\+86\"");
  EXPECT_TRUE(std::regex_match(lines[2], error_line)) << lines[2];
  const std::regex changed_line(
      "changed: layout no longer fits; list: HTTP 200 in [0-9]+ ms, 2 numbers; message of "
      "17000000001: HTTP 200 in [0-9]+ ms, content and time found, sender not, no records; not "
      "found: "
      "message\\.sender\\.left \"header-phone\\\\\">\"");
  EXPECT_TRUE(std::regex_match(lines[3], changed_line)) << lines[3];

  const auto works = fetch({"check", "--site", "working"});
  EXPECT_EQ(works.status, 0) << works.out;

  const auto json = fetch({"check", "--json", "--site", "changed", "--site", "dead"});
  EXPECT_EQ(json.status, 1);
  const std::vector<std::string> objects = lines_of(json.out);
  ASSERT_EQ(objects.size(), 2u);
  nlohmann::json layout = nlohmann::json::parse(objects[0]);
  EXPECT_EQ(layout["site"], "changed");
  EXPECT_EQ(layout["interface"], nullptr);
  EXPECT_EQ(layout["verdict"], "layout_changed");
  EXPECT_EQ(layout["works"], false);
  EXPECT_EQ(layout["list"]["numbers"], 2);
  EXPECT_EQ(layout["message"]["number"], "17000000001");
  EXPECT_EQ(layout["message"]["found"],
            nlohmann::json({{"sender", false}, {"content", true}, {"time", true}}));
  EXPECT_EQ(layout["message"]["records"],
            nlohmann::json::parse(R"({"count": 0, "cut": false, "incomplete": []})"));
  EXPECT_EQ(
      layout["message"]["missing"],
      nlohmann::json::parse(R"([{"key": "message.sender.left", "marker": "header-phone\">"}])"));
  nlohmann::json dead = nlohmann::json::parse(objects[1]);
  EXPECT_EQ(dead["verdict"], "no_answer");
  EXPECT_EQ(dead["list"]["unanswered"],
            nlohmann::json::parse(R"([{"page": 1, "error": "connection"}])"));
  EXPECT_EQ(dead["message"], nullptr);
}

// A page saved from the site, read offline to mend a definition.
TEST_F(SmsFetchSites, CheckReadsASavedPage) {
  const std::string list = folder_.write("list.html", kInterface1ListPage).string();
  const std::string moved = folder_.write("moved.html", "<h4>+86 17000000001</h4>").string();
  const std::string message =
      folder_.write("message.html", interface1_message_page("header-from")).string();

  const auto rows = fetch({"check", "-i", "1", "--page", list, "--as", "numbers"});
  EXPECT_EQ(rows.status, 0) << rows.err;
  EXPECT_EQ(lines_of(rows.out),
            (std::vector<std::string>{"interface1 on " + list + ": 2 numbers",
                                      "1\t+86\t17000000001", "2\t+86\t17000000002"}));

  const auto none = fetch({"check", "--site", "interface1", "--page", moved, "--as", "numbers"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out,
            "interface1 on " + moved + ": no numbers; not found: numbers.number.right \"</h3>\"\n");

  const auto fields =
      fetch({"check", "--site", "interface1", "--page", message, "--as", "message"});
  EXPECT_EQ(fields.status, 1);
  EXPECT_EQ(lines_of(fields.out),
            (std::vector<std::string>{"interface1 on " + message +
                                          ": content and time found, sender not, no records; not "
                                          "found: message.sender.left \"header-phone\\\">\"",
                                      "sender\t", "content\t验证码1357", "time\t08:30"}));

  // Mended, the definition reads the page whole.
  define("interface1", interface1_at("http://127.0.0.1:9", "header-from\">"));
  const auto mended = fetch({"check", "-i", "1", "--page", message, "--as", "message"});
  EXPECT_EQ(mended.status, 0);
  EXPECT_EQ(lines_of(mended.out)[0],
            "interface1 on " + message + ": sender, content and time found, 1 record");

  // Every record is read; those that lack a field are named.
  std::string page =
      interface1_inbox_page({{"A", "one", "1"}, {"B", "two", ""}, {"C", "three", "3"}});
  const std::string no_time = "<div class=\"header-time\"></div>";
  page.replace(page.find(no_time), no_time.size(), "");
  for (std::size_t at; (at = page.find("header-phone")) != std::string::npos;) {
    page.replace(at, std::string("header-phone").size(), "header-from");  // as mended above
  }
  const std::string inbox = folder_.write("inbox.html", page).string();
  const auto records = fetch({"check", "-i", "1", "--page", inbox, "--as", "message"});
  EXPECT_EQ(records.status, 0) << records.err;
  EXPECT_EQ(lines_of(records.out)[0],
            "interface1 on " + inbox +
                ": sender, content and time found, 3 records (record 2 lacks the time)");
}

// Nothing listens at the build's address of interface 1 (the sample sites
// on loopback): the failure line, then once where sites come from.
TEST_F(SmsFetchSites, AFirstRunWithoutTheSampleSitesSaysWhereSitesComeFrom) {
  // This run does not go through fetch(), so it keeps the test program's own XDG_CONFIG_HOME. It
  // only checks that the build's address for interface 1 is the one expected below.
  const auto probe = run_child("/usr/bin/env", {kSmsFetch, "sites"});
  const std::string build_url = "http://127.0.0.1:18081";
  ASSERT_NE(probe.out.find(build_url), std::string::npos) << "built for other addresses";
  const auto result = fetch({"watch", "-i", "1", "-n", "170", "--count", "2"});
  // Success means that sample sites are running on this machine, and then the first-run message
  // cannot be seen.
  if (result.status == 0) {
    GTEST_SKIP() << "something answers at " << build_url;
  }
  const std::string settings = (folder_.path() / "sms-receiver" / "sms-receiver.conf").string();
  const std::string failure = "sms-fetch: 接口1：网站没有响应（连接失败），未能获取短信。";
  // Both fetches of the watch fail and each prints its line, but the advice appears only after the
  // first.
  EXPECT_EQ(lines_of(result.err),
            (std::vector<std::string>{
                failure,
                "sms-fetch: the sample sites are not running (start them with sample-sites); set "
                "the sites in the settings file " +
                    settings + ", or add site definitions to the folder " + sites_folder(),
                failure}));
}

}  // namespace
}  // namespace sms::test
