// The fast paths of the text layer against the step-by-step reference on
// random texts that mix what pages hold: ASCII and markers, double-byte
// characters (trail bytes that look like letters included), a lead byte at
// the very end, percent escapes well and badly formed, and valid and invalid
// UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hex.h"
#include "text/codepage.h"
#include "text/extract.h"
#include "text/primitives.h"
#include "text/reference.h"

namespace sms {
namespace {

using testing::hex;

// "" when the texts are equal, else where they first differ and the bytes
// from there on, so a mismatch in a long page stays readable.
std::string difference(const Text& actual, const Text& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) {
    return "";
  }
  const auto at = static_cast<std::size_t>(a - actual.begin());
  return "first difference at byte " + std::to_string(at) + ": " +
         hex(std::string_view(actual).substr(at, 8)) + " instead of " +
         hex(std::string_view(expected).substr(at, 8));
}

Text utf8_of(char32_t code_point) {
  Text bytes;
  const auto continuation = [&bytes, code_point](int shift) {
    bytes += static_cast<char>(0x80 | ((code_point >> shift) & 0x3F));
  };
  if (code_point < 0x80) {
    bytes += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes += static_cast<char>(0xC0 | (code_point >> 6));
    continuation(0);
  } else if (code_point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code_point >> 12));
    continuation(6);
    continuation(0);
  } else {
    bytes += static_cast<char>(0xF0 | (code_point >> 18));
    continuation(12);
    continuation(6);
    continuation(0);
  }
  return bytes;
}

class MixedTexts {
 public:
  explicit MixedTexts(unsigned seed) : random_(seed) {}

  // A text of up to max_parts parts; with allow_zero a raw zero byte may
  // appear (a Text never holds one, but a std::string handed in might).
  Text next(int max_parts, bool allow_zero = false) {
    Text text;
    const int parts = between(0, max_parts);
    for (int i = 0; i < parts; ++i) {
      append_part(text, allow_zero);
    }
    if (between(0, 3) == 0) {
      text += static_cast<char>(between(0x81, 0xFE));  // a lead byte at the very end
    }
    return text;
  }

