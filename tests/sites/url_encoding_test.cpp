// The phone box's text in the path and in interface 2's form: one encoded
// value that reaches the server whole, whatever it holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_runs.h"
#include "sites/url_encoding.h"
#include "support/page_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

struct EncodingCase {
  std::string phone;  // UTF-8
  std::string path_segment;
  std::string form_value;
};

// The two columns differ in three characters: a space is %20 in the path but + in the form, * is
// escaped only in the path, and ~ only in the form. A literal % is escaped too, so "%41" becomes
// %2541 and does not arrive as A.
const std::vector<EncodingCase> kEncodingCases{
    {"17000000001", "17000000001", "17000000001"},
    {"AbZz09", "AbZz09", "AbZz09"},
    {"a-b.c_d~e*f", "a-b.c_d~e%2Af", "a-b.c_d%7Ee*f"},
    {"170/../x", "170%2F..%2Fx", "170%2F..%2Fx"},
    {"1?a=b&c", "1%3Fa%3Db%26c", "1%3Fa%3Db%26c"},
    {"1#frag", "1%23frag", "1%23frag"},
    {"50%", "50%25", "50%25"},
    {"%41", "%2541", "%2541"},
    {"170 0000 0001", "170%200000%200001", "170+0000+0001"},
    {"+86 170", "%2B86%20170", "%2B86+170"},
    {"号码１", "%E5%8F%B7%E7%A0%81%EF%BC%91", "%E5%8F%B7%E7%A0%81%EF%BC%91"},
    {"a&PhoNum=evil", "a%26PhoNum%3Devil", "a%26PhoNum%3Devil"},
    {"\\\"<>", "%5C%22%3C%3E", "%5C%22%3C%3E"},
    {"", "", ""},
};

TEST(UrlEncoding, PathSegmentAndFormValue) {
  for (const EncodingCase& c : kEncodingCases) {
    // gbk() hands over code page 936 bytes, yet 号 is expected as %E5%8F%B7, its UTF-8 bytes, so
    // the encoders must convert before they escape.
    EXPECT_EQ(encode_path_segment(gbk(c.phone)), c.path_segment) << c.phone;
    EXPECT_EQ(encode_form_value(gbk(c.phone)), c.form_value) << c.phone;
  }
}

TEST(UrlEncoding, ThePhoneReachesTheServerAsOnePathSegment) {
  // Interface 2 is left out because it posts the phone in a form; the next test covers it.
  const std::vector<std::pair<int, std::string>> prefixes{
      {1, "/info/86"}, {3, "/receive-freesms-86"}, {4, "/info/86"}};
  for (const EncodingCase& c : kEncodingCases) {
    if (c.phone.empty()) {
      continue;
    }
    for (const auto& [interface_number, prefix] : prefixes) {
      SCOPED_TRACE(c.phone + " on interface " + std::to_string(interface_number));
      PageServer server;
      const SiteUrls urls = urls_at(server.base_url());
      // No page is set, so the server replies 404, which still counts as an answer.
      EXPECT_TRUE(fetch_message(interface_number, urls, gbk(c.phone)).site_answered());
      const auto requests = server.requests();
      ASSERT_EQ(requests.size(), 1u);
      // target is as sent, path is decoded: for "170/../x" on interface 1 they are
      // /info/86170%2F..%2Fx.html and /info/86170/../x.html.
      EXPECT_EQ(requests[0].target, prefix + c.path_segment + ".html");
      EXPECT_EQ(requests[0].path, prefix + c.phone + ".html");
      EXPECT_TRUE(requests[0].params.empty()) << "no query";
    }
  }
}

TEST(UrlEncoding, ThePhoneReachesInterface2AsOneFormValue) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.phone);
    PageServer server;
    fetch_message(2, urls_at(server.base_url()), gbk(c.phone));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/admin/redis/smslistSB.php");
    // An unescaped & would split the body: "a&PhoNum=evil" must arrive as
    // PhoNum=a%26PhoNum%3Devil, a single parameter. With an empty phone the field is still sent,
    // as "PhoNum=".
    EXPECT_EQ(requests[0].body, "PhoNum=" + c.form_value);
    if (!c.phone.empty()) {
      ASSERT_EQ(requests[0].params.size(), 1u);
      EXPECT_EQ(requests[0].params.begin()->first, "PhoNum");
      EXPECT_EQ(requests[0].params.begin()->second, c.phone);
    }
  }
}

}  // namespace
}  // namespace sms::test
