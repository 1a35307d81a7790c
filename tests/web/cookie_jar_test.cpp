// The cookie jar of a site's session, read as RFC 6265 says, with no
// network: which cookies a response may set, which go back with which
// request, how long they last, and the jar's bounds.

#include "web/cookie_jar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "web/http_date.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using Clock = CookieJar::Clock;

const Clock::time_point kNow = Clock::time_point(std::chrono::seconds(1714552205));  // 2024-05-01

struct SendCase {
  std::string name;
  std::string set_at;      // the address of the response that set the cookie
  std::string set_cookie;  // its Set-Cookie value
  std::string asked;       // the address of a later request
  std::string sent;        // the Cookie header it carries
};

class CookieSending : public ::testing::TestWithParam<SendCase> {};

TEST_P(CookieSending, GoesWhereItsAttributesSay) {
  const SendCase& c = GetParam();
  CookieJar jar;
  jar.take(c.set_at, {c.set_cookie}, kNow);
  EXPECT_EQ(jar.cookie_header(c.asked, kNow), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc6265, CookieSending,
    ::testing::Values(
        SendCase{"HostOnlyToItsHost", "http://a.example/x", "k=v", "http://a.example/", "k=v"},
        SendCase{"HostOnlyNotToNamesUnderIt", "http://a.example/", "k=v", "http://b.a.example/",
                 ""},
        SendCase{"HostOnlyWhateverThePort", "http://127.0.0.1:8080/", "k=v",
                 "http://127.0.0.1:9090/", "k=v"},
        SendCase{"DomainToNamesUnderIt", "http://www.a.example/", "k=v; Domain=.A.example",
                 "http://b.a.example/", "k=v"},
        SendCase{"DomainNotToItsNeighbours", "http://www.a.example/", "k=v; Domain=a.example",
                 "http://xa.example/", ""},
        SendCase{"AnotherDomainIsRefused", "http://a.example/", "k=v; Domain=b.example",
                 "http://b.example/", ""},
        SendCase{"ATopLevelDomainIsRefused", "http://a.example/", "k=v; Domain=example",
                 "http://b.example/", ""},
        SendCase{"AnAddressTakesNoDomainUnderIt", "http://10.0.0.1/", "k=v; Domain=0.0.1",
                 "http://10.0.0.1/", ""},
        SendCase{"PathAndBelow", "http://a.example/", "k=v; Path=/sms", "http://a.example/sms/1",
                 "k=v"},
        SendCase{"PathNotItsNeighbour", "http://a.example/", "k=v; Path=/sms",
                 "http://a.example/smsx", ""},
        SendCase{"PathNotAbove", "http://a.example/", "k=v; Path=/sms", "http://a.example/", ""},
        SendCase{"DefaultPathIsTheFolder", "http://a.example/info/page.html", "k=v",
                 "http://a.example/info/other", "k=v"},
        SendCase{"DefaultPathNotAboveTheFolder", "http://a.example/info/page.html", "k=v",
                 "http://a.example/", ""},
        SendCase{"ARelativePathMeansTheDefault", "http://a.example/info/p", "k=v; Path=sms",
                 "http://a.example/info/q", "k=v"},
        SendCase{"SecureOverHttps", "https://a.example/", "k=v; Secure", "https://a.example/",
                 "k=v"},
        SendCase{"SecureNeverOverHttp", "https://a.example/", "k=v; Secure", "http://a.example/",
                 ""},
        SendCase{"SecureNotSetOverHttp", "http://a.example/", "k=v; Secure", "https://a.example/",
                 ""},
        SendCase{"AttributesInAnyCase", "http://a.example/", "k=v; pATH=/sms; max-AGE=60",
                 "http://a.example/sms", "k=v"},
        SendCase{"SpacesAroundAreTrimmed", "http://a.example/", "  k =  v w  ; Path = / ",
                 "http://a.example/", "k=v w"},
        SendCase{"QuotesAreKept", "http://a.example/", "k=\"v\"", "http://a.example/", "k=\"v\""},
        SendCase{"AnEmptyValueIsACookie", "http://a.example/", "k=", "http://a.example/", "k="},
        SendCase{"NoEqualsNoCookie", "http://a.example/", "k", "http://a.example/", ""},
        SendCase{"NoNameNoCookie", "http://a.example/", "=v", "http://a.example/", ""},
        SendCase{"AControlCharacterNoCookie", "http://a.example/", std::string("k=v\x01w"),
                 "http://a.example/", ""},
        SendCase{"UserInfoIsNoHost", "http://u@a.example/", "k=v", "http://a.example/", "k=v"},
        SendCase{"OnlyHttpAndHttps", "ftp://a.example/", "k=v", "http://a.example/", ""}),
    test::CaseName());

TEST(CookieJar, LongerPathsFirstThenOlderCookiesFirst) {
  CookieJar jar;
  jar.take("http://a.example/", {"a=1", "b=2; Path=/sms/inbox", "c=3; Path=/sms"}, kNow);
  jar.take("http://a.example/", {"d=4; Path=/sms"}, kNow);
  EXPECT_EQ(jar.cookie_header("http://a.example/sms/inbox/1", kNow), "b=2; c=3; d=4; a=1");
}

TEST(CookieJar, ASameCookieIsReplacedInItsPlaceAndADifferentPathIsAnother) {
  CookieJar jar;
  jar.take("http://a.example/", {"a=1", "b=2", "a=3"}, kNow);
  jar.take("http://a.example/", {"b=4; Path=/x"}, kNow);
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow), "a=3; b=2");
  EXPECT_EQ(jar.cookie_header("http://a.example/x", kNow), "b=4; a=3; b=2");
}

