// ICU is loaded by the first conversion the built-in code page 936 tables
// cannot make, and by no other: a program whose texts are ASCII and Chinese
// never carries it. The test has a process of its own, so that nothing else
// has loaded ICU before it looks.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace sms::test {
namespace {

bool icu_loaded() {
  void* const library = ::dlopen(SMS_ICU_UC_SONAME, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) {
    return false;
  }
  ::dlclose(library);
  return true;
}

TEST(IcuLoading, WaitsForAConversionTheTablesCannotMake) {
  ASSERT_FALSE(icu_loaded());

  // A page of ASCII and Chinese, escaped and as it stands, into code page
  // 936 and back into UTF-8.
  const Text page = url_decode("%E6%8E%A5%E5%8F%A3 +86 13800138000 \xE6\x8E\xA5\xE5\x8F\xA3", true);
  EXPECT_EQ(page, "\xBD\xD3\xBF\xDA +86 13800138000 \xBD\xD3\xBF\xDA");
  EXPECT_EQ(ansi_to_utf8(page),
            "\xE6\x8E\xA5\xE5\x8F\xA3 +86 13800138000 \xE6\x8E\xA5\xE5\x8F\xA3");
  EXPECT_EQ(utf8_to_ansi("\xE7\x9F\xAD\xE4\xBF\xA1"), "\xB6\xCC\xD0\xC5");  // 短信
  EXPECT_FALSE(icu_loaded());

  // A character beyond the BMP is ICU's to convert; code page 936 has none.
  EXPECT_EQ(utf8_to_ansi("a\xF0\x9F\x98\x80z"), "a?z");
  EXPECT_TRUE(icu_loaded());
}

}  // namespace
}  // namespace sms::test
