/*
 * Opens ICU converters with one common setup and hands them out. Code page 936 and UTF-8 come from
 * a pair kept per thread, while other pages get a converter owned by the ConverterFor that asked.
 */
#include "icu_converters.h"

#include <stdexcept>
#include <string>

#include "text/codepage.h"

namespace sms::icu {

namespace {

constexpr const char* kUtf8ConverterName = "UTF-8";

}  // namespace

ConverterPtr open_converter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(api().open(name, &status));
  if (U_FAILURE(status)) {
    return nullptr;
  }
  // "?" for every character the code page lacks, set explicitly because the
  // default substitution differs between converters. Decoding substitutes
  // U+FFFD for invalid sequences, ICU's default for these converters.
  api().set_subst_chars(converter.get(), "?", 1, &status);
  api().set_fallback(converter.get(), false);
  return converter;
}

ConverterPtr open_required_converter(const char* name) {
  ConverterPtr converter = open_converter(name);
  if (!converter) {
    throw std::runtime_error(std::string("ICU has no converter for ") + name +
                             "; the ICU data is missing or incomplete");
  }
  return converter;
}

// Both converters open on a thread's first call, whichever page is asked for, so a missing one
// throws even for a page that does not need it.
UConverter* cached_converter(int code_page) {
  thread_local ConverterPtr gbk = open_required_converter(kGbkConverterName);
  thread_local ConverterPtr utf8 = open_required_converter(kUtf8ConverterName);
  UConverter* converter = nullptr;
  if (code_page == kCodePageUtf8) {
    converter = utf8.get();
  } else if (code_page == kCodePageGbk || code_page == 0) {
    converter = gbk.get();
  }
  // Clears what an earlier conversion left behind; callers on one thread share this converter, so
  // a new request also resets one still in use.
  if (converter != nullptr) {
    api().reset(converter);
  }
  return converter;
}

ConverterFor::ConverterFor(int code_page) : converter_(cached_converter(code_page)) {
  // Must name the same pages as cached_converter. Page 1252 is not among them, so it tries
  // "windows-1252", then "cp1252"; if both fail, get() returns nullptr.
  const bool cached = code_page == 0 || code_page == kCodePageGbk || code_page == kCodePageUtf8;
  if (!cached) {
    owned_ = open_converter(("windows-" + std::to_string(code_page)).c_str());
    if (!owned_) {
      owned_ = open_converter(("cp" + std::to_string(code_page)).c_str());
    }
    converter_ = owned_.get();
  }
}

}  // namespace sms::icu
