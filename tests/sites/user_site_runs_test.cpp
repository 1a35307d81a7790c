// Runs of sites described in the user's files, over loopback: a fifth site
// unlike the four, a form POST of another field, and interface 1 mended by a
// file of the user's after its site changed a marker.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/definition_loader.h"
#include "sites/run_report.h"
#include "sites/site_catalog.h"
#include "sites/site_runs.h"
#include "support/fifth_site.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

// Text that does not parse marks the test as failed and yields an empty definition, so the caller
// runs on. ASSERT macros cannot be used here, because they return void.
SiteDefinition definition_of(const std::string& id, const std::string& text) {
  LoadedDefinition loaded = parse_definition(id, text, id + ".toml");
  if (!loaded.definition) {
    ADD_FAILURE() << describe(*loaded.error);
    return {};
  }
  return std::move(*loaded.definition);
}

TEST(UserSites, AFifthSiteListsItsNumbersAndGivesItsMessage) {
  FifthSite site;
  TemporaryFolder folder;
  folder.write("sites/fifth.toml", site.definition());
  const SiteCatalog catalog = load_site_catalog(folder.path() / "sites");
  ASSERT_TRUE(catalog.errors.empty()) << describe(catalog.errors.front());
  ASSERT_NE(catalog.find("fifth"), nullptr);
  // With empty settings and a site outside the four slots, the base URL has to come from the file
  // itself, not from the default URLs passed in.
  const ChosenSite chosen = choose_site(*catalog.find("fifth"), Settings{}, default_site_urls());
  EXPECT_EQ(chosen.base_url_source, BaseUrlSource::definition);

  const NumberRunResult list = fetch_numbers(chosen.target);
  EXPECT_TRUE(list.site_answered());
  // A site that sits in no slot reports interface number 0 and is told apart by its id.
  EXPECT_EQ(list.interface_number, 0);
  EXPECT_EQ(list.site_id, "fifth");
  EXPECT_EQ(list.page_count, 2);
  std::vector<NumberRow> expected;
  for (const std::string& number : FifthSite::numbers()) {
    // The size is read before the push, so the first row is numbered 1 and the count runs on
    // across both pages.
    expected.push_back(row_of(std::to_string(expected.size() + 1), "中国", number));
  }
  EXPECT_EQ(list.rows, expected);
  // A set checks which pages were asked for, whatever their order; it would not show a page
  // fetched twice.
  std::set<std::string> targets;
  for (const ReceivedRequest& request : site.server().requests()) {
    targets.insert(request.target);
  }
  EXPECT_EQ(targets,
            (std::set<std::string>{"/directory/p1.htm?sort=new", "/directory/p2.htm?sort=new"}));

  // The number goes into the query percent-encoded, as one value.
  const MessageRunResult message = fetch_message(chosen.target, gbk("171 0000&0001"));
  ASSERT_TRUE(message.message);
  EXPECT_EQ(
      logged_utf8(message, "171 0000&0001"),
      entry_utf8("171 0000&0001", FifthSite::sender(), FifthSite::content(), FifthSite::time()));
  EXPECT_EQ(message.status, 200);
  // The list run has ended by now, so the last recorded request is the message's. The space must
  // travel as %20 and the & as %26, since a bare & would start a second query parameter.
  EXPECT_EQ(site.server().requests().back().target, FifthSite::message_target("171%200000%260001"));
}

TEST(UserSites, ASiteInNoSlotIsNamedByItsNameWhenItFails) {
  FifthSite site;
  const RefusingPort refusing;
  // The site only supplies the definition text; the target's base URL is the refusing port, so
  // both runs fail at connecting. The two lines differ only in their ending, numbers or messages
  // not obtained.
  SiteTarget target{definition_of("fifth", site.definition()), refusing.url("")};
  EXPECT_EQ(utf8(failure_line(fetch_numbers(target))),
            "第五站：网站没有响应（连接失败），未能获取号码。\r\n");
  EXPECT_EQ(utf8(failure_line(fetch_message(target, "170"))),
            "第五站：网站没有响应（连接失败），未能获取短信。\r\n");
}

