// sms-fetch on sites as they are in the wild, each described in a user's
// file, run as a user runs it: pages in GBK, a session (and one whose cookie
// expires), a page that wants its headers, a site that asks to be asked
// later (the time between its requests measured by the site), one with a
// browser check in front of it, and what `check` says of each.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "sites/definition_loader.h"
#include "sms_fetch_runs.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/wild_sites.h"
#include "text/codepage.h"
#include "user_folder_fixture.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

class SmsFetchWild : public SmsFetchWithUserFolder {
 protected:
  // The check's line with its times taken out ("in 3 ms" reads "in N ms").
  ChildResult check(const std::string& id) const {
    ChildResult result = fetch({"check", "--site", id});
    result.out = std::regex_replace(result.out, std::regex(" in [0-9]+ ms"), " in N ms");
    return result;
  }
};

std::string entry(const std::string& content = WildMessage::content()) {
  return printed_entry("17000000001", WildMessage::sender(), content, WildMessage::time());
}

TEST_F(SmsFetchWild, GbkPagesAndWhatTheCheckSaysOfACharsetLeftOut) {
  GbkSite in_header(false);
  GbkSite in_meta(true);
  define("gbk", in_header.definition());
  define("gbk-meta", in_meta.definition());
  define("gbk-unset", in_header.definition_reading(false));
  define("gbk-meta-unset", in_meta.definition_reading(false));

  for (const char* id : {"gbk", "gbk-meta"}) {
    SCOPED_TRACE(id);
    const auto numbers = fetch({"numbers", "--site", id});
    ASSERT_EQ(numbers.status, 0) << numbers.err;
    EXPECT_EQ(numbers.out, "1\t+86\t17000000001\n2\t+86\t17000000002\n");
    const auto message = fetch({"message", "--site", id, "-n", "17000000001"});
    ASSERT_EQ(message.status, 0) << message.err;
    EXPECT_EQ(message.out, entry(GbkSite::content()));
    const auto works = check(id);
    EXPECT_EQ(works.status, 0);
    EXPECT_EQ(works.out, std::string(id) +
                             ": works; list: HTTP 200 in N ms, 2 numbers; message of 17000000001: "
                             "HTTP 200 in N ms, sender, content and time found, 1 record\n");
  }

  const auto unset = check("gbk-unset");
  EXPECT_EQ(unset.status, 1);
  EXPECT_EQ(
      unset.out,
      "gbk-unset: layout no longer fits; list: HTTP 200 in N ms, 2 numbers; message of "
      "17000000001: HTTP 200 in N ms, no field found, no records; not found: message.sender.left "
      "\"发信人：\", message.content.left \"内容：\" and message.time.left \"时间：\"; the list "
      "declares "
      "charset gbk (in its Content-Type header): set charset = \"gbk\" in the definition; the "
      "message page declares charset gbk (in its Content-Type header): set charset = \"gbk\" "
      "in the definition\n");
  const auto meta_unset = check("gbk-meta-unset");
  EXPECT_EQ(meta_unset.status, 1);
  EXPECT_NE(
      meta_unset.out.find("; the list declares charset gb2312 (in a <meta> tag): set charset = "
                          "\"gbk\" in the definition"),
      std::string::npos)
      << meta_unset.out;
  const auto json = fetch({"check", "--site", "gbk-unset", "--json"});
  const nlohmann::json value = nlohmann::json::parse(json.out);
  EXPECT_EQ(value["list"]["charset"],
            nlohmann::json({{"declared", "gbk"}, {"in", "header"}, {"set", "gbk"}}));
}

// A page saved from a GBK site, as a browser saves it: its bytes and its
// <meta>, read with the definition's charset.
TEST_F(SmsFetchWild, ASavedGbkPageIsCheckedInTheDefinitionsCharset) {
  GbkSite site(true);
  define("gbk", site.definition());
  define("gbk-unset", site.definition_reading(false));
  const std::string page =
      folder_
          .write("message.html",
                 utf8_to_ansi("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                              "charset=gb2312\"></head><body><p>发信人：1069</p><p>内容：验证码 "
                              "731508</p><p>时间：08:30</p></body></html>"))
          .string();
  const auto read = fetch({"check", "--site", "gbk", "--page", page, "--as", "message"});
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out,
            "gbk on " + page +
                ": sender, content and time found, 1 record\nsender\t1069\ncontent\t验证码731508\n"
                "time\t08:30\n");
  const auto unset = fetch({"check", "--site", "gbk-unset", "--page", page, "--as", "message"});
  EXPECT_EQ(unset.status, 1);
  EXPECT_EQ(
      lines_of(unset.out).front(),
      "gbk-unset on " + page +
          ": no field found, no records; not found: message.sender.left \"发信人：\", "
          "message.content.left \"内容：\" and message.time.left \"时间：\"; the page declares "
          "charset gb2312 (in a <meta> tag): set charset = \"gbk\" in the definition");
}

