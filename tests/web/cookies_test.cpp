// Cookie texts: the prefix removal before sending, gathering Set-Cookie lines
// and merging them into the cookies sent.

#include "web/cookies.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace sms {
namespace {

// Pins the exact text the cookie functions give for small inputs, with no network involved.
// Gathering and merging are driven by tables: a row holds a test name, the inputs and the expected
// text, and runs as a test of its own. The plain tests after them cover the smaller text functions
// for prefixes, markers, names and repeated members.
struct GatherCase {
  const char* name;
  Text response_headers;
  Text expected;
};

class GatherTest : public ::testing::TestWithParam<GatherCase> {};

TEST_P(GatherTest, TakesTheFirstPairOfEverySetCookieLine) {
  const GatherCase& c = GetParam();
  EXPECT_EQ(gather_received_cookies(c.response_headers), c.expected);
}

// Only lines starting with exactly "Set-Cookie: " count, case and space included. In the first row
// "a=1; path=/" is cut at the semicolon to a=1, and b=2 is joined to it with "; ". Repeats stay at
// this stage; merging is what drops them.
INSTANTIATE_TEST_SUITE_P(
    Lines, GatherTest,
    ::testing::Values(
        GatherCase{"AttributesDropped", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2", "a=1; b=2"},
        GatherCase{"OtherLinesSkipped",
                   "Content-Type: text/html\r\nSet-Cookie:  x=1 \r\nX-Set-Cookie: y=2", "x=1"},
        GatherCase{"NameCaseCounts", "set-cookie: a=1", ""},
        GatherCase{"NeedsColonAndSpace", "Set-Cookie:a=1", ""},
        GatherCase{"RepeatsKept", "Set-Cookie: a=1\r\nSet-Cookie: a=1", "a=1; a=1"},
        GatherCase{"SameNameTwice", "Set-Cookie: a=1\r\nSet-Cookie: a=2", "a=1; a=2"},
        GatherCase{"NoHeaders", "", ""}),
    test::CaseName());

struct MergeCase {
  const char* name;
  Text sent;
  Text received;
  Text merged;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, PutsReceivedFirstThenTheOldOnesNotSetAgain) {
  const MergeCase& c = GetParam();
  // Both arguments are rewritten by the merge, so it works on copies of the constant row.
  Text sent = c.sent;
  Text received = c.received;
  EXPECT_EQ(merge_cookie_text(sent, received), c.merged);
  EXPECT_EQ(sent, c.merged);
  EXPECT_EQ(received.find(' '), Text::npos) << "spaces are removed from received too";
}

// In the first row a=1 and b=2 come first, a=0 goes because a is set again, and c=3 is kept. The
// value "deleted" counts against both sides: c=deleted is not stored, yet it still removes the old
// c=3. A name repeated in sent keeps its first value, while in received both stay unless the whole
// pair is equal.
INSTANTIATE_TEST_SUITE_P(
    Cookies, MergeTest,
    ::testing::Values(MergeCase{"ReceivedReplacesSent", "a=0; c=3", "a=1; b=2", "a=1; b=2; c=3"},
                      MergeCase{"DeletedNeitherKeptNorCarried", "c=3; d=4", "c=deleted", "d=4"},
                      MergeCase{"NormalFormOfSent", "a=1 ; b=2;a=3", "", "a=1; b=2"},
                      MergeCase{"ExactRepeatsDropped", "", "a=1; a=1", "a=1"},
                      MergeCase{"SameNameFromResponseKept", "", "a=1; a=2", "a=1; a=2"},
                      MergeCase{"SpacesInsideValuesGo", "x=hello world", "", "x=helloworld"},
                      MergeCase{"LeftOverSpaceOfPrefix", " a=1", "", "a=1"},
                      MergeCase{"EmptySentTakesReceived", "", "b=2; c=3", "b=2; c=3"},
                      MergeCase{"BothEmpty", "", "", ""}),
    test::CaseName());

TEST(CookieTextToSend, RemovesEveryCookiePrefixButNothingElse) {
  // The space after the colon is not part of the prefix and survives; merging removes it.
  EXPECT_EQ(cookie_text_to_send("Cookie: a=1"), " a=1");
  EXPECT_EQ(cookie_text_to_send("cookie:a=1; COOKIE:b=2"), "a=1; b=2");
  EXPECT_EQ(cookie_text_to_send("a=1"), "a=1");
  EXPECT_EQ(cookie_text_to_send(""), "");
}

TEST(TextBefore, CutsAtTheFirstMarkerFromStart) {
  EXPECT_EQ(text_before("Set-Cookie: a=1", ": "), "Set-Cookie");
  // Starting at 3 skips the colon after a, but the result still runs from the beginning of the
  // text.
  EXPECT_EQ(text_before("a:b:c", ":", 3), "a:b");
  EXPECT_EQ(text_before("a:b:c", ":", -4), "a");
  EXPECT_EQ(text_before("xCOOKIE:y", "cookie:", 1, true), "x");
  // Case counts unless the last argument is true. A marker that is not found gives an empty text,
  // not the whole one.
  EXPECT_EQ(text_before("xCOOKIE:y", "cookie:"), "");
  EXPECT_EQ(text_before("abc", ":"), "");
}

TEST(CookieName, IsTheTrimmedTextBeforeTheEqualsSign) {
  EXPECT_EQ(cookie_name(" a = 1"), "a");
  // Without an equals sign the whole trimmed text is the name.
  EXPECT_EQ(cookie_name(" flag "), "flag");
  EXPECT_EQ(cookie_name("=v"), "");
  EXPECT_TRUE(has_cookie_named({"x=1", " a =2"}, "a"));
  EXPECT_FALSE(has_cookie_named({"x=1", "A=2"}, "a"));
  EXPECT_FALSE(has_cookie_named({}, ""));
}

TEST(RemoveDuplicates, KeepsTheFirstOfEqualMembers) {
  EXPECT_EQ(remove_duplicates("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(remove_duplicates("a=1; A=1", "; "), "a=1; A=1");
  EXPECT_EQ(remove_duplicates("", "; "), "");
  // Positions count from 1 and the first match wins; -1 means not found, also for an empty list.
  EXPECT_EQ(find_member({"a", "b", "a"}, "a"), 1);
  EXPECT_EQ(find_member({"a", "b", "a"}, "b"), 2);
  EXPECT_EQ(find_member({"a", "b"}, "c"), -1);
  EXPECT_EQ(find_member({}, ""), -1);
}

}  // namespace
}  // namespace sms