  // Something to look for: a piece of the text (which may begin inside a
  // character), a marker, or the empty text.
  Text sought_in(const Text& text) {
    if (!text.empty() && between(0, 2) > 0) {
      const auto at = static_cast<std::size_t>(between(0, static_cast<int>(text.size()) - 1));
      Text piece = text.substr(at, static_cast<std::size_t>(between(1, 5)));
      if (between(0, 3) == 0) {
        std::transform(piece.begin(), piece.end(), piece.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
      }
      return piece;
    }
    return pick(kMarkers);
  }

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool coin() { return between(0, 1) == 1; }

 private:
  static constexpr std::array<const char*, 9> kMarkers = {"+86 ", "</h3>", "<H3>",     "+8", "[",
                                                          "]",    "a",     "\xB0\xA1", ""};
  static constexpr std::array<const char*, 12> kInvalidUtf8 = {
      "\x80", "\xBF", "\xC0\x80", "\xC1\xBF",     "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xF5", "\xFF", "\xE4\xB8", "\xF0\x9F\x98", "\xE0\x80\xAF", "\xC2"};
  static constexpr std::array<const char*, 8> kUtf8 = {"中", "：",           "€",  "é",
                                                       "😀",  "\xEF\xA3\xB5", "・", "\xC2\x80"};
  static constexpr const char* kAscii = "abcXYZ0189 <>/+\"#h3=";
  static constexpr const char* kEscapeDigits = "0123456789abcdefABCDEFzg% \x81";

  template <std::size_t N>
  Text pick(const std::array<const char*, N>& choices) {
    return choices[static_cast<std::size_t>(between(0, static_cast<int>(N) - 1))];
  }

  void append_part(Text& text, bool allow_zero) {
    switch (between(0, 9)) {
      case 0:
      case 1:
        for (int n = between(1, 12); n > 0; --n) {
          text += kAscii[between(0, 20)];
        }
        break;
      case 2: {  // a double-byte character, its trail byte often a letter
        text += static_cast<char>(between(0x81, 0xFE));
        const int kind = between(0, 2);
        text += static_cast<char>(kind == 0   ? between(0x41, 0x5A)
                                  : kind == 1 ? between(0x61, 0x7A)
                                              : between(0x80, 0xFE));
        break;
      }
      case 3:
        text += pick(kUtf8);
        break;
      case 4: {  // any code point of the BMP outside the surrogates
        const auto code_point = static_cast<char32_t>(between(0x80, 0xFFFF));
        if (code_point < 0xD800 || code_point > 0xDFFF) {
          text += utf8_of(code_point);
        }
        break;
      }
      case 5:
        text += pick(kInvalidUtf8);
        break;
      case 6: {  // escapes of a character's UTF-8 bytes, some cut short
        const Text bytes = pick(kUtf8);
        const std::size_t kept = coin() ? bytes.size() : bytes.size() - 1;
        for (std::size_t i = 0; i < kept; ++i) {
          static constexpr const char* kHex = "0123456789ABCDEF";
          const auto byte = static_cast<unsigned char>(bytes[i]);
          text += '%';
          text += kHex[byte >> 4];
          text += coin() ? kHex[byte & 15] : static_cast<char>(std::tolower(kHex[byte & 15]));
        }
        break;
      }
      case 7:  // a malformed or odd escape
        text += '%';
        for (int n = between(0, 2); n > 0; --n) {
          text += kEscapeDigits[between(0, 24)];
        }
        if (coin()) {
          text += "%00";
        }
        break;
      case 8:
        text += pick(kMarkers);
        break;
      default:
        if (allow_zero && between(0, 5) == 0) {
          text += '\0';
        } else {
          text += "%2B86%20";
        }
        break;
    }
  }

  std::mt19937 random_;
};

TEST(FastPaths, DecodingMatchesTheByteByByteDecoder) {
  MixedTexts texts(20240611);
  for (int round = 0; round < 4000; ++round) {
    const Text text = texts.next(24, true);
    ASSERT_EQ(hex(url_decode(text)), hex(reference::url_decode(text))) << hex(text);
    ASSERT_EQ(hex(url_decode(text, true)), hex(reference::url_decode(text, true))) << hex(text);
    ASSERT_EQ(hex(utf8_to_ansi(text)), hex(reference::utf8_to_ansi(text))) << hex(text);
  }
}

TEST(FastPaths, LongPagesDecodeLikeTheByteByByteDecoder) {
  // Long enough that escapes and UTF-8 sequences fall across every internal
  // piece boundary, wherever it lies.
  MixedTexts texts(7);
  for (int round = 0; round < 6; ++round) {
    Text page;
    while (page.size() < 200'000) {
      page += texts.next(40);
    }
    ASSERT_EQ(difference(url_decode(page, true), reference::url_decode(page, true)), "") << round;
    ASSERT_EQ(difference(url_decode(page), reference::url_decode(page)), "") << round;
    ASSERT_EQ(difference(utf8_to_ansi(page), reference::utf8_to_ansi(page)), "") << round;
  }
}

TEST(FastPaths, SequencesCutAtAnyPowerOfTwo) {
  // A character written half raw, half escaped, and an escape cut in two by
  // the end of the text, placed right at and around each power of two.
  const Text tail =
      "\xE4%B8%AD\xE4\xB8%ad%E2%82\xAC"
      "abc%E4%B8";
  for (std::size_t power = 1 << 10; power <= 1 << 17; power <<= 1) {
    for (std::size_t length = power - 12; length <= power + 4; ++length) {
      const Text text = Text(length, 'x') + tail;
      ASSERT_EQ(difference(url_decode(text, true), reference::url_decode(text, true)), "")
          << length;
      const Text utf8 = Text(length, 'x') + "\xE4\xB8\xAD\xF0\x9F\x98\x80\xE2\x82";
      ASSERT_EQ(difference(utf8_to_ansi(utf8), reference::utf8_to_ansi(utf8)), "") << length;
    }
  }
}

TEST(FastPaths, EveryCodePointConvertsLikeTheReference) {
  Text utf8;
  for (char32_t code_point = 1; code_point <= 0x10FFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) {
      continue;
    }
    // Every code point of the BMP, and a spread of the supplementary ones.
    if (code_point > 0xFFFF && code_point % 97 != 0) {
      continue;
    }
    utf8 += utf8_of(code_point);
  }
  ASSERT_GT(utf8.size(), 190'000u);
  EXPECT_EQ(difference(utf8_to_ansi(utf8), reference::utf8_to_ansi(utf8)), "");
}

// Each code point of the plane on its own, as it stands, escaped, and between
// ASCII letters: the converter's table gives exactly ICU's bytes for it.
TEST(FastPaths, EachCodePointOfThePlaneAloneConvertsAsIcuDoes) {
  static constexpr const char* kHex = "0123456789ABCDEF";
  for (char32_t code_point = 1; code_point <= 0xFFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) {
      continue;
    }
    const Text bytes = utf8_of(code_point);
    Text escaped;
    for (const char byte : bytes) {
      escaped += '%';
      escaped += kHex[static_cast<unsigned char>(byte) >> 4];
      escaped += kHex[static_cast<unsigned char>(byte) & 15];
    }
    const Text expected = reference::utf8_to_ansi(bytes);
    ASSERT_EQ(hex(utf8_to_ansi(bytes)), hex(expected))
        << "U+" << std::hex << static_cast<unsigned>(code_point);
    ASSERT_EQ(hex(url_decode(escaped, true)), hex(expected))
        << "U+" << std::hex << static_cast<unsigned>(code_point);
    ASSERT_EQ(hex(utf8_to_ansi("a" + bytes + "b")), hex("a" + expected + "b"))
        << "U+" << std::hex << static_cast<unsigned>(code_point);
  }
}