// The session lives as long as the command: watch's polls share one, the
// start page asked for once; a cookie that expires is asked for again.
TEST_F(SmsFetchWild, ASessionLastsTheCommandAndIsStartedAgainWhenItExpires) {
  SessionSite lasting;
  SessionSite expiring(1s);
  define("session", lasting.definition());
  define("expiring", expiring.definition());

  const auto works = check("session");
  EXPECT_EQ(works.status, 0) << works.out;
  EXPECT_EQ(works.out,
            "session: works; list: HTTP 200 in N ms, 2 numbers; message of 17000000001: HTTP 200 "
            "in N ms, sender, content and time found, 1 record\n");
  EXPECT_EQ(lasting.cookies_given(), 1);
  // Without its session the site refuses the list.
  std::string without = lasting.definition();
  without.erase(without.find("\n[session]"));
  define("no-session", without);
  EXPECT_EQ(check("no-session").out,
            "no-session: error page; list: HTTP 403 in N ms, no numbers; not found: "
            "numbers.number.left \"+86\"\n");

  ChildProcess lasting_watch(
      "/usr/bin/env", {"XDG_CONFIG_HOME=" + folder_.path().string(), kSmsFetch, "watch", "--site",
                       "session", "-n", "17000000001", "--count", "2"});
  ChildProcess expiring_watch(
      "/usr/bin/env", {"XDG_CONFIG_HOME=" + folder_.path().string(), kSmsFetch, "watch", "--site",
                       "expiring", "-n", "17000000001", "--count", "2"});
  ASSERT_EQ(lasting_watch.wait(30s), 0) << lasting_watch.err();
  ASSERT_EQ(expiring_watch.wait(30s), 0) << expiring_watch.err();
  EXPECT_EQ(lasting_watch.out(), entry() + entry());
  EXPECT_EQ(expiring_watch.out(), entry() + entry());
  EXPECT_EQ(lasting.cookies_given(), 2);   // one for check, one for watch
  EXPECT_EQ(expiring.cookies_given(), 2);  // the 4 s between polls outlast the cookie
  const std::vector<WildRequest> polls = lasting.requests_of("/info/8617000000001.html");
  ASSERT_EQ(polls.size(), 3u);
  EXPECT_EQ(polls[1].cookie, "sid=s2; seen=1");
  EXPECT_EQ(polls[2].cookie, "sid=s2; seen=1");
  EXPECT_EQ(expiring.requests_of("/info/8617000000001.html").back().cookie, "sid=s2; seen=1");
}

