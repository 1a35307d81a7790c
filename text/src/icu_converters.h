#pragma once

// The ICU converters behind the code page conversions, opened the same way
// everywhere: "?" for what a code page lacks, no fallback mappings.

#include <memory>

#include "icu_runtime.h"

namespace sms::icu {

// ICU's "windows-936-2000" is the code page 936 table of the Windows
// platform (the euro sign is the single byte 80, 0xFF is U+F8F5). Its
// fallback mappings stay off, so characters outside the table are not
// approximated.
inline constexpr const char* kGbkConverterName = "windows-936-2000";

struct ConverterCloser {
  void operator()(UConverter* converter) const { api().close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter of its own for the ICU name, or nullptr when ICU has none.
ConverterPtr open_converter(const char* name);

// A converter the program cannot work without: std::runtime_error, naming
// it, when ICU has none (an installation without its conversion data), so
// that every page does not come out silently empty.
ConverterPtr open_required_converter(const char* name);

// The calling thread's converter for code page 936 (also for 0, the program's
// ANSI code page) or UTF-8 (65001), reset and ready; nullptr for any other
// code page. Converters are not thread-safe and costly to open, so every
// thread keeps its own. Throws as open_required_converter does.
UConverter* cached_converter(int code_page);

// The converter for any code page: the cached one, or one opened for the
// caller under its Windows name ("windows-N", then "cpN").
class ConverterFor {
 public:
  explicit ConverterFor(int code_page);
  UConverter* get() const { return converter_; }

 private:
  UConverter* converter_;
  ConverterPtr owned_;
};

}  // namespace sms::icu
