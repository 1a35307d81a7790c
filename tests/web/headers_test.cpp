// Header completion, re-casing and the lines handed to the request object.

#include "web/headers.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "text/codepage.h"

namespace sms {
namespace {

using namespace sms::literals;

// Checks, on text alone, three things done to request headers: appending missing defaults,
// re-casing names, and splitting lines into the pairs to send. Each has a table whose rows run as
// separate tests, followed by plain tests for the helpers and the proxy credentials. Header lines
// are separated by CR LF throughout. This address is both the argument for the completion and the
// Referer value expected from it, so the two cannot drift apart.
const Text kUrl = "http://example.test/a?b=1";
const Text kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The method decides on the form type: 1 adds the Content-Type default when it is missing, while 0
// and 3 do not.
struct CompletionCase {
  const char* name;
  Text header_text;
  int method;
  Text expected;
};

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, AppendsOnlyTheMissingDefaults) {
  const CompletionCase& c = GetParam();
  EXPECT_EQ(complete_default_headers(c.header_text, kUrl, c.method), c.expected);
}

// Defaults are appended in a fixed order, each with a line break in front, which is why an empty
// text gives a result starting with one. A header counts as present when its name and colon occur
// anywhere, case ignored: X-Referer therefore keeps the Referer from being added, whereas
// Accept-Language does not stand in for Accept.
INSTANTIATE_TEST_SUITE_P(
    Defaults, CompletionTest,
    ::testing::Values(
        CompletionCase{
            "EmptyGet", "", 0,
            "\r\nAccept: */*\r\nReferer: " + kUrl + "\r\nAccept-Language: zh-cn\r\n" + kUserAgent},
        CompletionCase{"EmptyPostGetsFormType", "", 1,
                       "\r\nAccept: */*\r\nReferer: " + kUrl + "\r\nAccept-Language: zh-cn\r\n" +
                           kUserAgent + "\r\nContent-Type: application/x-www-form-urlencoded"},
        CompletionCase{
            "PutNeverGetsFormType", "", 3,
            "\r\nAccept: */*\r\nReferer: " + kUrl + "\r\nAccept-Language: zh-cn\r\n" + kUserAgent},
        CompletionCase{
            "MarkersIgnoreCase", "accept: text/html\r\nREFERER: r", 0,
            "accept: text/html\r\nREFERER: r\r\nAccept-Language: zh-cn\r\n" + kUserAgent},
        CompletionCase{"MarkerFoundInsideAnotherName", "X-Referer: y", 0,
                       "X-Referer: y\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" + kUserAgent},
        CompletionCase{
            "AcceptLanguageIsNotAccept", "Accept-Language: en", 0,
            "Accept-Language: en\r\nAccept: */*\r\nReferer: " + kUrl + "\r\n" + kUserAgent},
        CompletionCase{"OwnContentTypeKept",
                       "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u\r\n"
                       "content-type: text/plain",
                       1,
                       "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u\r\n"
                       "content-type: text/plain"}),
    test::CaseName());

struct RecaseCase {
  const char* name;
  Text header_text;
  Text expected;
};

class RecaseTest : public ::testing::TestWithParam<RecaseCase> {};

TEST_P(RecaseTest, UpperCasesWordStartsOfNamesOnly) {
  const RecaseCase& c = GetParam();
  EXPECT_EQ(capitalize_header_names(c.header_text), c.expected);
}

// A letter is raised only at the very start of a line and after a dash within the name; the others
// stay as they are, so content-TYPE becomes Content-TYPE. A leading space takes the first place,
// so the letter after it stays small. Lines without a colon are dropped, and so are empty ones:
// the row with the leading break comes out as two lines with a single break between them.
INSTANTIATE_TEST_SUITE_P(
    Names, RecaseTest,
    ::testing::Values(RecaseCase{"DashedWords", "x-requested-with: a", "X-Requested-With: a"},
                      RecaseCase{"OnlyFirstLettersChange", "content-TYPE: a", "Content-TYPE: a"},
                      RecaseCase{"LeadingSpaceKeepsLowerCase", " accept: x", " accept: x"},
                      RecaseCase{"ValueUntouched", "x: a-b: c-d", "X: a-b: c-d"},
                      RecaseCase{"LeadingBreakAndEmptyLinesGo", "\r\nreferer: u\r\n\r\nb: 2\r\n",
                                 "Referer: u\r\nB: 2"},
                      RecaseCase{"LinesWithoutColonGo", "no colon\r\nx: 1\r\nalso none", "X: 1"},
                      RecaseCase{"NothingLeft", "no colon at all", ""}, RecaseCase{"Empty", "", ""},
                      RecaseCase{"TrailingDashKept", "a-: 1", "A-: 1"},
                      RecaseCase{"DoubleDash", "a--b: 1", "A--B: 1"},
                      RecaseCase{"OnlyDashes", "--: 1", "--: 1"},
                      RecaseCase{"EmptyName", ": v", ": v"},
                      RecaseCase{"DoubleByteWordStart", "\xD6\xD0-x: v", "\xD6\xD0-X: v"}),
    test::CaseName());

TEST(CapitalizeFirst, ChangesOnlyAnAsciiLetterInFront) {
  EXPECT_EQ(capitalize_first(""), "");
  EXPECT_EQ(capitalize_first("abc"), "Abc");
  EXPECT_EQ(capitalize_first("Abc"), "Abc");
  EXPECT_EQ(capitalize_first("1bc"), "1bc");
  // The first byte is half of a double-byte character, so altering it would produce a different
  // character.
  EXPECT_EQ(capitalize_first("\xD6\xD0z"), "\xD6\xD0z");
}

TEST(HeaderNameAndValue, SplitAtTheFirstColonAndTrimSpaces) {
  // Only the first colon splits, so those in the scheme and before the port stay in the value.
  EXPECT_EQ(header_name("Referer: http://h:81/p"), "Referer");
  EXPECT_EQ(header_value("Referer: http://h:81/p"), "http://h:81/p");
  EXPECT_EQ(header_name("  a b  :  c  "), "a b");
  EXPECT_EQ(header_value("  a b  :  c  "), "c");
  // One full-width space in the code page is two bytes, and trimming has to take both together.
  const Text full_width_space = "\xA1\xA1";
  EXPECT_EQ(header_value("x:" + full_width_space + "v" + full_width_space), "v");
  EXPECT_EQ(header_value("x:\tv"), "\tv");  // tabs are not spaces
  EXPECT_EQ(header_name("no colon"), "");
  // A line without a colon and one with nothing after it give the same empty value; only the name
  // tells them apart.
  EXPECT_EQ(header_value("no colon"), "");
  EXPECT_EQ(header_value("x:"), "");
}

struct PairsCase {
  const char* name;
  Text header_text;
  std::vector<HeaderPair> expected;
};

class PairsTest : public ::testing::TestWithParam<PairsCase> {};

TEST_P(PairsTest, GivesTheHeadersInOrder) {
  const PairsCase& c = GetParam();
  EXPECT_EQ(header_pairs_to_send(c.header_text), c.expected);
}

// A line that is exactly "Connection: keep-alive" is left out, but only when the text has several
// lines. In the first row four lines give three pairs, because Keep-Alive differs in case. Empty
// lines are skipped within a longer text, yet an empty text alone yields one pair with empty name
// and value, as does a line without a colon.
INSTANTIATE_TEST_SUITE_P(
    Lines, PairsTest,
    ::testing::Values(
        PairsCase{"KeepAliveDroppedFromSeveralLines",
                  "A: 1\r\nConnection: keep-alive\r\nConnection: close\r\nConnection: Keep-Alive",
                  {{"A", "1"}, {"Connection", "close"}, {"Connection", "Keep-Alive"}}},
        PairsCase{"FilterComparesCase",
                  "connection: keep-alive\r\nConnection: keep-alive",
                  {{"connection", "keep-alive"}}},
        PairsCase{
            "OneLineIsNeverFiltered", "Connection: keep-alive", {{"Connection", "keep-alive"}}},
        PairsCase{"EmptyLinesSkipped", "\r\nA: 1\r\n\r\nB: 2\r\n", {{"A", "1"}, {"B", "2"}}},
        PairsCase{"LineWithoutColonHasNoName", "no colon\r\nA: 1", {{"", ""}, {"A", "1"}}},
        PairsCase{"EmptyTextIsOneEmptyLine", "", {{"", ""}}}),
    test::CaseName());

TEST(ProxyAuthorization, IsBasicWithBase64OfTheCodePageBytes) {
  EXPECT_EQ(proxy_authorization_value("user", "pass"), "Basic dXNlcjpwYXNz");
  // The colon between user and password is encoded even when the password is empty.
  EXPECT_EQ(proxy_authorization_value("user", ""), "Basic dXNlcjo=");
  // The two characters take two bytes each in the code page; with the colon and p that makes six
  // bytes, hence eight Base64 characters and no padding.
  EXPECT_EQ(proxy_authorization_value("用户"_gbk, "p"), "Basic 08O7pzpw");
}

}  // namespace
}  // namespace sms
