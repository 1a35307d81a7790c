#include "text/unescape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "hex.h"
#include "text/codepage.h"
#include "text/reference.h"
#include "unescape_pieces.h"
#include "unescape_script_cases.h"

namespace sms {
namespace {

using namespace sms::literals;
using namespace std::string_literals;

TEST(EvaluateUnescapeScript, ReadsTheLiteralThenUnescapes) {
  for (const auto& row : test::unescape_script_cases()) {
    EXPECT_EQ(test::describe_units(evaluate_unescape_script(row.body)),
              test::describe_units(row.value))
        << row.name;
  }
}

struct UnescapeCase {
  const char* name;
  Text text;
  Text expected;
};

TEST(UnicodeUnescape, DecodesEscapesAndKeepsTheRest) {
  const std::vector<UnescapeCase> cases = {
      {"empty", "", ""},
      {"backslash_u_escapes", "\\u4e2d\\u6587", "中文"_gbk},
      {"percent_u_escapes", "%u4E2D%u6587", "中文"_gbk},
      {"percent_hex_pair", "100%41", "100A"},
      {"plain_text_unchanged", "接口1 验证码：123456，请勿泄露。{} %zz"_gbk,
       "接口1 验证码：123456，请勿泄露。{} %zz"_gbk},
      {"cr_lf_pairs_survive", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"apostrophes_survive", "it's 'x'", "it's 'x'"},
      {"escaped_apostrophe", "\\'", "'"},
      {"apostrophe_substitute_becomes_apostrophe", "it\xA1\xAFs", "it's"},
      {"placeholder_becomes_cr_lf", "x{$}y", "x\r\ny"},
      {"leading_lone_cr_removed", "\rab", "ab"},
      {"leading_cr_before_a_pair", "\r\r\nab", "\r\nab"},
      {"string_escapes_decoded", "a\\tb\\/\\\"\\\\", "a\tb/\"\\"},
      // Step 3 rewrites the "\u" of an escaped backslash too.
      {"escaped_backslash_before_u", "\\\\u0041", "A"},
      // "\u{" became "%u{", which unescape leaves alone.
      {"code_point_escape_left_alone", "\\u{41}", "%u{41}"},
      {"character_outside_code_page", "%u0e01", "?"},
      // Decoded characters meet the placeholders of the last step.
      {"decoded_right_quote_becomes_apostrophe", "%u2019", "'"},
      {"decoded_placeholder_becomes_cr_lf", "%7B%24%7D", "\r\n"},
      {"result_cut_at_nul", "a%00b", "a"},
      // No script result: the prepared bytes are read as UTF-16LE, the odd
      // last byte dropped.
      {"lone_lf_falls_back", "ab\ncd", "扡挊"_gbk},
      {"lone_cr_falls_back", "a\rb", "?"},
      {"trailing_backslash_falls_back", "abc\\", "扡屣"_gbk},
      {"malformed_hex_escape_falls_back", "\\x4", "硜"_gbk},
      {"empty_script_result_falls_back", "%00", "〥"_gbk},
      // An apostrophe hidden behind a lead byte escapes step 4 and would end
      // the literal; the rest never runs as code.
      {"apostrophe_after_lead_byte_falls_back", "a\x81';x='b", "腡???"_gbk},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(unicode_unescape(row.text), row.expected) << row.name;
  }
}

// Texts of the fragments that matter to the decoder, in random order: every
// kind of escape, whole and cut short, the placeholders and what they stand
// for, double-byte characters (trail bytes "\\", "'", "u" and "{"
// included), the euro sign's single byte 80, invalid bytes and a lead byte at
// the very end.
Text random_text(std::mt19937& random, std::size_t fragments) {
  static const std::vector<Text> kFragments = {
      "a",      "7",     "u",       "x",       "{",         "$",      "}",        "{$}",
      "\\",     "\\u",   "\\u4e2d", "\\U4E2D", "%u6587",    "%u65",   "%41",      "%",
      "%u",     "\\x41", "\\x4",    "\\0",     "\\101",     "\\8",    "\\r",      "\\n",
      "\\\\",   "\\'",   "'",       "\r\n",    "\r",        "\n",     "\xA1\xAF", "\xA1",
      "\x81\\", "\x81'", "\x81u",   "\x81{",   "\x80",      "\xFF",   "中文"_gbk, "%uD83D%uDE00",
      "%uD83D", "%00",   "\\u0000", "%u2019",  "%7B%24%7D", "\\\r\n", "\\\r"};
  Text text;
  std::uniform_int_distribution<std::size_t> pick(0, kFragments.size() - 1);
  for (std::size_t i = 0; i < fragments; ++i) {
    text += kFragments[pick(random)];
  }
  if (random() % 4 == 0) {
    text += '\x81';  // a lead byte without its trail byte
  }
  return text;
}

// Cut into pieces of any size, the text decodes to exactly what the
// whole-text steps give: the pieces' edges fall inside escapes, characters,
// placeholders and the UTF-16 units of the fallback.
TEST(UnicodeUnescape, PiecesOfAnySizeGiveWhatTheWholeTextGives) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    Text text = random_text(random, 1 + random() % 24);
    if (round % 3 == 0 && !text.empty()) {
      text.insert(0, 1, '\r');  // a leading lone CR, or one before a pair
    }
    const Text expected = reference::unicode_unescape(text);
    for (const std::size_t piece_size : {1, 2, 3, 5, 8}) {
      ASSERT_EQ(testing::hex(detail::unicode_unescape_in_pieces(text, piece_size)),
                testing::hex(expected))
          << "text " << testing::hex(text) << ", pieces of " << piece_size;
    }
  }
}

// A message answer far longer than one piece, the literal compiling and not.
TEST(UnicodeUnescape, LongPageDecodesAsAWhole) {
  Text page = "{\"data\":[";
  while (page.size() < 200000) {
    page += "{\"smsContent\":\"\\u9a8c\\u8bc1\\u7801 731508\\r\\nit's\"},\r\n";
  }
  for (const Text& text : {page, page + "\n"}) {
    const Text decoded = unicode_unescape(text);
    EXPECT_EQ(decoded, reference::unicode_unescape(text));
    EXPECT_FALSE(decoded.empty());
  }
  EXPECT_NE(unicode_unescape(page).find("验证码 731508\r\nit's"_gbk), Text::npos);
}

struct CharsetCase {
  const char* name;
  Bytes bytes;
  Text expected;
};

TEST(BytesToTextByCharset, ReadsUtf16LittleEndian) {
  const std::vector<CharsetCase> cases = {
      {"empty", {}, ""},
      {"ascii", {0x41, 0x00, 0x42, 0x00}, "AB"},
      {"chinese", {0x2D, 0x4E, 0x87, 0x65}, "中文"_gbk},
      {"odd_last_byte_dropped", {0x41, 0x00, 0x42}, "A"},
      {"cut_at_nul", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, "A"},
      {"lone_surrogates", {0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC}, "?A?"},
      {"outside_code_page", {0x01, 0x0E}, "?"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(bytes_to_text_by_charset(row.bytes), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace sms
