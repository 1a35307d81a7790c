// The lenient Base64 decoder and the RFC 4648 encoder.

#include "text/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hex.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {
namespace {

using namespace sms::literals;
using testing::hex;

// A character outside the alphabet stops its group. When that is the last group, bytes are cut
// from the end: slot 4 cuts one, slot 3 two, slot 1 four, so TWFu= gives 3 + 3 - 4 = 2 bytes.
TEST(Base64Decode, SlotsStopSlotAndTheFinalCut) {
  struct Case {
    const char* name;
    Text text;
    bool trim;
    const char* expected_hex;
  };
  // In a group that is not the last, the stopping character enters with its byte value and later
  // slots keep what they held. In TQ==TWFu the = is 61: 61 >> 2 gives 0F and (61 & 3) << 6 gives
  // 40.
  const std::vector<Case> cases = {
      {"empty", "", false, ""},
      {"spaces and CR LF only", " \r\n \xA1\xA1\r\n", false, ""},
      {"one group", "TWFu", false, "4D 61 6E"},
      {"spaces and CR LF dropped first", "T W F u\r\n", false, "4D 61 6E"},
      {"full-width space dropped",
       "TW\xA1\xA1"
       "Fu",
       false, "4D 61 6E"},
      {"two pads", "TQ==", false, "4D"},
      {"one pad", "TWE=", false, "4D 61"},
      {"missing tail counts as A", "TQ", false, "4D 00 00"},
      {"missing tail trimmed", "TQ", true, "4D"},
      {"one pad after two characters", "TQ=", false, "4D"},
      {"stop at slot 1 cuts four bytes", "TWFu=", false, "4D 61"},
      {"stop inside a group that is not the last", "TQ==TWFu", false, "4D 0F 40 4D 61 6E"},
      {"later slots keep the previous group's values", "TWFuTQ=xTWFu", false,
       "4D 61 6E 4D 0F 6E 4D 61 6E"},
      {"a lone LF stays and stops its group", "TWFu\n", false, "4D 61"},
      {"a lone CR stays too", "TW\rFu", false, "4D 63 40 B8 00 00"},
      {"a tab stops its group", "TWFu\t", false, "4D 61"},
      {"a double-byte character stops its group", "TWFu中"_gbk, false, "4D 61"},
      {"zero bytes inside stay", "AEEA", true, "00 41"},
      {"only zero bytes, trimmed", "AAAA", true, ""},
      {"only zero bytes, untrimmed", "AAAA", false, "00 00 00"},
      {"a lone pad", "=", false, ""},
      {"nothing but garbage", "!!!!!!", false, "84 00"},
      {"caption text", "5Lit5paH", false, "E4 B8 AD E6 96 87"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(base64_decode(c.text, c.trim)), c.expected_hex) << c.name;
  }
}

// Zero bytes before the last non-zero byte stay, as 00 41 shows; input of nothing but zeros
// becomes empty.
TEST(Base64Decode, StripTrailingZeroBytes) {
  using testing::bytes_from_hex;
  EXPECT_EQ(hex(strip_trailing_zero_bytes(bytes_from_hex("00 41 00 00"))), "00 41");
  EXPECT_EQ(hex(strip_trailing_zero_bytes(bytes_from_hex("00 00"))), "");
  EXPECT_EQ(hex(strip_trailing_zero_bytes({})), "");
  EXPECT_EQ(hex(strip_trailing_zero_bytes(bytes_from_hex("41"))), "41");
}

// The lengths 0 to 6 cover a last group of one, two and three bytes.
TEST(Base64Encode, Rfc4648) {
  struct Case {
    Text bytes;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"user:p\xE4ss", "dXNlcjpw5HNz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64_encode(text_to_bytes(c.bytes)), c.expected) << c.bytes;
  }
  // Built from hex, since a string literal would end at the 00. FF FE 00 splits into the values
  // 63, 63, 56 and 0.
  EXPECT_EQ(base64_encode(testing::bytes_from_hex("FF FE 00")), "//4A");
  EXPECT_EQ(base64_encode(testing::bytes_from_hex("00")), "AA==");
}

TEST(Base64, DecodingWhatWasEncodedGivesTheBytesBack) {
  // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 random(936);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t length = 0; length <= 64; ++length) {
    Bytes bytes(length);
    for (auto& b : bytes) {
      b = static_cast<std::uint8_t>(byte(random));
    }
    const Text encoded = base64_encode(bytes);
    // Three bytes become four characters, rounded up: 4 bytes give 6 / 3 * 4 = 8.
    EXPECT_EQ(encoded.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(hex(base64_decode(encoded)), hex(bytes)) << encoded;
  }
}

}  // namespace
}  // namespace sms