// sites show prints a definition with the new keys as it was written, and
// what it prints loads back as the same site.
TEST_F(SmsFetchWild, SitesShowPrintsTheNewKeysAndTheyLoadBack) {
  SessionSite site;
  std::string text = site.definition();
  text.insert(text.find("\n[numbers]"), "\ncharset = \"gbk\"");
  text.insert(
      text.find("sender = "),
      "headers = { Referer = \"{base_url}/\", \"X-Requested-With\" = \"XMLHttpRequest\" }\n");
  define("wild", text);
  const auto shown = fetch({"sites", "show", "wild"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("charset = \"gbk\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("[session]\ncookies = true\nstart = \"/login\""), std::string::npos);
  const LoadedDefinition original = parse_definition("wild", text, "wild.toml");
  const LoadedDefinition loaded_back = parse_definition("wild", shown.out, "shown.toml");
  ASSERT_TRUE(original.definition) << describe(*original.error);
  ASSERT_TRUE(loaded_back.definition) << describe(*loaded_back.error);
  EXPECT_EQ(*loaded_back.definition, *original.definition);
  EXPECT_EQ(original.definition->message_request.headers.size(), 2u);
}

TEST_F(SmsFetchWild, APageThatWantsItsHeaders) {
  HeaderSite site;
  define("headers", site.definition());
  const auto message = fetch({"message", "--site", "headers", "-n", "17000000001"});
  ASSERT_EQ(message.status, 0) << message.err;
  EXPECT_EQ(message.out, entry());
  EXPECT_EQ(check("headers").out,
            "headers: works; list: HTTP 200 in N ms, 2 numbers; message of 17000000001: HTTP 200 "
            "in N ms, sender, content and time found, 1 record\n");
  std::string without = site.definition();
  without.erase(without.find("headers = "), without.find("sender = ") - without.find("headers = "));
  define("no-headers", without);
  EXPECT_EQ(
      check("no-headers").out,
      "no-headers: error page; list: HTTP 200 in N ms, 2 numbers; message of 17000000001: "
      "HTTP 403 in N ms, no field found, no records; not found: message.sender.left \"发信人：\", "
      "message.content.left \"内容：\" and message.time.left \"时间：\"\n");
}

// watch asks the site again only once its Retry-After is over, the site's
// own clock says so; the wait is said once.
TEST_F(SmsFetchWild, WatchWaitsAsLongAsTheSiteAsks) {
  SlowDownSite site("6");
  define("busy", site.definition());
  const auto watch = fetch({"watch", "--site", "busy", "-n", "17000000001", "--count", "2"});
  EXPECT_EQ(watch.status, 1);  // a run failed
  EXPECT_EQ(watch.out, entry());
  EXPECT_EQ(watch.err, "sms-fetch: 繁忙站：网站要求稍后再试（HTTP 429），6 秒后再获取。\n");
  const std::vector<WildRequest> requests = site.requests_of("/info/8617000000001.html");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_GE(requests[1].at - requests[0].at, 6s);
}

TEST_F(SmsFetchWild, CodeWaitsAsLongAsTheSiteAsksAndTheJsonSaysHowLong) {
  SlowDownSite site("6");
  define("busy", site.definition());
  const auto code = fetch({"code", "--site", "busy", "-n", "17000000001", "--timeout", "30"});
  EXPECT_EQ(code.status, 0) << code.err;
  EXPECT_EQ(code.out, "731508\n");
  EXPECT_EQ(code.err, "sms-fetch: 繁忙站：网站要求稍后再试（HTTP 429），6 秒后再获取。\n");
  const std::vector<WildRequest> requests = site.requests_of("/info/8617000000001.html");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_GE(requests[1].at - requests[0].at, 6s);

  SlowDownSite other("3600");
  define("busier", other.definition());
  const auto json = fetch({"message", "--site", "busier", "-n", "17000000001", "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(
      nlohmann::json::parse(json.out),
      nlohmann::json::parse(R"({"site": "busier", "error": "rate_limited", "wait_seconds": 600,
                "line": "繁忙站：网站要求稍后再试（HTTP 429），600 秒后再获取。"})"));
  SlowDownSite checked_site("3600");
  define("busiest", checked_site.definition());
  const auto checked = check("busiest");
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "busiest: asked to wait (the site asks to be asked again later); list: HTTP 200 in N "
            "ms, 2 numbers; message of 17000000001: HTTP 429 in N ms, asked to wait 600 s\n");
}

TEST_F(SmsFetchWild, ABrowserCheckIsSaidNotShownAsAnEmptyEntry) {
  GuardedSite site;
  define("guarded", site.definition());
  const auto message = fetch({"message", "--site", "guarded", "-n", "17000000001"});
  EXPECT_EQ(message.status, 1);
  EXPECT_EQ(message.out, "");
  EXPECT_EQ(message.err,
            "sms-fetch: 守卫站：网站在页面前设置了浏览器验证（HTTP 503），本程序不运行这种验证，"
            "未能获取短信。\n");
  const auto checked = check("guarded");
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "guarded: blocked (the site puts a browser check in front of its pages; this program "
            "does not run one); list: HTTP 503 in N ms, a browser check\n");
  const auto json = fetch({"check", "--site", "guarded", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.out)["verdict"], "blocked");
}

}  // namespace
}  // namespace sms::test
