// Text, byte-array and number operations: positions, clamping and the
// character-aware scan.

#include "text/primitives.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hex.h"
#include "text/codepage.h"

namespace sms {
namespace {

using namespace sms::literals;
using testing::hex;

// A double-byte character whose trail byte is the letter "a" (0x61), and one
// whose trail byte is "A": an ASCII search must never see these trail bytes.
const Text kTrailLowerA = "\x81\x61";
// The two trail bytes are the same letter in different case, so a search that ignores case takes
// one character for the other.
const Text kTrailUpperA = "\x81\x41";

// Lengths and positions count bytes, not characters, so a cut may split a double-byte character
// and leave a lone lead or trail byte.
TEST(TextSlicing, LeftRightMidClampLikeTheTable) {
  struct Case {
    const char* name;
    Text actual;
    Text expected;
  };
  const Text abc = "abc";
  // Positions are 1-based and a mid from 0 or below gives nothing; it is not moved up to 1, as
  // bytes_mid does. The INT_MAX rows need care in the code under test: start plus length would
  // overflow an int, so the length has to be limited to what remains.
  const std::vector<Case> cases = {
      {"left n=2", text_left(abc, 2), "ab"},
      {"left n=0", text_left(abc, 0), ""},
      {"left n<0", text_left(abc, -1), ""},
      {"left n=INT_MIN", text_left(abc, INT_MIN), ""},
      {"left n beyond length", text_left(abc, INT_MAX), "abc"},
      {"left cuts a character in half", text_left("中a"_gbk, 1), "\xD6"},
      {"right n=2", text_right(abc, 2), "bc"},
      {"right n<0", text_right(abc, -3), ""},
      {"right n beyond length", text_right(abc, INT_MAX), "abc"},
      {"right cuts a character in half", text_right("a中"_gbk, 1), "\xD0"},
      {"mid from 0", text_mid(abc, 0, 2), ""},
      {"mid from below 0", text_mid(abc, INT_MIN, 2), ""},
      {"mid past the end stops at the end", text_mid(abc, 3, 5), "c"},
      {"mid from length+1", text_mid(abc, 4, 1), ""},
      {"mid from INT_MAX", text_mid(abc, INT_MAX, INT_MAX), ""},
      {"mid n=0", text_mid(abc, 2, 0), ""},
      {"mid n<0", text_mid(abc, 2, -1), ""},
      {"mid huge n", text_mid(abc, 2, INT_MAX), "bc"},
      {"mid of the empty text", text_mid("", 1, 1), ""},
  };
  for (const Case& c : cases) {
    // Half a character is not printable text, so the comparison is made on the hex form.
    EXPECT_EQ(hex(c.actual), hex(c.expected)) << c.name;
  }
}

// A byte of 0x80 or more comes back negative: D6 is 214, and 214 - 256 = -42. Code that needs the
// plain byte value has to pass the result through to_byte.
TEST(TextSlicing, CharCodeIsSignedAndZeroOutside) {
  const Text text = "A"_gbk + "中"_gbk;  // 41 D6 D0
  EXPECT_EQ(char_code(text), 65);
  EXPECT_EQ(char_code(text, 2), -42);  // D6
  EXPECT_EQ(to_byte(char_code(text, 2)), 0xD6);
  EXPECT_EQ(char_code(text, 3), -48);  // D0
  // Position 4 is one past the three bytes of the text; together with 0 it checks both edges of
  // the valid range 1 to 3.
  for (const int outside : {0, -1, 4, INT_MIN, INT_MAX}) {
    EXPECT_EQ(char_code(text, outside), 0) << outside;
  }
  EXPECT_EQ(char_code(""), 0);
}

// 321 is 256 + 65, so it gives "A". Codes whose low eight bits are zero, such as 256 and INT_MIN,
// give the empty text and not a text holding a zero byte.
TEST(TextSlicing, CharFromCodeKeepsTheLowEightBits) {
  EXPECT_EQ(char_from_code(0), "");
  EXPECT_EQ(char_from_code(256), "");
  EXPECT_EQ(char_from_code(321), "A");
  EXPECT_EQ(hex(char_from_code(-1)), "FF");
  EXPECT_EQ(hex(char_from_code(0x80)), "80");
  EXPECT_EQ(char_from_code(INT_MIN), "");
}

// Shared by the forward and the reverse search, which read start differently: the forward search
// begins at it, the reverse search only accepts matches that end before it.
struct FindCase {
  const char* name;
  Text text;
  Text sought;
  int start;
  bool ignore_case;
  // A 1-based byte position, or -1 when there is no match.
  int expected;
};

// The scan steps from character to character, taking a lead byte and the byte behind it together,
// and compares only where a character begins.
TEST(FindText, FindsTheFirstMatchOnACharacterBoundary) {
  // B0 A1 A1 B0 reads as B0 A1 and A1 B0, so A1 A1 in the middle is no match. With start 2 in "中a"
  // the scan begins on D0, takes it for a lead byte and swallows the "a" as its trail. An empty
  // sought text gives 1 even from start 3, but -1 once no byte is left to search. "@" and "`"
  // differ by 0x20 like a letter pair, yet are not folded.
  const std::vector<FindCase> cases = {
      {"first match", "abcb", "b", 1, false, 2},
      {"from position 3", "abcb", "b", 3, false, 4},
      {"start beyond the end", "abcb", "b", 5, false, -1},
      {"start below 1 means 1", "abcb", "b", -7, false, 2},
      {"start INT_MIN", "abcb", "b", INT_MIN, false, 2},
      {"start INT_MAX", "abcb", "b", INT_MAX, false, -1},
      {"empty sought in a text", "abc", "", 1, false, 1},
      {"empty sought gives 1 whatever the start", "abc", "", 3, false, 1},
      {"empty sought with an empty window", "abc", "", 4, false, -1},
      {"empty sought in the empty text", "", "", 1, false, -1},
      {"letter case counts", "abc", "B", 1, false, -1},
      {"ignore_case folds letters", "abc", "B", 1, true, 2},
      {"sought longer than the rest", "abc", "cd", 1, false, -1},
      {"match at the very end", "abcd", "cd", 1, false, 3},
      {"trail byte 0x61 is not an a", kTrailLowerA + "a", "a", 1, false, 3},
      {"trail byte 0x41 is not an A, ignoring case", kTrailUpperA + "a", "A", 1, true, 3},
      {"only a trail byte equal to the letter", kTrailLowerA, "a", 1, false, -1},
      {"folding reaches trail bytes", "x" + kTrailUpperA, kTrailLowerA, 1, true, 2},
      {"no folding of non-letters", "x@", "`", 1, true, -1},
      {"chinese text", "号码：138"_gbk, "："_gbk, 1, false, 5},
      {"a character whose bytes straddle two others", "\xB0\xA1\xA1\xB0", "\xA1\xA1", 1, false, -1},
      {"a start inside a character starts the grid there", "中a"_gbk, "a", 2, false, -1},
      {"lead byte right before the end", "ab\xD6", "b\xD6", 1, false, 2},
      {"lead byte at the end does not swallow the search", "a\xD6", "x", 1, false, -1},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(find_text(c.text, c.sought, c.start, c.ignore_case), c.expected) << c.name;
  }
}

TEST(FindText, IsFastAndCorrectOnAPageFullOfNearMisses) {
  // Every "a" of the filler is a trail byte; the only real "a" is at the end.
  Text page;
  // Gives 200,000 bytes with a false candidate in every second one. A search that looks for the
  // byte first and checks the character grid from the start of the text for each hit would take
  // quadratic time here.
  for (int i = 0; i < 100000; ++i) {
    page += kTrailLowerA;
  }
  page += "a";
  EXPECT_EQ(find_text(page, "a"), text_length(page));
  // Ignoring case must reject the same trail bytes, so the answer is again the last byte, position
  // 200,001.
  EXPECT_EQ(find_text(page, "A", 1, true), text_length(page));
  // A start on a trail byte makes that byte a character of its own.
  EXPECT_EQ(find_text(page, "a", 2), 2);
  // Position 3 is a lead byte, so the scan is back on the grid of the page and passes over the
  // trail bytes again.
  EXPECT_EQ(find_text(page, "a", 3), text_length(page));
}

// A match must lie wholly before start: "ab" takes positions 3 and 4 of "xxabxx", so start 5 keeps
// it and start 4 does not.
TEST(FindTextReverse, FindsTheLastMatchEndingBeforeStart) {
  // Characters are still counted from the beginning of the text. In "a", 81 61, "a" with start 4,
  // byte 3 is a trail byte, so the last match is at 1. Matches may overlap: "aa" is found at 2 in
  // "aaa".
  const std::vector<FindCase> cases = {
      {"whole text", "xxabxx", "ab", INT_MAX, false, 3},
      {"start 5 keeps the match", "xxabxx", "ab", 5, false, 3},
      {"start 4 cuts the match", "xxabxx", "ab", 4, false, -1},
      {"start length+1", "xxabxx", "ab", 7, false, 3},
      {"start 1 leaves nothing", "xxabxx", "x", 1, false, -1},
      {"start 0", "xxabxx", "x", 0, false, -1},
      {"start INT_MIN", "xxabxx", "x", INT_MIN, false, -1},
      {"last of several", "abab", "ab", INT_MAX, false, 3},
      {"overlapping matches", "aaa", "aa", INT_MAX, false, 2},
      {"empty sought", "abc", "", INT_MAX, false, 1},
      {"empty sought, empty window", "abc", "", 1, false, -1},
      {"empty sought, empty text", "", "", INT_MAX, false, -1},
      {"letter case counts", "xABx", "ab", INT_MAX, false, -1},
      {"ignore_case", "xABx", "ab", INT_MAX, true, 2},
      {"trail byte is not a letter", kTrailLowerA + "x", "a", INT_MAX, false, -1},
      {"grid from the text start, not the window", "a" + kTrailLowerA + "a", "a", 4, false, 1},
      {"chinese marker", "a>b中c>d"_gbk, ">"_gbk, INT_MAX, false, 7},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(find_text_reverse(c.text, c.sought, c.start, c.ignore_case), c.expected) << c.name;
  }
  EXPECT_EQ(find_text_reverse("xxabxx", "ab"), 3) << "start left out";
}

TEST(ToUpper, ChangesOnlyAsciiLetters) {
  // The trail byte 61 stays as it is, unlike in a search ignoring case, where trail bytes are
  // folded. Changing it would turn the character into another one.
  EXPECT_EQ(hex(to_upper("abc" + kTrailLowerA)), hex("ABC" + kTrailLowerA));
  // The "{" comes right after "z" in ASCII, so it catches a letter range that is one too wide.
  EXPECT_EQ(to_upper("中a-z{"_gbk), "中A-Z{"_gbk);
  // A lead byte without a trail byte is kept here, while trim_spaces and remove_spaces drop it.
  EXPECT_EQ(hex(to_upper("a\xD6")), "41 D6");
  EXPECT_EQ(to_upper(""), "");
}

// Only the ASCII space and the full-width space A1 A1 are removed, and the latter only as a whole
// character.
TEST(Spaces, TrimRemovesAsciiAndFullWidthSpacesAtBothEnds) {
  const Text full_width = "\xA1\xA1";
  // Ties the hand-written bytes above to the real full-width space, so the rows built from them
  // test the intended character.
  ASSERT_EQ(hex("　"_gbk), "A1 A1");
  struct Case {
    const char* name;
    Text text;
    Text expected;
  };
  // B0 A1 A1 B0 holds the bytes A1 A1, but they belong to two characters and must stay. A lead
  // byte at the end is dropped before the trailing spaces are judged: " a " followed by D6 gives
  // "a", not "a ".
  const std::vector<Case> cases = {
      {"ascii spaces", "  a b  ", "a b"},
      {"full-width spaces", full_width + "a" + full_width, "a"},
      {"mixed runs", " " + full_width + " a " + full_width + " ", "a"},
      {"tab, CR and LF are not spaces", "\ta\r\n", "\ta\r\n"},
      {"a tab stops the trim", " \t a \t ", "\t a \t"},
      {"only spaces", " " + full_width + " ", ""},
      {"empty", "", ""},
      {"A1 with another trail is no space",
       "\xA1\xA2"
       "a",
       "\xA1\xA2"
       "a"},
      {"A1 A1 across two characters is no space", "\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0"},
      {"chinese inside kept", " 中 文 "_gbk, "中 文"_gbk},
      {"dangling lead byte dropped", "a\xD6", "a"},
      {"dangling lead byte after spaces", " a \xD6", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(trim_spaces(c.text)), hex(c.expected)) << c.name;
  }
}

TEST(Spaces, RemoveDropsEverySpaceCharacterOnly) {
  struct Case {
    const char* name;
    Text text;
    Text expected;
  };
  // The literal is split before "c" because "c" is a hex digit and would be read as part of the
  // escape before it.
  const std::vector<Case> cases = {
      {"ascii and full-width",
       "a b\xA1\xA1"
       "c",
       "abc"},
      {"tabs and line breaks stay", " a\tb\r\n ", "a\tb\r\n"},
      {"A1 A1 across two characters stays", "\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0"},
      {"chinese", "中 文　字"_gbk, "中文字"_gbk},
      {"dangling lead byte dropped", "a \xD6", "a"},
      {"only spaces", "   ", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(remove_spaces(c.text)), hex(c.expected)) << c.name;
  }
}

// Replacing goes from left to right on character boundaries and does not look at inserted text
// again, so "aa" with "a" replaced by "aa" becomes "aaaa" and the work ends.
TEST(ReplaceText, CountStartAndCaseSwitch) {
  struct Case {
    const char* name;
    Text text;
    Text sought;
    Text replacement;
    // The bytes before start are kept in the result: "aAa" from 2 gives "aAX", not "AX".
    int start;
    // Left out or negative replaces all matches; 0 replaces none. split_text treats a negative
    // count the other way.
    std::optional<int> count;
    bool case_sensitive;
    Text expected;
  };
  const auto all = std::nullopt;
  // The last three rows fix what happens to a lone lead byte at the end. It is lost only when a
  // one-byte sought text is scanned for up to the end; a longer sought text, or a count that stops
  // the scan earlier, leaves the rest of the text untouched.
  const std::vector<Case> cases = {
      {"case-sensitive", "aAa", "a", "X", 1, all, true, "XAX"},
      {"not case-sensitive", "aAa", "a", "X", 1, all, false, "XXX"},
      {"count 1", "aAa", "a", "X", 1, 1, true, "XAa"},
      {"start 2", "aAa", "a", "X", 2, all, true, "aAX"},
      {"start below 1 counts as 1", "aAa", "a", "X", INT_MIN, all, true, "XAX"},
      {"start beyond the length", "aAa", "a", "X", 4, all, true, "aAa"},
      {"start INT_MAX", "aAa", "a", "X", INT_MAX, all, true, "aAa"},
      {"count 0", "aaa", "a", "X", 1, 0, true, "aaa"},
      {"negative count replaces all", "aaa", "a", "X", 1, -1, true, "XXX"},
      {"huge count", "aaa", "a", "X", 1, INT_MAX, true, "XXX"},
      {"empty sought", "abc", "", "X", 1, all, true, "abc"},
      {"empty text", "", "a", "X", 1, all, true, ""},
      {"empty replacement deletes", "a,b,c", ",", "", 1, all, true, "abc"},
      {"replacement holding the sought text", "aa", "a", "aa", 1, all, true, "aaaa"},
      {"matches do not overlap", "aaa", "aa", "X", 1, all, true, "Xa"},
      {"trail byte untouched", kTrailLowerA + "a", "a", "X", 1, all, true, kTrailLowerA + "X"},
      {"chinese", "中文中"_gbk, "中"_gbk, "<>", 1, all, true, "<>文<>"_gbk},
      {"chinese ignoring case", "中A中a"_gbk, "a", "-", 1, all, false, "中-中-"_gbk},
      {"one-byte sought drops a dangling lead", "ab\xD6", "a", "X", 1, all, true, "Xb"},
      {"longer sought keeps a dangling lead", "ab\xD6", "xy", "Z", 1, all, true, "ab\xD6"},
      {"stopped replacing keeps a dangling lead", "ab\xD6", "a", "X", 1, 1, true, "Xb\xD6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        hex(replace_text(c.text, c.sought, c.replacement, c.start, c.count, c.case_sensitive)),
        hex(c.expected))
        << c.name;
  }
  // With only two arguments the matches are deleted: the replacement defaults to empty and the
  // whole text is covered.
  EXPECT_EQ(replace_text("a\r\nb\r\n", "\r\n"), "ab") << "defaults";
}

// A separator ends a piece, and the rest behind the last one becomes a piece only if it is not
// empty. So "a," gives one piece and ",," gives two empty ones.
TEST(SplitText, PiecesBetweenSeparators) {
  struct Case {
    const char* name;
    Text text;
    Text separator;
    // Splitting stops at this many pieces and the rest is discarded, not joined to the last piece:
    // "a,b,c" with 2 gives "a" and "b". 0 or less gives no pieces at all.
    std::optional<int> max_count;
    std::vector<Text> expected;
  };
  const auto all = std::nullopt;
  // In the row with 81 followed by a comma, that comma is a trail byte, so only the second comma
  // separates. An empty separator leaves the text in one piece.
  const std::vector<Case> cases = {
      {"empty piece between two separators", "a,,b", ",", all, {"a", "", "b"}},
      {"leading separator", ",a", ",", all, {"", "a"}},
      {"trailing empty piece dropped", "a,", ",", all, {"a"}},
      {"separator only", ",", ",", all, {""}},
      {"two separators", ",,", ",", all, {"", ""}},
      {"empty text", "", ",", all, {}},
      {"max count 2", "a,b,c", ",", 2, {"a", "b"}},
      {"max count 0", "a,b,c", ",", 0, {}},
      {"max count negative", "a,b,c", ",", INT_MIN, {}},
      {"max count huge", "a,b,c", ",", INT_MAX, {"a", "b", "c"}},
      {"empty separator", "a,b", "", all, {"a,b"}},
      {"no separator in the text", "abc", ",", all, {"abc"}},
      {"multi-byte separator", "a\r\nb\r\n", "\r\n", all, {"a", "b"}},
      {"letter case counts", "aXbxc", "x", all, {"aXb", "c"}},
      {"separator byte as a trail byte",
       "\x81,"
       "a,b",
       ",",
       all,
       {"\x81,"
        "a",
        "b"}},
      {"chinese separator", "甲、乙、丙"_gbk, "、"_gbk, all, {"甲"_gbk, "乙"_gbk, "丙"_gbk}},
      {"dangling lead byte stays in the last piece", "a,\xD6", ",", all, {"a", "\xD6"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_text(c.text, c.separator, c.max_count), c.expected) << c.name;
  }
  EXPECT_EQ(split_text("a,b"), (TextArray{"a", "b"})) << "default separator";
}

TEST(Texts, BlankEqualConcat) {
  EXPECT_EQ(blank_text(3), "   ");
  EXPECT_EQ(blank_text(0), "");
  // Negative lengths count as 0, down to the smallest int.
  EXPECT_EQ(blank_text(INT_MIN), "");
  EXPECT_TRUE(texts_equal("", ""));
  EXPECT_TRUE(texts_equal("中"_gbk, "中"_gbk));
  EXPECT_FALSE(texts_equal("a", "A"));
  EXPECT_FALSE(texts_equal("a", "a "));
  // Takes a varying number of texts, and empty ones add nothing.
  EXPECT_EQ(concat_text("a", "", "中"_gbk, "b"), "a中b"_gbk);
  EXPECT_EQ(concat_text("", ""), "");
}

// At most 13 significant digits are kept and trailing zeros are dropped. Longer numbers therefore
// lose digits when they become text.
TEST(NumberToText, FormatsLikePercentPoint13G) {
  struct Case {
    double number;
    const char* expected;
  };
  // 9999999999999 has 13 digits and stays plain, while 1e13 has 14 and switches to an exponent.
  // 0.1 + 0.2 is slightly more than 0.3 in binary, and rounding to 13 digits hides that. Below
  // 0.0001 the exponent form is used as well, with at least two exponent digits.
  const std::vector<Case> cases = {
      {5, "5"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {0, "0"},
      {9999999999999.0, "9999999999999"},
      {1e13, "1e+13"},
      {123456789012345.0, "1.234567890123e+14"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.3333333333333"},
      {1e-5, "1e-05"},
      {4000, "4000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_to_text(c.number), c.expected) << c.number;
  }
}

TEST(TextArrays, OneBasedAccessAndCopies) {
  TextArray array;
  EXPECT_EQ(array_size(array), 0);
  Text text = "a";
  array_append(array, text);
  // The array holds its own copy, so changing the variable afterwards must not reach element 1.
  text = "changed";
  array_append(array, "中"_gbk);
  EXPECT_EQ(array_size(array), 2);
  EXPECT_EQ(array_element(array, 1), "a");
  EXPECT_EQ(array_element(array, 2), "中"_gbk);
  // Unlike the text functions, element access does not clamp: 0, size + 1 and negative indexes
  // throw. The cast to void marks the unused result as dropped on purpose.
  EXPECT_THROW(static_cast<void>(array_element(array, 0)), std::out_of_range);
  EXPECT_THROW(static_cast<void>(array_element(array, 3)), std::out_of_range);
  EXPECT_THROW(static_cast<void>(array_element(array, INT_MIN)), std::out_of_range);
}

TEST(ByteArrays, ConversionsAndSlicing) {
  using testing::bytes_from_hex;
  // Conversion to text ends at the first zero byte, so the 42 behind it is lost.
  EXPECT_EQ(bytes_to_text(bytes_from_hex("41 00 42")), "A");
  EXPECT_EQ(bytes_to_text({}), "");
  EXPECT_EQ(bytes_to_text(bytes_from_hex("D6 D0")), "中"_gbk);
  EXPECT_EQ(hex(text_to_bytes("中a"_gbk)), "D6 D0 61");
  // The length counts zero bytes like others; they do not end a byte array.
  EXPECT_EQ(bytes_length(bytes_from_hex("00 00 01")), 3);

  const Bytes abc = text_to_bytes("abc");
  struct Case {
    const char* name;
    Bytes actual;
    const char* expected;
  };
  // A start below 1 counts as 1 here, so bytes_mid from 0 gives the first two bytes where text_mid
  // gives nothing. Lengths are clamped at both ends, and zero bytes inside the range are copied.
  const std::vector<Case> cases = {
      {"mid from 0 counts as 1", bytes_mid(abc, 0, 2), "61 62"},
      {"mid from INT_MIN", bytes_mid(abc, INT_MIN, 1), "61"},
      {"mid past the end", bytes_mid(abc, 2, INT_MAX), "62 63"},
      {"mid from beyond the length", bytes_mid(abc, 4, 1), ""},
      {"mid n<0", bytes_mid(abc, 1, -1), ""},
      {"left", bytes_left(abc, 2), "61 62"},
      {"left n<0", bytes_left(abc, -1), ""},
      {"left beyond", bytes_left(abc, INT_MAX), "61 62 63"},
      {"right", bytes_right(abc, 1), "63"},
      {"right beyond", bytes_right(abc, 9), "61 62 63"},
      {"right n<0", bytes_right(abc, INT_MIN), ""},
      {"zeros inside are kept", bytes_mid(bytes_from_hex("00 41 00"), 1, 3), "00 41 00"},
      {"blank", blank_bytes(3), "00 00 00"},
      {"blank n<=0", blank_bytes(-2), ""},
      {"concat", concat_bytes(abc, Bytes{}, bytes_from_hex("00")), "61 62 63 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(c.actual), c.expected) << c.name;
  }
  EXPECT_TRUE(bytes_equal({}, {}));
  EXPECT_TRUE(bytes_equal(bytes_from_hex("00 01"), bytes_from_hex("00 01")));
  // Arrays of zeros only differ in length here, which a comparison that stops at a zero byte would
  // miss.
  EXPECT_FALSE(bytes_equal(bytes_from_hex("00"), bytes_from_hex("00 00")));
}

// Start and count work as in replace_text, but there is no character grid: in 81 61 61 both 61
// bytes are replaced, where a text would keep the first as a trail byte.
TEST(ByteArrays, ReplaceScansByteByByte) {
  using testing::bytes_from_hex;
  struct Case {
    const char* name;
    const char* bytes;
    const char* sought;
    const char* replacement;
    int start;
    std::optional<int> count;
    const char* expected;
  };
  const auto all = std::nullopt;
  // After a match the scan goes on behind it, so 61 61 61 with 61 61 sought has one match and the
  // last byte remains.
  const std::vector<Case> cases = {
      {"no character grid: trail bytes match too", "81 61 61", "61", "58", 1, all, "81 58 58"},
      {"zero bytes are ordinary bytes", "00 01 00 01", "00 01", "FF", 1, all, "FF FF"},
      {"count", "61 61 61", "61", "", 1, 2, "61"},
      {"count 0", "61 61", "61", "", 1, 0, "61 61"},
      {"start", "61 61 61", "61", "62", 3, all, "61 61 62"},
      {"start below 1", "61 61", "61", "62", INT_MIN, all, "62 62"},
      {"start beyond", "61 61", "61", "62", 3, all, "61 61"},
      {"empty sought", "61", "", "62", 1, all, "61"},
      {"empty array", "", "61", "62", 1, all, ""},
      {"no overlap", "61 61 61", "61 61", "62", 1, all, "62 61"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(replace_bytes(bytes_from_hex(c.bytes), bytes_from_hex(c.sought),
                                bytes_from_hex(c.replacement), c.start, c.count)),
              c.expected)
        << c.name;
  }
}

TEST(Numbers, BitsShiftsAndDivisions) {
  // Keeps the low eight bits: -42 + 256 = 214, which is D6, and 321 - 256 = 65.
  EXPECT_EQ(to_byte(-42), 0xD6);
  EXPECT_EQ(to_byte(321), 65);
  // Further arguments are folded in one after another: 12 and 10 share bit 8, which the third
  // value keeps.
  EXPECT_EQ(bit_and(12, 10, 8), 8);
  EXPECT_EQ(bit_or(1, 2, 4, 8), 15);
  EXPECT_EQ(bit_and(-1, 0x7F), 0x7F);

  // The sign bit is copied in from the left, so -1 stays -1 however far it is shifted.
  EXPECT_EQ(shift_right(-8, 1), -4);
  EXPECT_EQ(shift_right(-1, 31), -1);
  EXPECT_EQ(shift_right(INT_MIN, 32), INT_MIN);  // 32 mod 32 = 0
  // The shift count is taken modulo 32: 33 acts as 1. In C++ itself a shift by 32 or more, or by a
  // negative count, is undefined for a 32-bit int.
  EXPECT_EQ(shift_left(1, 33), 2);
  EXPECT_EQ(shift_left(1, 31), INT_MIN);
  EXPECT_EQ(shift_left(1, -1), INT_MIN);  // -1 mod 32 = 31
  EXPECT_EQ(shift_left(-1, 4), -16);

  // The result takes the sign of the dividend, as with std::fmod, and fractions are allowed: 5.5 =
  // 2 * 2 + 1.5.
  EXPECT_DOUBLE_EQ(remainder(7, 3), 1);
  EXPECT_DOUBLE_EQ(remainder(-7, 3), -1);
  EXPECT_DOUBLE_EQ(remainder(7, -3), 1);
  EXPECT_DOUBLE_EQ(remainder(5.5, 2), 1.5);
  EXPECT_EQ(int_divide(7, 2), 3);
  // -3.5 is cut towards zero and becomes -3; rounding down would give -4.
  EXPECT_EQ(int_divide(-7, 2), -3);
  EXPECT_EQ(int_divide(4000, 1000), 4);
  EXPECT_EQ(to_integer(2.9), 2);
  EXPECT_EQ(to_integer(-2.9), -2);
  // Values outside the int range stop at the nearest limit, since a plain cast of such a double is
  // undefined.
  EXPECT_EQ(to_integer(1e20), INT_MAX);
  EXPECT_EQ(to_integer(-1e20), INT_MIN);
  // NaN fails both range comparisons, so clamping alone would not catch it before the cast.
  EXPECT_EQ(to_integer(std::nan("")), 0);
}

}  // namespace
}  // namespace sms
