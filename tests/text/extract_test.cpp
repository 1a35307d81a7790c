// Cutting pieces out from between markers, and the text after the last marker.

#include "text/extract.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hex.h"
#include "text/codepage.h"

namespace sms {
namespace {

using namespace sms::literals;

// Each row pairs the first left marker found from the start with the nearest right marker behind
// it. The result is the bytes in between, and a search that fails on either side gives the empty
// text.
TEST(ExtractBetween, FirstPieceBetweenMarkers) {
  struct Case {
    const char* name;
    Text text;
    Text left;
    Text right;
    // Compared with the bounds of the text before use: INT_MIN acts as the beginning, while 9 on
    // the 8-byte "a[b]c[d]" finds nothing.
    int start;
    bool ignore_case;
    Text expected;
  };
  // In "x|a|b|y" the search for the right marker begins behind the left one, so one "|" cannot
  // serve as both and the piece is "a". In the last row 81 61 is one double-byte character, so the
  // marker "a" is the third byte and the piece is "1". Its literal is split because the letters
  // and digits after \x61 would otherwise be read as part of the hex escape.
  const std::vector<Case> cases = {
      {"first piece", "a[b]c[d]", "[", "]", 0, false, "b"},
      {"start skips the first piece", "a[b]c[d]", "[", "]", 3, false, "d"},
      {"start below 0 is the beginning", "a[b]c[d]", "[", "]", INT_MIN, false, "b"},
      {"start beyond the length", "a[b]c[d]", "[", "]", 9, false, ""},
      {"start INT_MAX", "a[b]c[d]", "[", "]", INT_MAX, false, ""},
      {"markers side by side", "a[]b", "[", "]", 0, false, ""},
      {"no right marker", "a[b", "[", "]", 0, false, ""},
      {"no left marker", "ab]", "[", "]", 0, false, ""},
      {"right marker only before the left", "]a[b", "[", "]", 0, false, ""},
      {"same marker both sides", "x|a|b|y", "|", "|", 0, false, "a"},
      {"piece holding the left marker", "[a[b]", "[", "]", 0, false, "a[b"},
      {"letter case counts", "<B>x</b>", "<b>", "</b>", 0, false, ""},
      {"ignore_case", "<B>x</b>", "<b>", "</B>", 0, true, "x"},
      {"empty right marker", "a[b]", "[", "", 0, false, ""},
      {"empty left marker: from the beginning", "ab]cd]", "", "]", 0, false, "ab"},
      {"empty left marker ignores the start", "ab]cd]", "", "]", 4, false, "ab"},
      {"both markers empty", "abc", "", "", 0, false, ""},
      {"empty text", "", "[", "]", 0, false, ""},
      {"chinese markers", "发送者：10086<br>内容"_gbk, "发送者："_gbk, "<br>", 0, false, "10086"},
      {"marker letter never matches a trail byte",
       "\x81\x61"
       "a1b",
       "a", "b", 0, false, "1"},
  };
  for (const Case& c : cases) {
    // Both sides go through hex, so a mismatch in double-byte text prints as byte values instead
    // of raw bytes.
    EXPECT_EQ(testing::hex(extract_between(c.text, c.left, c.right, c.start, c.ignore_case)),
              testing::hex(c.expected))
        << c.name;
  }
}

// Inside a marker the placeholder is read as one double quote, which lets a marker such as id=" be
// written without a quote. extract_all_between gives it no such meaning, as the next table shows.
TEST(ExtractBetween, QuotePlaceholderStandsForADoubleQuote) {
  const Text placeholder = "#引号"_gbk;
  // Pins the bytes of the placeholder in code page 936: 23 for "#", then two bytes for each of the
  // two characters. If the literal were converted otherwise, the checks below would fail for a
  // misleading reason.
  ASSERT_EQ(testing::hex(placeholder), "23 D2 FD BA C5");
  const Text page = R"(<span id="code">1234</span> <a id="x">)";
  EXPECT_EQ(extract_between(page, "id=" + placeholder, placeholder), "code");
  // The left marker becomes "> here, which first occurs at the end of the span tag, so the piece
  // runs from 1234 up to the next "<".
  EXPECT_EQ(extract_between(page, placeholder + ">", "<"), "1234");
  // The first id=" begins at byte 7 of the page, so a start of 10 is already past its beginning
  // and the search goes on to the link.
  EXPECT_EQ(extract_between(page, "id=" + placeholder, placeholder, 10), "x");
}

// The fields with defaults come last, so a row can end at the last value it changes. Rows are
// filled by position: one that sets only start must still spell out the six fields before it, and
// reordering the fields would change what existing rows mean.
struct ExtractAllCase {
  const char* name;
  Text text;
  Text left;
  Text right;
  std::vector<Text> expected;
  bool ignore_case = false;
  // 0 sets no limit. Otherwise an element must be strictly shorter: with 3, "ab" stays and "abc"
  // goes. Prefix and suffix count too, so "<a>" has length 3 and is dropped.
  int max_length = 0;
  Text prefix = {};
  Text suffix = {};
  // Kept markers go outside the prefix and suffix: "[b]" with "<" and ">" and both markers kept
  // becomes "[<b>]".
  bool keep_left = false;
  bool keep_right = false;
  int start = 0;
};

// After a piece the scan resumes behind its left marker, not behind its right one. That is why
// "[a[b]" gives both "a[b" and "b", and why the middle "|" of "x|a|b|y" closes "a" and opens "b".
// The third "|" has no right marker behind it, which ends the scan.
TEST(ExtractAllBetween, EveryPieceInTheOrderOfTheLeftMarkers) {
  const Text placeholder = "#引号"_gbk;
  // With an empty right marker a piece is empty but still needs at least one byte behind its left
  // marker: "[a[b" gives two pieces, "[a[" only one.
  const std::vector<ExtractAllCase> cases = {
      {"two pieces", "a[b]c[d]", "[", "]", {"b", "d"}},
      {"empty piece", "a[]b", "[", "]", {""}},
      {"stops at a left marker without right marker", "[b][c", "[", "]", {"b"}},
      {"same marker both sides", "x|a|b|y", "|", "|", {"a", "b"}},
      {"overlapping pieces", "[a[b]", "[", "]", {"a[b", "b"}},
      {"no left marker", "abc", "[", "]", {}},
      {"empty text", "", "[", "]", {}},
      {"placeholder is searched literally", R"(id="1")", "id=" + placeholder, placeholder, {}},
      {"literal placeholder in the text",
       "id=" + placeholder + "1" + placeholder,
       "id=" + placeholder,
       placeholder,
       {"1"}},
      {"start beyond the length", "[a][b]", "[", "]", {}, false, 0, "", "", false, false, 7},
      {"start skips the first piece", "[a][b]", "[", "]", {"b"}, false, 0, "", "", false, false, 2},
      {"start below 0", "[a][b]", "[", "]", {"a", "b"}, false, 0, "", "", false, false, INT_MIN},
      {"start INT_MAX", "[a][b]", "[", "]", {}, false, 0, "", "", false, false, INT_MAX},
      {"max_length keeps shorter elements", "[ab][abc]", "[", "]", {"ab"}, false, 3},
      {"max_length counts prefix and suffix", "[a][b]", "[", "]", {}, false, 3, "<", ">"},
      {"prefix, suffix and left marker", "[b]", "[", "]", {"[<b>"}, false, 0, "<", ">", true},
      {"both markers kept", "[b]", "[", "]", {"[<b>]"}, false, 0, "<", ">", true, true},
      {"right marker kept only", "[b]", "[", "]", {"b]"}, false, 0, "", "", false, true},
      {"ignore_case", "<TD>1</td><td>2</TD>", "<td>", "</td>", {"1", "2"}, true},
      {"letter case counts", "<TD>1</td><td>2</TD>", "<td>", "</td>", {}},
      {"empty right marker: an empty piece per left marker", "[a[b", "[", "", {"", ""}},
      {"empty right marker: none for a left marker at the end", "[a[", "[", "", {""}},
      {"chinese page",
       "<h3>+86 13800138000</h3><h3>+86 13900139000</h3>"_gbk,
       "<h3>+86 ",
       "</h3>",
       {"13800138000", "13900139000"}},
  };
  for (const ExtractAllCase& c : cases) {
    // The array starts out filled, so rows that expect no pieces also prove that old elements are
    // removed.
    TextArray result = {"left over"};
    const int count =
        extract_all_between(c.text, c.left, c.right, result, c.ignore_case, c.max_length, c.prefix,
                            c.suffix, c.keep_left, c.keep_right, c.start);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(count, array_size(result)) << c.name;
  }
}

TEST(ExtractAllBetween, EmptyLeftMarkerYieldsOnePieceAndStops) {
  // The empty text is "found" at position 1 by every search; without a guard
  // the scan would never move on.
  TextArray result;
  EXPECT_EQ(extract_all_between("ab]cd]", "", "]", result), 1);
  EXPECT_EQ(result, (TextArray{"ab"}));
  // For an empty left marker both functions agree on the piece from the beginning of the text;
  // "cd" is not reported.
  EXPECT_EQ(result.front(), extract_between("ab]cd]", "", "]"));

  EXPECT_EQ(extract_all_between("abc", "", "]", result), 0) << "no right marker";
  EXPECT_EQ(extract_all_between("", "", "]", result), 0) << "empty text";
  // An empty right marker matches at once in a text that is not empty, so there is one piece and
  // it is empty.
  EXPECT_EQ(extract_all_between("abc", "", "", result), 1) << "both markers empty";
  EXPECT_EQ(result, (TextArray{""}));
}

TEST(ExtractAllBetween, ManyPiecesOnABigPage) {
  Text page;
  const int kPieces = 20000;
  for (int i = 0; i < kPieces; ++i) {
    // The LL suffix makes the sum 64-bit; these numbers do not fit a 32-bit int. A line takes 27
    // bytes, so the page grows to 540,000.
    page += "<li>号码："_gbk + std::to_string(13800000000LL + i) + "</li>\n";
  }
  TextArray numbers;
  // Must be an ASSERT: front() and back() below are undefined on an empty array.
  ASSERT_EQ(extract_all_between(page, "号码："_gbk, "</li>", numbers), kPieces);
  EXPECT_EQ(numbers.front(), "13800000000");
  EXPECT_EQ(numbers.back(), std::to_string(13800000000LL + kPieces - 1));
}

TEST(ExtractAllBetweenBounded, KeepsThePiecesWithinTheBoundsAndSaysWhenItCut) {
  struct Case {
    const char* name;
    Text text;
    std::size_t max_pieces;
    std::size_t max_total_bytes;
    TextArray expected;
    bool cut;
  };
  const std::size_t unbounded = SIZE_MAX;
  const std::vector<Case> cases = {
      {"within both bounds", "[a][bb][c]", 3, 4, {"a", "bb", "c"}, false},
      {"piece count reached", "[a][bb][c]", 2, unbounded, {"a", "bb"}, true},
      {"total length reached", "[a][bb][c]", unbounded, 2, {"a"}, true},
      {"a first piece too long gives none", "[abc]", unbounded, 2, {}, true},
      {"overlapping pieces count whole", "[[[x]", unbounded, 5, {"[[x", "[x"}, true},
      {"empty pieces take no length", "[][][]", unbounded, 0, {"", "", ""}, false},
      {"no piece is not cut", "abc", 0, 0, {}, false},
  };
  for (const Case& c : cases) {
    const BoundedPieces bounded =
        extract_all_between_bounded(c.text, "[", "]", c.max_pieces, c.max_total_bytes);
    EXPECT_EQ(TextArray(bounded.pieces.begin(), bounded.pieces.end()), c.expected) << c.name;
    EXPECT_EQ(bounded.cut, c.cut) << c.name;
  }
}

// Without bounds it gives what extract_all_between gives.
TEST(ExtractAllBetweenBounded, UnboundedIsExtractAllBetween) {
  const Text page = "+86 1</h3><h3>+86 +86 2</h3>+86</h3>+86 3<"_gbk + "中+86文</h3>"_gbk;
  TextArray all;
  extract_all_between(page, "+86", "</h3>", all);
  const BoundedPieces bounded =
      extract_all_between_bounded(page, "+86", "</h3>", SIZE_MAX, SIZE_MAX);
  EXPECT_EQ(TextArray(bounded.pieces.begin(), bounded.pieces.end()), all);
  EXPECT_FALSE(bounded.cut);
}

TEST(TextAfterLast, EverythingBehindTheLastMarker) {
  struct Case {
    const char* name;
    Text text;
    Text marker;
    // A left-out start searches the whole text, whereas a given 0 leaves no room for a match, so
    // the two must stay distinct.
    std::optional<int> start;
    bool ignore_case;
    Text expected;
  };
  const auto left_out = std::nullopt;
  // The start bounds only where the marker may lie. With 4 on "a>b>c" the second ">" at position 4
  // is out, the one at 2 is found, and the result still runs to the end of the text: "b>c". In the
  // last row 81 and the ">" behind it form one character, so the earlier ">" counts.
  const std::vector<Case> cases = {
      {"last marker", "a>b>c", ">", left_out, false, "c"},
      {"marker at the end", "a>b>", ">", left_out, false, ""},
      {"no marker", "abc", ">", left_out, false, ""},
      {"start limits the occurrence, not the result", "a>b>c", ">", 4, false, "b>c"},
      {"start 1 leaves nothing", "a>b>c", ">", 1, false, ""},
      {"a given 0 is not a left-out start", "a>b>c", ">", 0, false, ""},
      {"start INT_MIN", "a>b>c", ">", INT_MIN, false, ""},
      {"start INT_MAX", "a>b>c", ">", INT_MAX, false, "c"},
      {"empty marker gives the whole text", "abc", "", left_out, false, "abc"},
      {"empty marker, empty text", "", "", left_out, false, ""},
      {"multi-byte marker", "x<br>y<br>z", "<br>", left_out, false, "z"},
      {"ignore_case", "x<BR>y<br>z", "<Br>", left_out, true, "z"},
      {"chinese", "广告：一广告：二"_gbk, "广告："_gbk, left_out, false, "二"_gbk},
      {"trail byte is no marker", "a>\x81>", ">", left_out, false, "\x81>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::hex(text_after_last(c.text, c.marker, c.start, c.ignore_case)),
              testing::hex(c.expected))
        << c.name;
  }
}

}  // namespace
}  // namespace sms
