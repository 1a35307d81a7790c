#pragma once

// ICU's functions, from libicuuc loaded at the first conversion that needs
// it. Most texts never do: the code page 936 tables are built in, so a page
// of ASCII and Chinese reaches ICU only for what the tables leave to it. A
// program that makes no such conversion carries neither ICU nor its data nor
// the C++ runtime it brings. Once loaded, ICU stays loaded for the life of
// the process.

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

namespace sms::icu {

// The functions of ICU this layer calls.
struct IcuFunctions {
  decltype(&::ucnv_open) open;
  decltype(&::ucnv_close) close;
  decltype(&::ucnv_setSubstChars) set_subst_chars;
  decltype(&::ucnv_setFallback) set_fallback;
  decltype(&::ucnv_reset) reset;
  decltype(&::ucnv_getMaxCharSize) max_char_size;
  decltype(&::ucnv_toUnicode) to_unicode;
  decltype(&::ucnv_fromUnicode) from_unicode;
  decltype(&::ucnv_convertEx) convert_ex;
  decltype(&::u_errorName) error_name;
  decltype(&::unorm2_getNFKCCasefoldInstance) nfkc_casefold_instance;
  decltype(&::unorm2_normalize) normalize;
};

// ICU's functions, loading the library the first time, whichever thread
// gets here first. Throws std::runtime_error, naming the library, when it
// cannot be loaded or lacks a function: every text would otherwise come out
// silently empty.
const IcuFunctions& api();

}  // namespace sms::icu