TEST(CookieJar, MaxAgeAndExpiresBoundALife) {
  CookieJar jar;
  jar.take("http://a.example/",
           {"short=1; Max-Age=10", "dated=2; Expires=Wed, 01 May 2024 08:30:35 GMT",
            "both=3; Expires=Wed, 01 May 2024 08:30:15 GMT; Max-Age=100", "session=4",
            "bad=5; Max-Age=1e3", "dateless=6; Expires=tomorrow"},
           kNow);
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow + 9s),
            "short=1; dated=2; both=3; session=4; bad=5; dateless=6");
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow + 10s),
            "dated=2; both=3; session=4; bad=5; dateless=6");
  // Max-Age wins over Expires.
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow + 31s),
            "both=3; session=4; bad=5; dateless=6");
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow + 101s), "session=4; bad=5; dateless=6");
  EXPECT_FALSE(jar.empty(kNow + 101s));
}

TEST(CookieJar, TheSiteDeletesACookieWithAPastDateOrMaxAgeZero) {
  CookieJar jar;
  jar.take("http://a.example/", {"a=1", "b=2", "c=3"}, kNow);
  jar.take("http://a.example/",
           {"a=; Max-Age=0", "b=x; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "c=3; Max-Age=-5"},
           kNow);
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow), "");
  EXPECT_TRUE(jar.empty(kNow));
}

TEST(CookieJar, NoLifeIsLongerThan400Days) {
  CookieJar jar;
  jar.take("http://a.example/",
           {"a=1; Max-Age=999999999999999999999", "b=2; Expires=Fri, 31 Dec 9999 23:59:59 GMT"},
           kNow);
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow + CookieJar::kLongestLife - 1s),
            "a=1; b=2");
  EXPECT_EQ(jar.cookie_header("http://a.example/", kNow + CookieJar::kLongestLife), "");
}

// A site that sets ten thousand cookies, or one of a megabyte, leaves the
// jar within its bounds; the first time says so, and only that time.
TEST(CookieJar, StaysWithinItsBoundsAndSaysSoOnce) {
  CookieJar jar;
  EXPECT_FALSE(jar.take_bound_notice());
  std::vector<std::string> many;
  for (int i = 0; i < 10000; ++i) {
    many.push_back("c" + std::to_string(i) + "=" + std::to_string(i));
  }
  jar.take("http://a.example/", many, kNow);
  const std::vector<CookieJar::Cookie> kept = jar.cookies(kNow);
  ASSERT_EQ(kept.size(), CookieJar::kMaxCookies);
  EXPECT_EQ(kept.front().name, "c" + std::to_string(10000 - CookieJar::kMaxCookies));
  EXPECT_EQ(kept.back().name, "c9999");
  EXPECT_TRUE(jar.take_bound_notice());
  EXPECT_FALSE(jar.take_bound_notice());

  CookieJar large;
  large.take("http://a.example/",
             {"big=" + std::string(1024 * 1024, 'x'),
              "edge=" + std::string(CookieJar::kMaxCookieBytes - 4, 'y'), "small=1"},
             kNow);
  const std::vector<CookieJar::Cookie> taken = large.cookies(kNow);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].name, "edge");
  EXPECT_EQ(taken[1].name, "small");
  EXPECT_TRUE(large.take_bound_notice());
  EXPECT_FALSE(large.take_bound_notice());
}

TEST(CookieJar, ExpiredCookiesMakeRoomBeforeLiveOnes) {
  CookieJar jar;
  jar.take("http://a.example/", {"old=1; Max-Age=5"}, kNow);
  std::vector<std::string> fill;
  for (std::size_t i = 1; i < CookieJar::kMaxCookies; ++i) {
    fill.push_back("f" + std::to_string(i) + "=1");
  }
  jar.take("http://a.example/", fill, kNow);
  jar.take("http://a.example/", {"new=1"}, kNow + 10s);
  const std::vector<CookieJar::Cookie> kept = jar.cookies(kNow + 10s);
  EXPECT_EQ(kept.size(), CookieJar::kMaxCookies);
  EXPECT_EQ(kept.front().name, "f1");
  EXPECT_FALSE(jar.take_bound_notice());  // nothing alive was dropped
}

struct DateCase {
  std::string name;
  std::string text;
  long long seconds;  // since 1970; -1: no date
};

class HttpDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(HttpDates, ReadAsBrowsersReadThem) {
  const DateCase& c = GetParam();
  const auto date = parse_http_date(c.text);
  if (c.seconds < 0) {
    EXPECT_FALSE(date);
    return;
  }
  ASSERT_TRUE(date);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count(),
            c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HttpDates,
    ::testing::Values(DateCase{"ImfFixdate", "Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                      DateCase{"Rfc850", "Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
                      DateCase{"Asctime", "Sun Nov  6 08:49:37 1994", 784111777},
                      DateCase{"TwoDigitYearAfter2000", "Wed, 01-May-24 08:30:05 GMT", 1714552205},
                      DateCase{"LeapDay", "Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
                      DateCase{"NoLeapDay", "29 Feb 2023 00:00:00", -1},
                      DateCase{"NoTime", "Sun, 06 Nov 1994", -1},
                      DateCase{"BadHour", "Sun, 06 Nov 1994 24:00:00 GMT", -1},
                      DateCase{"BeforeTheGregorianYears", "06 Nov 1600 08:49:37", -1},
                      DateCase{"Words", "tomorrow at noon", -1}, DateCase{"Empty", "", -1}),
    test::CaseName());

}  // namespace
}  // namespace sms