// Text without ASCII in it goes to ICU in spans of a bounded length, cut
// where a character may start; long runs of it, valid or not, raw or
// escaped, convert as they do in one piece.
TEST(FastPaths, LongRunsWithoutAsciiConvertLikeTheReference) {
  std::mt19937 random(936);
  const auto between = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 8; ++round) {
    Text text;
    while (text.size() < 70'000) {
      switch (between(0, 3)) {
        case 0:
          text += static_cast<char>(between(0x80, 0xFF));
          break;
        case 1:
          text += utf8_of(static_cast<char32_t>(between(0x4E00, 0x9FFF)));
          break;
        case 2:
          text += utf8_of(static_cast<char32_t>(between(0x10000, 0x10FFFF)));
          break;
        default:
          text += "%E4%B8%AD%F0%9F";
          break;
      }
    }
    ASSERT_EQ(difference(utf8_to_ansi(text), reference::utf8_to_ansi(text)), "") << round;
    ASSERT_EQ(difference(url_decode(text, true), reference::url_decode(text, true)), "") << round;
  }
}

TEST(FastPaths, SearchesMatchTheCharacterByCharacterScan) {
  MixedTexts texts(99);
  for (int round = 0; round < 6000; ++round) {
    const Text text = texts.next(16);
    const Text sought = texts.sought_in(text);
    const int length = static_cast<int>(text.size());
    const int start = texts.between(-2, length + 2);
    const bool ignore_case = texts.coin();
    const std::optional<int> count =
        texts.coin() ? std::optional<int>(texts.between(-1, 3)) : std::nullopt;
    const auto where = [&] {
      return "text " + hex(text) + ", sought " + hex(sought) + ", start " + std::to_string(start) +
             (ignore_case ? ", ignoring case" : "");
    };
    ASSERT_EQ(find_text(text, sought, start, ignore_case),
              reference::find_text(text, sought, start, ignore_case))
        << where();
    ASSERT_EQ(find_text_reverse(text, sought, start, ignore_case),
              reference::find_text_reverse(text, sought, start, ignore_case))
        << where();
    ASSERT_EQ(hex(replace_text(text, sought, "<R>", start, count, !ignore_case)),
              hex(reference::replace_text(text, sought, "<R>", start, count, !ignore_case)))
        << where();
    ASSERT_EQ(split_text(text, sought, count), reference::split_text(text, sought, count))
        << where();
  }
}

TEST(FastPaths, ExtractionMatchesTheStepByStepExtraction) {
  MixedTexts texts(4242);
  for (int round = 0; round < 6000; ++round) {
    const Text text = texts.next(20);
    Text left = texts.sought_in(text);
    const Text right = texts.sought_in(text);
    if (left.empty() && texts.coin()) {
      left = "+86 ";
    }
    const bool ignore_case = texts.coin();
    const int max_length = texts.coin() ? 0 : texts.between(-1, 12);
    const Text prefix = texts.coin() ? "" : "<";
    const Text suffix = texts.coin() ? "" : ">";
    const bool keep_left = texts.coin();
    const bool keep_right = texts.coin();
    const int start = texts.coin() ? 0 : texts.between(-2, static_cast<int>(text.size()) + 2);

    TextArray fast = {"left over"};
    TextArray step_by_step;
    const int fast_count = extract_all_between(text, left, right, fast, ignore_case, max_length,
                                               prefix, suffix, keep_left, keep_right, start);
    const int reference_count =
        reference::extract_all_between(text, left, right, step_by_step, ignore_case, max_length,
                                       prefix, suffix, keep_left, keep_right, start);
    ASSERT_EQ(fast, step_by_step) << "text " << hex(text) << ", markers " << hex(left) << " / "
                                  << hex(right) << ", start " << start;
    ASSERT_EQ(fast_count, reference_count);
  }
}

}  // namespace
}  // namespace sms
