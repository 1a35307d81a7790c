// What a page says besides its fields, with no server: pages served in GBK,
// the charset a page declares, a site that asks to be asked later, a browser
// check in front of a site, and the waits polling keeps for such sites.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "sites/built_in_sites.h"
#include "sites/page_answers.h"
#include "sites/page_charset.h"
#include "sites/page_parsers.h"
#include "sites/slow_down_waits.h"
#include "support/case_name.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

using namespace std::chrono_literals;

Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

struct GbkCase {
  std::string name;
  std::string bytes;  // as served
  std::string text;   // what the page reads as, in UTF-8
};

class GbkPages : public ::testing::TestWithParam<GbkCase> {};

TEST_P(GbkPages, AreReadAsTheCodePageTheyAreIn) {
  const GbkCase& c = GetParam();
  const Text page = decode_page(bytes_of(c.bytes), PageCharset::gbk);
  EXPECT_EQ(utf8(page), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, GbkPages,
    ::testing::Values(GbkCase{"AsciiAndChinese", "<p>\xD6\xD0\xCE\xC4</p>", "<p>中文</p>"},
                      // Escapes are bytes of the page's code page, not UTF-8.
                      GbkCase{"EscapesAreBytesOfTheCodePage", "%D6%D0%cE%c4 %41", "中文 A"},
                      GbkCase{"AnEscapedLeadByteJoinsTheByteAfterIt", "%D6\xD0", "中"},
                      GbkCase{"AnEscapedZeroAddsNothing", "a%00b", "ab"},
                      GbkCase{"AZeroByteEndsThePage", std::string("a\0\xD6\xD0", 4), "a"},
                      GbkCase{"TheEuroSignIsOneByte",
                              "\x80"
                              "5",
                              "€5"},
                      // GB18030's four-byte characters are not code page 936's.
                      GbkCase{"AFourByteCharacterIsReplaced", "a\x81\x30\x81\x30<b>", "a?<b>"},
                      GbkCase{"ALeadByteBeforeAsciiLosesNoAscii", "\xD6<b>", "?<b>"},
                      GbkCase{"ALeadByteAtTheEnd", "ab\xD6", "ab?"},
                      GbkCase{"FFBeginsNoCharacter", "\xFF\xD6\xD0", "?中"},
                      GbkCase{"ALeadByteBeforeFF", "\xD6\xFF<", "?\?<"}),
    CaseName());

// The UTF-8 reading of a page is as it always was.
TEST(Pages, AreReadAsUtf8UnlessTheDefinitionSaysGbk) {
  EXPECT_EQ(utf8(decode_page(bytes_of("%E4%B8%AD\xE6\x96\x87"))), "中文");
  EXPECT_EQ(decode_page(bytes_of("%E4%B8%AD")),
            decode_page(bytes_of("%E4%B8%AD"), PageCharset::utf8));
}

struct CharsetCase {
  std::string name;
  std::string headers;
  std::string page;
  std::optional<std::string> declared;
  bool in_header = false;
};

class DeclaredCharsets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(DeclaredCharsets, ComeFromTheHeaderElseAMeta) {
  const CharsetCase& c = GetParam();
  const std::optional<DeclaredCharset> declared = declared_charset(c.headers, c.page);
  ASSERT_EQ(declared.has_value(), c.declared.has_value());
  if (declared) {
    EXPECT_EQ(declared->name, *c.declared);
    EXPECT_EQ(declared->in_header, c.in_header);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DeclaredCharsets,
    ::testing::Values(
        CharsetCase{"ContentTypeHeader", "Server: x\r\ncontent-type: text/html; Charset=GBK", "",
                    "gbk", true},
        CharsetCase{"QuotedInTheHeader", "Content-Type: text/html; charset=\"utf-8\"", "", "utf-8",
                    true},
        CharsetCase{"MetaCharset", "Content-Type: text/html", "<head><META charset='GB2312'>",
                    "gb2312"},
        CharsetCase{"MetaHttpEquiv", "",
                    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\" />",
                    "big5"},
        CharsetCase{"TheHeaderWins", "Content-Type: text/html;charset=utf-8", "<meta charset=gbk>",
                    "utf-8", true},
        CharsetCase{"AMetaWithoutCharset", "", "<meta name=\"keywords\" content=\"charset\">",
                    std::nullopt},
        CharsetCase{"ACharsetOutsideAMeta", "", "<p>charset=gbk</p>", std::nullopt},
        CharsetCase{"AMetaFarDownTheBody", "", std::string(9000, ' ') + "<meta charset=gbk>",
                    std::nullopt},
        CharsetCase{"None", "Content-Type: text/html", "<html></html>", std::nullopt}),
    CaseName());

TEST(DeclaredCharsets, SayWhichKeyReadsThem) {
  SiteDefinition utf8_site = built_in_definition(1);
  SiteDefinition gbk_site = utf8_site;
  gbk_site.charset = PageCharset::gbk;
  const auto mismatch = [](const SiteDefinition& site, const std::string& name) {
    return charset_mismatch(site, "Content-Type: text/html; charset=" + name, "");
  };
  ASSERT_TRUE(mismatch(utf8_site, "GB18030"));
  EXPECT_EQ(mismatch(utf8_site, "GB18030")->set, PageCharset::gbk);
  EXPECT_FALSE(mismatch(gbk_site, "gb2312"));
  ASSERT_TRUE(mismatch(gbk_site, "UTF8"));
  EXPECT_EQ(mismatch(gbk_site, "UTF8")->set, PageCharset::utf8);
  EXPECT_FALSE(mismatch(utf8_site, "utf-8"));
  // Plain ASCII reads alike either way; Big5 in neither.
  EXPECT_FALSE(mismatch(utf8_site, "us-ascii"));
  ASSERT_TRUE(mismatch(gbk_site, "big5"));
  EXPECT_EQ(mismatch(gbk_site, "big5")->set, std::nullopt);
  EXPECT_FALSE(charset_mismatch(utf8_site, "", "<html>"));
}

struct RetryAfterCase {
  std::string name;
  std::string value;
  std::optional<long long> seconds;
};

class RetryAfter : public ::testing::TestWithParam<RetryAfterCase> {};

// 2024-05-01 08:30:05 UTC.
const std::chrono::system_clock::time_point kNow(std::chrono::seconds(1714552205));

TEST_P(RetryAfter, IsSecondsOrADateAndNothingElse) {
  const RetryAfterCase& c = GetParam();
  const std::optional<std::chrono::seconds> wait = retry_after_wait(c.value, kNow);
  ASSERT_EQ(wait.has_value(), c.seconds.has_value()) << c.value;
  if (wait) {
    EXPECT_EQ(wait->count(), *c.seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfter,
    ::testing::Values(RetryAfterCase{"Seconds", "120", 120},
                      RetryAfterCase{"SecondsWithBlanks", " 30\t", 30},
                      RetryAfterCase{"Zero", "0", 0}, RetryAfterCase{"ADay", "86400", 86400},
                      RetryAfterCase{"MoreThanADay", "86401", std::nullopt},
                      RetryAfterCase{"Huge", "99999999999999999999999", std::nullopt},
                      RetryAfterCase{"Negative", "-5", std::nullopt},
                      RetryAfterCase{"Fraction", "1.5", std::nullopt},
                      RetryAfterCase{"Signed", "+5", std::nullopt},
                      RetryAfterCase{"Words", "soon", std::nullopt},
                      RetryAfterCase{"Empty", "", std::nullopt},
                      RetryAfterCase{"ADate", "Wed, 01 May 2024 08:31:05 GMT", 60},
                      RetryAfterCase{"ADatePast", "Wed, 01 May 2024 08:00:00 GMT", 0},
                      RetryAfterCase{"ADateTooFar", "Fri, 03 May 2024 08:30:05 GMT", std::nullopt}),
    CaseName());

TEST(ResponseHeaders, AreFoundByNameInAnyCase) {
  const Text headers = "Server: x\r\nretry-after:  30 \r\nRetry-After: 40";
  EXPECT_EQ(response_header(headers, "Retry-After"), "30");
  EXPECT_EQ(response_header(headers, "Retry"), std::nullopt);
  EXPECT_EQ(response_header("", "Retry-After"), std::nullopt);
}

TEST(BrowserChecks, AreToldByTheirMarks) {
  for (const char* page :
       {"<title>Just a moment...</title><div id=\"challenge-form\">",
        "<script src=\"/challenge-platform/x.js\"></script>", "<div class=\"g-reCAPTCHA\">",
        "<p>Checking your browser before accessing example.org.</p>",
        "Please enable JavaScript and cookies to continue"}) {
    EXPECT_TRUE(is_browser_check(page)) << page;
  }
  EXPECT_TRUE(is_browser_check(gbk("<h1>请完成安全验证</h1>")));
  EXPECT_TRUE(is_browser_check(gbk("<p>人机验证</p>")));
  for (const char* page : {"<html>503 Service Unavailable</html>", "<html>Forbidden</html>",
                           "<p>验证码：731508</p>", ""}) {
    EXPECT_FALSE(is_browser_check(page)) << page;
  }
}

SiteTarget site_at(const std::string& base_url) {
  return {built_in_definition(1), base_url};
}

MessageRunResult slowed(std::chrono::seconds wait) {
  MessageRunResult result;
  result.failure = HttpFailure::rate_limited;
  result.status = 429;
  result.wait = wait;
  return result;
}

// The waits polling keeps: a site that asked is not asked again before its
// time, the others are; a second such answer within the wait is not said
// again and lengthens it only as far as it asks.
TEST(SlowDownWaits, KeepEachSitesWaitAndSayItOnce) {
  SlowDownWaits waits;
  const SlowDownWaits::Clock::time_point t0{};
  const SiteTarget busy = site_at("http://127.0.0.1:1");
  const SiteTarget other = site_at("http://127.0.0.1:2");
  EXPECT_TRUE(waits.may_run(busy, t0));

  EXPECT_TRUE(waits.note(busy, slowed(30s), t0));
  EXPECT_FALSE(waits.may_run(busy, t0 + 29s));
  EXPECT_TRUE(waits.may_run(other, t0 + 1s));
  EXPECT_EQ(waits.resume_at(busy, t0 + 1s), t0 + 30s);
  EXPECT_EQ(waits.resume_at(other, t0 + 1s), t0 + 1s);

  // A run that overlapped the wait brings another answer to wait.
  EXPECT_FALSE(waits.note(busy, slowed(10s), t0 + 5s));
  EXPECT_EQ(waits.resume_at(busy, t0 + 5s), t0 + 30s);
  EXPECT_FALSE(waits.note(busy, slowed(60s), t0 + 6s));
  EXPECT_EQ(waits.resume_at(busy, t0 + 6s), t0 + 66s);

  // Any other result is said as always, and leaves the wait.
  MessageRunResult failed;
  failed.failure = HttpFailure::timeout;
  EXPECT_TRUE(waits.note(busy, failed, t0 + 7s));
  EXPECT_TRUE(waits.note(busy, MessageRunResult{}, t0 + 7s));
  EXPECT_FALSE(waits.may_run(busy, t0 + 65s));
  EXPECT_TRUE(waits.may_run(busy, t0 + 66s));

  // Once over, the next answer to wait is a new wait, said again; a wait
  // never runs past the longest a site may ask.
  EXPECT_TRUE(waits.note(busy, slowed(kLongestSlowDownWait * 2), t0 + 100s));
  EXPECT_EQ(waits.resume_at(busy, t0 + 100s), t0 + 100s + kLongestSlowDownWait);

  NumberRunResult list;
  list.unanswered = {{3, HttpFailure::rate_limited, 503}};
  list.wait = 20s;
  EXPECT_TRUE(waits.note(other, list, t0));
  EXPECT_FALSE(waits.may_run(other, t0 + 19s));
}

}  // namespace
}  // namespace sms::test
