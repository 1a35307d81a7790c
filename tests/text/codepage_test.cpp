// Percent decoding and the conversions between code page 936 and Unicode.

#include "text/codepage.h"
#include "icu_converters.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hex.h"
#include "icu_converters.h"
#include "text/reference.h"

namespace sms {
namespace {

using namespace sms::literals;
using testing::hex;

// With convert_utf8 false the decoded bytes are compared as they are; true adds a conversion from
// UTF-8 to code page 936 after the escapes are resolved, which is why a character half raw, half
// escaped still converts.
TEST(UrlDecode, DecodesEveryPercentEscapeWithItsQuirks) {
  struct Case {
    const char* name;
    Text text;
    bool convert_utf8;
    const char* expected_hex;
  };
  // An escape is worth high * 16 + low, modulo 256, where a non-hex character counts -2 and a
  // missing one 0: %g1 is -32 + 1 = E1, a final %% is -32 + 0 = E0, and %4 before a zero byte is
  // 64 - 2 = 3E. A result of 0 adds nothing to the text. Texts with a zero byte inside need an
  // explicit length.
  const std::vector<Case> cases = {
      {"space", "a%20b", false, "61 20 62"},
      {"lower-case digits", "%2f", false, "2F"},
      {"upper-case digits", "%2F", false, "2F"},
      {"plus stays plus", "a+b", false, "61 2B 62"},
      {"final percent decodes to nothing", "100%", false, "31 30 30"},
      {"one final digit counts times 16", "ab%3", false, "61 62 30"},
      {"non-hex digits count -2", "%zz", false, "DE"},
      {"non-hex then hex", "%g1", false, "E1"},
      {"percent then percent", "%%", false, "E0"},
      {"%00 is dropped", "%00x", false, "78"},
      {"escapes side by side", "%41%42", false, "41 42"},
      {"empty", "", false, ""},
      {"double-byte characters pass unchanged", "\xD6\xD0%41", false, "D6 D0 41"},
      {"utf-8 to code page 936", "%E4%B8%AD", true, "D6 D0"},
      {"full-width colon", "%EF%BC%9A", true, "A3 BA"},
      {"euro sign is 80", "%E2%82%AC", true, "80"},
      {"a code page 936 page loses its characters", "\xD6\xD0", true, "3F 3F"},
      {"ascii is unchanged when converted", "abc+/=", true, "61 62 63 2B 2F 3D"},
      {"invalid utf-8 byte becomes ?", "%FFa", true, "3F 61"},
      {"character outside the code page becomes ?", "%F0%9F%98%80", true, "3F"},
      {"character half raw, half escaped", "\xE4%B8\xAD", true, "D6 D0"},
      {"a raw zero byte ends the converted text", Text("ab\0cd", 5), true, "61 62"},
      {"an escape uses up a zero byte after it", Text("%4\0x", 4), true, "3E 78"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(url_decode(c.text, c.convert_utf8)), c.expected_hex) << c.name;
  }
  EXPECT_EQ(url_decode("a%20b"), "a b") << "convert_utf8 defaults to false";
}

// The literal is split because \xD0a would read the a as a further hex digit. Both bytes of the
// character are used up as digits.
TEST(UrlDecode, HighByteAfterPercentKeepsTheTextFreeOfZeros) {
  // "%" followed by D6 D0: the digits count -2 each, (-2 * 16 - 2) & 0xFF = DE.
  EXPECT_EQ(hex(url_decode("%\xD6\xD0"
                           "a")),
            "DE 61");
}

// A character the table lacks becomes a single ?, and a truncated sequence gives one ? for its
// bytes together: E4 B8 is one 3F, not two.
TEST(Utf8ToAnsi, Windows936TableWithQuestionMarks) {
  struct Case {
    const char* name;
    Text utf8;
    const char* expected_hex;
  };
  const std::vector<Case> cases = {
      {"chinese", "中文", "D6 D0 CE C4"},
      {"full-width colon", "：", "A3 BA"},
      {"ideographic space", "　", "A1 A1"},
      {"euro sign", "€", "80"},
      {"e acute is in the table", "é", "A8 A6"},
      {"middle dot", "·", "A1 A4"},
      {"em dash", "—", "A1 AA"},
      {"katakana middle dot has no best fit", "・", "3F"},
      {"yen sign has no best fit", "¥", "3F"},
      {"emoji is one ?", "a😀b", "61 3F 62"},
      {"private use U+F8F5 is the byte FF", "\xEF\xA3\xB5", "FF"},
      {"invalid byte",
       "a\xFF"
       "b",
       "61 3F 62"},
      {"truncated sequence at the end", "a\xE4\xB8", "61 3F"},
      {"truncated sequence before ascii",
       "\xE4\xB8"
       "a",
       "3F 61"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(utf8_to_ansi(c.utf8)), c.expected_hex) << c.name;
  }
}

// Other tests use _gbk for their inputs and expected values, so the literal itself is checked here
// against bytes written out.
TEST(GbkLiteral, ConvertsSourceTextToCodePage936) {
  EXPECT_EQ(hex("中"_gbk), "D6 D0");
  EXPECT_EQ(hex("接口1"_gbk), "BD D3 BF DA 31");
  EXPECT_EQ(hex("#引号"_gbk), "23 D2 FD BA C5");
  EXPECT_EQ(hex("："_gbk), "A3 BA");
  EXPECT_EQ(""_gbk, "");
}

// Bytes without a character become U+FFFD: a lead at the end gives one, and a lead before a byte
// that cannot follow it gives one without swallowing that byte. FF maps to U+F8F5, the reverse of
// the private use case in Utf8ToAnsi.
TEST(Edges, AnsiToUtf16) {
  struct Case {
    const char* name;
    Text ansi;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {"chinese", "中文"_gbk, u"中文"},
      {"ascii", "abc", u"abc"},
      {"euro sign", "\x80", u"€"},
      {"FF", "\xFF", u"\uF8F5"},
      {"dangling lead byte", "a\xD6", u"a\uFFFD"},
      {"invalid trail byte keeps the ascii after it", "\x81 b", u"\uFFFD b"},
      {"empty", "", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ansi_to_utf16(c.ansi), c.expected) << c.name;
  }
}

TEST(Edges, Utf16ToAnsi) {
  EXPECT_EQ(hex(utf16_to_ansi(u"中文")), "D6 D0 CE C4");
  EXPECT_EQ(hex(utf16_to_ansi(u"€")), "80");
  EXPECT_EQ(hex(utf16_to_ansi(u"😀")), "3F");
  const char16_t lone_surrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(hex(utf16_to_ansi(lone_surrogate)), "61 3F 62");
  EXPECT_EQ(utf16_to_ansi(std::u16string_view(u"a\0b", 3)), "a") << "a text stops at zero";
  EXPECT_EQ(utf16_to_ansi(u""), "");
}

// A lead byte cut off from its trail comes out as U+FFFD, not as the ? of the other direction.
TEST(Edges, AnsiToUtf8) {
  EXPECT_EQ(ansi_to_utf8("中文"_gbk), "中文");
  EXPECT_EQ(ansi_to_utf8("\x80"), "€");
  EXPECT_EQ(ansi_to_utf8("a\xD6"), "a\uFFFD");
  EXPECT_EQ(ansi_to_utf8(""), "");
}

// The table read of double-byte pairs gives ICU's characters, and where it
// hands over to ICU (a byte that is not ASCII nor the lead of a mapped pair)
// the rest reads as it does whole: every pair of a high first byte, alone,
// between letters, before a character and cut after its lead.
TEST(Edges, AnsiToUtf8AndUtf16ReadEveryPairAsIcuDoes) {
  const Text character = "\xD6\xD0";  // 中
  for (int first = 0x80; first <= 0xFF; ++first) {
    for (int second = 0; second <= 0xFF; ++second) {
      const Text pair = {static_cast<char>(first), static_cast<char>(second)};
      for (const Text& ansi : {pair, "a" + pair + "b", pair + character, character + pair,
                               character + pair.substr(0, 1), pair + pair}) {
        ASSERT_EQ(hex(ansi_to_utf8(ansi)), hex(reference::ansi_to_utf8(ansi))) << hex(ansi);
        ASSERT_EQ(ansi_to_utf16(ansi), reference::ansi_to_utf16(ansi)) << hex(ansi);
      }
    }
  }
}

TEST(Edges, AnsiToUtf8AndUtf16ReadRandomBytesAsIcuDoes) {
  std::mt19937 random(20261217);
  // Mostly pairs of the table, with ASCII and stray high bytes among them.
  const std::vector<unsigned char> bytes = {0x41, 0x0A, 0x00, 0x7F, 0x80, 0x81, 0xA1, 0xB0,
                                            0xD6, 0xD0, 0xFE, 0xFF, 0x40, 0x7E, 0xA0, 0x3F};
  for (int round = 0; round < 20000; ++round) {
    Text ansi;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) {
      ansi +=
          static_cast<char>(random() % 3 == 0 ? random() % 256 : bytes[random() % bytes.size()]);
    }
    ASSERT_EQ(hex(ansi_to_utf8(ansi)), hex(reference::ansi_to_utf8(ansi))) << hex(ansi);
    ASSERT_EQ(ansi_to_utf16(ansi), reference::ansi_to_utf16(ansi)) << hex(ansi);
  }
}

TEST(Edges, EveryCharacterOfTheCodePageRoundTrips) {
  // Counts the pairs that convert, so that skipping unmapped pairs cannot hide a table that lost
  // characters: 126 leads times 191 trails are 24066 candidates, of which at least 21886 must
  // pass.
  int double_byte_characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const Text ansi = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string unicode = ansi_to_utf16(ansi);
      if (unicode.find(u'\uFFFD') != std::u16string::npos) {
        continue;  // not a character of the table
      }
      // One unit means the pair was read as one character of the basic plane.
      ASSERT_EQ(unicode.size(), 1u) << hex(ansi);
      ASSERT_EQ(hex(utf16_to_ansi(unicode)), hex(ansi));
      ASSERT_EQ(hex(utf8_to_ansi(ansi_to_utf8(ansi))), hex(ansi));
      ++double_byte_characters;
    }
  }
  // GBK proper holds 21886 characters, user-defined areas come on top.
  EXPECT_GE(double_byte_characters, 21886);
  // 0 is left out because a conversion to the code page stops at it.
  for (int byte = 0x01; byte <= 0x80; ++byte) {
    const Text ansi(1, static_cast<char>(byte));
    EXPECT_EQ(hex(utf16_to_ansi(ansi_to_utf16(ansi))), hex(ansi));
  }
}

