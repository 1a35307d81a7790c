// Pages read for what they lack: which markers of a definition a page does
// not hold where they are looked for, so a definition can be mended against
// a saved page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/page_parsers.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

struct MissingUtf8 {
  std::string key;
  std::string marker;
  bool operator==(const MissingUtf8&) const = default;
};

void PrintTo(const MissingUtf8& m, std::ostream* out) {
  *out << m.key << "=" << m.marker;
}

std::vector<MissingUtf8> utf8_missing(const std::vector<MissingMarker>& missing) {
  std::vector<MissingUtf8> out;
  for (const MissingMarker& marker : missing) {
    out.push_back({marker.key, utf8(marker.marker)});
  }
  return out;
}

TEST(NumberPageReadings, NameTheMarkerThatKeptTheRowsAway) {
  const struct {
    int interface_number;
    std::string page;
    std::size_t rows;
    std::vector<MissingUtf8> missing;
  } cases[]{
      {1, "<h3>+86 170</h3><h3>+86 171</h3>", 2, {}},
      {1, "<h4>+86 170</h4>", 0, {{"numbers.number.right", "</h3>"}}},
      {1, "<h3>170</h3>", 0, {{"numbers.number.left", "+86"}}},
      {1, "", 0, {{"numbers.number.left", "+86"}}},
      // Interface 2's numbers without their codes: listed, the codes named.
      {2, "{\"PhoNum\":\"170\"}", 1, {{"numbers.country_codes.left", "code\":\""}}},
      {2, "{\"PhoNum\":\"170\",\"code\":\"86\"}", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const NumberPageReading reading =
        read_number_page(built_in_definition(c.interface_number), gbk(c.page));
    EXPECT_EQ(reading.list.rows.size(), c.rows);
    EXPECT_EQ(utf8_missing(reading.missing), c.missing);
    EXPECT_EQ(reading.list.rows, parse_numbers(c.interface_number, gbk(c.page)).rows);
  }
}

TEST(MessagePageReadings, SayWhichFieldsWereFoundAndWhichMarkersWereNot) {
  const std::string block_page =
      "<!--End Share--><div class=\"header-phone\">1069</div><div class=\"msg-body\">验证码 "
      "1234</div><div class=\"header-time\">08:30</div><!--End Share-->";
  const std::string changed_sender =
      "<!--End Share--><div class=\"header-from\">1069</div><div class=\"msg-body\">验证码 "
      "1234</div><div class=\"header-time\">08:30</div><!--End Share-->";
  const struct {
    std::string name;
    int interface_number;
    std::string page;
    bool sender, content, time;
    std::vector<MissingUtf8> missing;
  } cases[]{
      {"AllThere", 1, block_page, true, true, true, {}},
      {"SenderMarkerChanged",
       1,
       changed_sender,
       false,
       true,
       true,
       {{"message.sender.left", "header-phone\">"}}},
      {"NoBlock",
       4,
       "<div class=\"msg-body\">x</div>",
       false,
       false,
       false,
       {{"message.block.left", "<!--End Share-->"}}},
      {"BlockNotClosed",
       1,
       "<!--End Share--><div class=\"msg-body\">x</div>",
       false,
       false,
       false,
       {{"message.block.right", "<!--End Share-->"}}},
      // A field whose markers are there but hold nothing is found, and empty.
      {"EmptyFieldsAreFound",
       2,
       "{\"smsNumber\":\"\",\"smsContent\":\"\",\"smsDate\":\"\"}",
       true,
       true,
       true,
       {}},
      {"NoAdvertisingRow",
       3,
       "<td data-label=\"电话号码:\">1069</td><td data-label=\"短信内容\">x</td>"
       "<script>diff_time(\"08:30\")</script>",
       true,
       false,
       true,
       {{"message.content.search_after_last", "链接广告"}}},
      {"NoTagInTheCut",
       3,
       "链接广告<td>电话号码:1069</td><td data-label=\"短信内容\">x</td>diff_time(\"08:30\")",
       false,
       true,
       true,
       {{"message.sender.keep_after_last", ">"}}},
      {"NothingAtAll",
       3,
       "<html>维护中</html>",
       false,
       false,
       false,
       {{"message.sender.left", "电话号码:"},
        {"message.content.search_after_last", "链接广告"},
        {"message.time.left", "diff_time(\""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MessagePageReading reading =
        read_message_page(built_in_definition(c.interface_number), gbk(c.page));
    EXPECT_EQ(reading.sender_found, c.sender);
    EXPECT_EQ(reading.content_found, c.content);
    EXPECT_EQ(reading.time_found, c.time);
    EXPECT_EQ(reading.all_found(), c.sender && c.content && c.time);
    EXPECT_EQ(utf8_missing(reading.missing), c.missing);
    EXPECT_EQ(reading.message, parse_message(c.interface_number, gbk(c.page)));
  }
}

}  // namespace
}  // namespace sms::test
