// The folding the history searches with agrees with the one --from uses,
// for every character it folds without ICU and for texts that need ICU.

#include "search_folding.h"

#include <gtest/gtest.h>

#include "text/codepage.h"
#include "text/folding.h"

namespace sms::history_detail {
namespace {

std::string through_icu(const std::string& utf8) {
  const std::u16string folded = fold_case_and_width(utf8_to_ansi(utf8));
  return ansi_to_utf8(utf16_to_ansi(folded));
}

TEST(SearchFolding, EveryCharacterFoldedWithoutIcuFoldsAsIcuDoes) {
  std::vector<char32_t> points;
  for (char32_t point = 1; point < 0x80; ++point) {
    points.push_back(point);
  }
  for (char32_t point = 0x4E00; point <= 0x9FFF; ++point) {
    points.push_back(point);
  }
  for (char32_t point = 0xFF01; point <= 0xFF5E; ++point) {
    points.push_back(point);
  }
  for (char32_t point : {0x3000, 0x3001, 0x3002, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F, 0x3010,
                         0x3011, 0x201C, 0x201D}) {
    points.push_back(point);
  }
  for (const char32_t point : points) {
    std::u16string one(1, static_cast<char16_t>(point));
    const Text ansi = utf16_to_ansi(one);
    if (ansi == "?" && point != '?') {
      continue;  // not in the code page: no message holds it
    }
    const std::string utf8 = ansi_to_utf8(ansi);
    EXPECT_EQ(fold_for_search(utf8), through_icu(utf8)) << std::hex << static_cast<int>(point);
  }
}

TEST(SearchFolding, OtherTextsGoThroughIcu) {
  for (const std::string text : {"ＴＥＬＥＧＲＡＭ", "Telegram，您好", "５分钟", "ß", "Ⅻ", "　a"}) {
    EXPECT_EQ(fold_for_search(text), through_icu(text)) << text;
  }
  EXPECT_EQ(fold_for_search("ＴＥＬＥ"), "tele");
  EXPECT_EQ(character_count("云途a"), 3U);
}

}  // namespace
}  // namespace sms::history_detail