// The result is a byte buffer of little-endian UTF-16 units with a zero unit at the end, even for
// empty text. U+1F600 becomes a pair: F600 >> 10 = 3D gives D83D, F600 & 3FF = 200 gives DE00,
// stored as 3D D8 00 DE.
TEST(WideBuffers, MultibyteToWideIncludesTheZeroUnit) {
  EXPECT_EQ(hex(multibyte_to_wide("中"_gbk, kCodePageGbk, true)), "2D 4E 00 00");
  EXPECT_EQ(hex(multibyte_to_wide("中", kCodePageGbk, false)), "2D 4E 00 00")
      << "without the switch the text is read as UTF-8";
  EXPECT_EQ(hex(multibyte_to_wide("\xFF", kCodePageUtf8, true)), "FD FF 00 00");
  EXPECT_EQ(hex(multibyte_to_wide("😀", kCodePageUtf8, true)), "3D D8 00 DE 00 00");
  EXPECT_EQ(hex(multibyte_to_wide("", kCodePageGbk, true)), "00 00");
}

// The input needs no zero unit at its end: the surrogate pair and the empty buffer have none. What
// follows a zero unit is dropped, and the third argument decides whether the code page passed is
// honoured.
TEST(WideBuffers, WideToMultibyteStopsAtTheFirstZeroUnit) {
  using testing::bytes_from_hex;
  EXPECT_EQ(hex(wide_to_multibyte(bytes_from_hex("2D 4E 00 00"), kCodePageGbk, true)), "D6 D0");
  EXPECT_EQ(hex(wide_to_multibyte(bytes_from_hex("2D 4E 00 00"), kCodePageUtf8, false)), "D6 D0")
      << "without the switch the ANSI code page, 936, is used";
  EXPECT_EQ(hex(wide_to_multibyte(bytes_from_hex("2D 4E 00 00"), kCodePageUtf8, true)), "E4 B8 AD");
  EXPECT_EQ(wide_to_multibyte(bytes_from_hex("41 00 00 00 42 00"), kCodePageGbk, true), "A");
  EXPECT_EQ(wide_to_multibyte(bytes_from_hex("41 00 42"), kCodePageGbk, true), "A")
      << "an odd last byte is no unit";
  EXPECT_EQ(hex(wide_to_multibyte(bytes_from_hex("3D D8 00 DE"), kCodePageGbk, true)), "3F");
  EXPECT_EQ(wide_to_multibyte({}, kCodePageGbk, true), "");
}

TEST(WideBuffers, Utf8ToAnsiIsTheTwoStepsInARow) {
  for (const Text utf8 : {"中文：abc€",
                          "a\xFF"
                          "b",
                          "😀"}) {
    // With the switch false the code page argument 0 does not matter and the text is read as
    // UTF-8.
    EXPECT_EQ(hex(wide_to_multibyte(multibyte_to_wide(utf8, 0, false), kCodePageGbk, true)),
              hex(utf8_to_ansi(utf8)))
        << utf8;
  }
}

// The program's own converters are required: without them every page would
// come out empty and nothing would say why.
TEST(IcuConverters, AMissingRequiredConverterIsAnErrorNamingIt) {
  EXPECT_NE(icu::open_required_converter("windows-936-2000"), nullptr);
  EXPECT_NE(icu::open_required_converter("UTF-8"), nullptr);
  // Caught by hand, as the text of the error is checked too; ADD_FAILURE covers a call that
  // returns.
  try {
    icu::open_required_converter("no-such-converter");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no-such-converter"), std::string::npos)
        << error.what();
  }
  // Any other code page simply has no converter.
  EXPECT_EQ(icu::open_converter("no-such-converter"), nullptr);
}

}  // namespace

}  // namespace sms
