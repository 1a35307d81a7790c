// TOML texts with characters outside ASCII: taken in strings and comments,
// refused with their line wherever toml++ would misread them.

#include "settings/toml_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace sms::test {
namespace {

TEST(TomlReading, TakesCharactersOutsideAsciiInStringsAndComments) {
  const std::string text =
      "\xEF\xBB\xBF# 站点 ¶\n"
      "a = \"电话号码:\" # 注释 §\n"
      "b = '链接广告'\n"
      "c = \"\"\"\n多行 \\u00e9 ¶\"\"\"\n"
      "d = '''§ ¶'''\n"
      "e = \"\"\"\\\n   x§\"\"\"\n"
      "\"键 §\" = { f = [\"¶\", '§'] }\n";
  const auto read = read_toml(text);
  ASSERT_TRUE(std::holds_alternative<toml::table>(read)) << std::get<TomlFailure>(read).description;
  const toml::table& table = std::get<toml::table>(read);
  EXPECT_EQ(table["a"].value_or(std::string()), "电话号码:");
  EXPECT_EQ(table["b"].value_or(std::string()), "链接广告");
  EXPECT_EQ(table["c"].value_or(std::string()), "多行 é ¶");
  EXPECT_EQ(table["d"].value_or(std::string()), "§ ¶");
  EXPECT_EQ(table["e"].value_or(std::string()), "x§");
  EXPECT_EQ(table["键 §"]["f"][1].value_or(std::string()), "§");
}

TEST(TomlReading, RefusesThemWhereTomlAllowsNoneAndWhereTomlppWouldMisreadThem) {
  const struct {
    std::string text;
    int line;
    std::string description;  // part of it
  } cases[]{
      // In a bare key (which toml++ classifies as it reads it).
      {"name = \"x\"\ncountrɗy = 1\n", 2, ""},
      {"§ = 1\n", 1, "saw a character outside ASCII"},
      // After a value, where toml++ looks for its end.
      {"a = 0\"§\"\n", 1, ""},
      {"a = 1§\n", 1, ""},
      // A """ string: after a line-ending backslash and the white space it
      // skips, and after a backslash.
      {"a = 1\ns = \"\"\"\\\n§\"\"\"\n", 3, "after a line-ending backslash, cannot be read"},
      {"s = \"\"\"x\\§\"\"\"\n", 1, ""},
      // A real "`" is not taken for one of them.
      {"a = 1\nb = `\n", 2, "could not determine value type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_toml(c.text);
    ASSERT_TRUE(std::holds_alternative<TomlFailure>(read));
    const TomlFailure& failure = std::get<TomlFailure>(read);
    EXPECT_EQ(failure.line, c.line) << failure.description;
    EXPECT_NE(failure.description.find(c.description), std::string::npos) << failure.description;
    EXPECT_EQ(failure.description.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace sms::test