TEST(UserSites, AFormPostSendsItsOwnField) {
  PageServer server;
  // Each value ends at the next "|". The space in the content is there to be dropped: the log
  // entry below expects 验证码5678.
  server.set_page("/api/v2/inbox", "sender=1069|text=验证码 5678|when=08:30|");
  // The base URL ends in /api and the message path starts at /v2, so the request must join them
  // into /api/v2/inbox.
  const std::string text =
      "name = \"Poster\"\nbase_url = \"" + server.base_url() +
      "/api\"\n"
      "[numbers]\npages = [\"/\"]\nnumber = { left = \"+86\", right = \"<\" }\n"
      "country = \"+86\"\n"
      "[message]\nmethod = \"post\"\npath = \"/v2/inbox\"\n"
      "form_field = \"mobile\"\n"
      "sender = { left = \"sender=\", right = \"|\" }\n"
      "content = { left = \"text=\", right = \"|\" }\n"
      "time = { left = \"when=\", right = \"|\" }\n";
  const SiteTarget target{definition_of("poster", text), server.base_url() + "/api"};
  const MessageRunResult result = fetch_message(target, gbk("170 1+2"));
  ASSERT_TRUE(result.message);
  EXPECT_EQ(logged_utf8(result, "170 1+2"), entry_utf8("170 1+2", "1069", "验证码5678", "08:30"));
  // A message run makes a single request; the list page named under [numbers] is not fetched.
  ASSERT_EQ(server.requests().size(), 1u);
  // Copied, because requests() returns a temporary vector that is gone after this statement.
  const ReceivedRequest request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/v2/inbox");
  // Form encoding turns the space of "170 1+2" into + and its plus into %2B, so the server can
  // tell them apart.
  EXPECT_EQ(request.body, "mobile=170+1%2B2");
  EXPECT_EQ(request.content_type, "application/x-www-form-urlencoded");
}

// The site moved its sender into another element: the built-in definition
// no longer finds the sender; the user's interface1.toml with the new marker
// gives whole entries again, through slot 1.
TEST(UserSites, AUserFileMendsInterface1AfterItsSiteChangedAMarker) {
  PageServer server;
  // The path is interface 1's prefix /info/86 followed by the phone 170. The sender stands in
  // header-from, where the built-in definition looks for header-phone.
  server.set_page(
      "/info/86170.html",
      "<!--End Share--><div class=\"header-from\">1069</div><div "
      "class=\"msg-body\">验证码 2468</div><div class=\"header-time\">08:30</div><!--End "
      "Share-->");
  const SiteUrls urls = urls_at(server.base_url());

  const MessageRunResult before = fetch_message(1, urls, "170");
  // A marker that is not found leaves its own field empty and the entry is still given, with
  // content and time intact.
  EXPECT_EQ(logged_utf8(before, "170"), entry_utf8("170", "", "验证码2468", "08:30"));

  TemporaryFolder folder;
  std::string mended(built_in_definition_text(1));
  const std::string old_marker = "left = 'header-phone\">'";
  // If the built-in text ever loses this marker, find() gives npos and replace() throws
  // std::out_of_range, so the test fails instead of running with an unchanged definition.
  mended.replace(mended.find(old_marker), old_marker.size(), "left = 'header-from\">'");
  // The file name is what puts the definition into slot 1, in place of the built-in one.
  folder.write("sites/interface1.toml", mended);
  const SiteCatalog catalog = load_site_catalog(folder.path() / "sites");
  ASSERT_TRUE(catalog.errors.empty()) << describe(catalog.errors.front());
  const ChosenSite slot1 = choose_site(catalog.slot(1), Settings{}, urls);
  // The slot keeps the base URL passed in through urls, so the mended definition reads the same
  // page as before.
  EXPECT_EQ(slot1.target.base_url, server.base_url());

  const MessageRunResult after = fetch_message(slot1.target, "170");
  EXPECT_EQ(after.interface_number, 1);
  EXPECT_EQ(logged_utf8(after, "170"), entry_utf8("170", "1069", "验证码2468", "08:30"));
}

}  // namespace
}  // namespace sms::test
