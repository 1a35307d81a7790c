#pragma once

// Hand-picked bodies of  function xx(){var x='<body>';return unescape(x);}
// with the value of xx(), or nullopt where the script does not compile. The
// unit tests check evaluate_unescape_script against the values; the oracle
// test also checks that node agrees with every row it can judge.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sms::test {

// A script value as readable text for failure messages: the code units in hex,
// or "does not compile".
inline std::string describe_units(const std::optional<std::u16string>& value) {
  if (!value) {
    return "does not compile";
  }
  std::string text = "[";
  for (const char16_t unit : *value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %x", static_cast<unsigned>(unit));
    text += hex;
  }
  return text + " ]";
}

struct UnescapeScriptCase {
  const char* name;
  std::u16string body;
  std::optional<std::u16string> value;
};

inline const std::vector<UnescapeScriptCase>& unescape_script_cases() {
  using namespace std::string_literals;
  const std::optional<std::u16string> no_compile;
  static const std::vector<UnescapeScriptCase> cases = {
      {"empty", u"", u""},
      {"plain", u"abc {$} \u4E2D", u"abc {$} \u4E2D"},
      {"percent_u_both_cases", u"%u4e2d%u6587%u4E2D", u"\u4E2D\u6587\u4E2D"},
      {"percent_hex_pair", u"100%41", u"100A"},
      {"percent_hex_pair_both_cases", u"%4a%4A%7e", u"JJ~"},
      {"percent_malformed_stays", u"%4g%u12%%u12345%", u"%4g%u12%\u12345%"},
      {"percent_u_short_then_pair", u"%u004%41", u"%u004A"},
      {"percent_u_surrogate_pair", u"%uD83D%uDE00", u"\U0001F600"},
      {"single_escapes", u"\\b\\t\\n\\v\\f\\r", u"\b\t\n\v\f\r"},
      {"quotes_and_backslash", u"\\\"\\'\\\\", u"\"'\\"},
      {"other_characters_stand_for_themselves", u"\\/\\a\\z\\%\\{\\\u4E2D", u"/az%{\u4E2D"},
      {"hex_escape_both_cases", u"\\x41\\x4a\\x4A", u"AJJ"},
      {"unicode_escape_both_cases", u"\\u4e2D\\u0041", u"\u4E2DA"},
      {"escape_makes_percent_then_unescape", u"\\x2541\\u0025u0042", u"AB"},
      {"escaped_backslash_before_u", u"\\\\u0041", u"\\u0041"},
      {"escaped_backslash_before_percent", u"\\\\%41", u"\\A"},
      {"nul_escape", u"a\\0b", u"a\0b"s},
      {"nul_escape_then_eight", u"\\08\\09", u"\0008\0009"s},
      {"octal_escapes", u"\\101\\7\\77\\400\\377\\1018\\0000", u"A\a? 0\377A8\0000"s},
      {"eight_and_nine_stand_for_themselves", u"\\8\\9\\18", u"89\0018"},
      {"line_continuations", u"a\\\nb\\\r\nc\\\rd", u"abcd"},
      {"line_continuation_at_end", u"a\\\n", u"a"},
      {"raw_nul", u"a\0b"s, u"a\0b"s},
      {"lone_surrogates_pass", u"\xD800x\\\xDC00%uDC00", u"\xD800x\xDC00\xDC00"},
      {"raw_lf", u"a\nb", no_compile},
      {"raw_cr", u"a\rb", no_compile},
      {"raw_cr_lf", u"a\r\nb", no_compile},
      {"trailing_backslash", u"abc\\", no_compile},
      {"three_trailing_backslashes", u"\\\\\\", no_compile},
      {"two_trailing_backslashes", u"\\\\", u"\\"},
      {"hex_escape_one_digit", u"\\x4", no_compile},
      {"hex_escape_bad_digit", u"\\x4g", no_compile},
      {"hex_escape_no_digit", u"\\x", no_compile},
      {"unicode_escape_three_digits", u"\\u123", no_compile},
      {"unicode_escape_bad_digit", u"\\u12g4", no_compile},
      {"unicode_escape_no_digit", u"\\u", no_compile},
      // A later edition's syntax and a later edition's line terminators: an
      // ES5 engine rejects both (node accepts them, so the oracle skips them).
      {"es5_unicode_code_point_escape", u"\\u{41}", no_compile},
      {"es5_raw_line_separator", u"a\u2028b", no_compile},
      {"es5_raw_paragraph_separator", u"a\u2029b", no_compile},
      {"line_separator_continuation", u"a\\\u2028b\\\u2029c", u"abc"},
      // A raw apostrophe would end the literal and let the rest run as code.
      {"raw_apostrophe", u"a'b", no_compile},
      {"raw_apostrophe_breaking_out", u"a';x='b", no_compile},
      {"apostrophe_after_escaped_backslash", u"\\\\'", no_compile},
  };
  return cases;
}

}  // namespace sms::test
