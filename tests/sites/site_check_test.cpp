// The check of sites over loopback: four sites at once, one working, one
// dead, one answering with an error page and one whose message layout
// changed, each told apart with the markers it lacks.

#include "sites/site_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "support/checked_sites.h"
#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

TEST(SiteCheck, TellsWorkingDeadErrorPageAndChangedLayoutApart) {
  // The servers live as long as this object, so it has to stay in scope until the probes are done.
  const FourCheckedSites sites;

  const SiteDefinition& interface1 = built_in_definition(1);
  // One definition is tried against four addresses, so any difference in verdict comes from the
  // server. The results are read by position below and must come back in the order of this list.
  const std::vector<SiteProbe> probes = probe_sites({{interface1, sites.working.base_url()},
                                                     {interface1, sites.dead_url()},
                                                     {interface1, sites.error_page.base_url()},
                                                     {interface1, sites.changed.base_url()}});
  ASSERT_EQ(probes.size(), 4u);

  const SiteProbe& works = probes[0];
  EXPECT_EQ(works.verdict, SiteVerdict::works);
  EXPECT_TRUE(works.works());
  EXPECT_EQ(works.id, "interface1");
  EXPECT_EQ(works.interface_number, 1);
  EXPECT_EQ(works.numbers.status, 200);
  // The list holds two numbers, and the probe goes on to the message page of the first one.
  EXPECT_EQ(works.numbers.rows.size(), 2u);
  EXPECT_TRUE(works.numbers_missing.empty());
  ASSERT_TRUE(works.first_number);
  EXPECT_EQ(*works.first_number, "17000000001");
  ASSERT_TRUE(works.message);
  EXPECT_EQ(works.message->status, 200);
  EXPECT_TRUE(works.message_reading.all_found());
  EXPECT_EQ(utf8(works.message->message->content), "验证码1357");

  const SiteProbe& no_answer = probes[1];
  EXPECT_EQ(no_answer.verdict, SiteVerdict::no_answer);
  // Interface 1 has a single list page, so one refused connection accounts for the whole run. With
  // no number read there is no message page to ask for, and both optionals stay empty.
  ASSERT_EQ(no_answer.numbers.unanswered.size(), 1u);
  EXPECT_EQ(no_answer.numbers.unanswered[0].failure, HttpFailure::connection);
  EXPECT_FALSE(no_answer.first_number);
  EXPECT_FALSE(no_answer.message);

  // The server did answer, so this is not no_answer. A missing number marker on a page with status
  // 503 makes it an error page; the next test has a marker missing on a 200 page, which counts as
  // a changed layout.
  const SiteProbe& error = probes[2];
  EXPECT_EQ(error.verdict, SiteVerdict::error_page);
  EXPECT_EQ(error.numbers.status, 503);
  EXPECT_TRUE(error.numbers.rows.empty());
  ASSERT_EQ(error.numbers_missing.size(), 1u);
  EXPECT_EQ(error.numbers_missing[0].key, "numbers.number.left");
  EXPECT_FALSE(error.message);

  // The list still reads well, so the fault shows only on the message page. One missing marker out
  // of sender, content and time is enough for this verdict, even though the page came with status
  // 200.
  const SiteProbe& layout = probes[3];
  EXPECT_EQ(layout.verdict, SiteVerdict::layout_changed);
  EXPECT_EQ(layout.numbers.rows.size(), 2u);
  ASSERT_TRUE(layout.message);
  EXPECT_EQ(layout.message->status, 200);
  EXPECT_FALSE(layout.message_reading.sender_found);
  EXPECT_TRUE(layout.message_reading.content_found);
  EXPECT_TRUE(layout.message_reading.time_found);
  // Content and time were found, so the report names the sender's left marker alone, with the text
  // that was looked for.
  ASSERT_EQ(layout.message_reading.missing.size(), 1u);
  EXPECT_EQ(layout.message_reading.missing[0].key, "message.sender.left");
  EXPECT_EQ(utf8(layout.message_reading.missing[0].marker), "header-phone\">");
}

TEST(SiteCheck, AListOfTheRightShapeOnAPageOf200ButNoNumbersIsALayoutThatNoLongerFits) {
  PageServer moved;
  // The number is still on the page but is closed by </h2>, where the definition looks for </h3>.
  // The left marker is found, so the right one is the one reported.
  moved.set_page("/", "<h2>+86 17000000001</h2>");
  const SiteProbe probe = probe_site({built_in_definition(1), moved.base_url()});
  EXPECT_EQ(probe.verdict, SiteVerdict::layout_changed);
  ASSERT_EQ(probe.numbers_missing.size(), 1u);
  EXPECT_EQ(probe.numbers_missing[0].key, "numbers.number.right");
  EXPECT_EQ(utf8(probe.numbers_missing[0].marker), "</h3>");
}

// A message page that answers 404 without the fields: an error page.
TEST(SiteCheck, AMessagePageThatIsAnErrorPage) {
  PageServer site;
  // Only the list page is set. The probe reads a number from it and then asks for that number's
  // message page, which the server answers with 404. The verdict thus comes from the second step,
  // although the first went well.
  site.set_page("/", kInterface1ListPage);
  const SiteProbe probe = probe_site({built_in_definition(1), site.base_url()});
  EXPECT_EQ(probe.verdict, SiteVerdict::error_page);
  ASSERT_TRUE(probe.message);
  EXPECT_EQ(probe.message->status, 404);
  EXPECT_FALSE(probe.message_reading.sender_found);
}

}  // namespace
}  // namespace sms::test
