#include "text/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <memory>
#include <string>

namespace sms {

namespace {

// ICU's "windows-936-2000" is the Microsoft code page 936 table (the euro sign
// is the single byte 80, 0xFF is U+F8F5). Its fallback mappings stay off, so
// characters outside the table are not approximated.
constexpr const char* kGbkConverterName = "windows-936-2000";
constexpr const char* kUtf8ConverterName = "UTF-8";

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr open_converter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) {
    return nullptr;
  }
  // "?" for every character the code page lacks, set explicitly because the
  // default substitution differs between converters. Decoding substitutes
  // U+FFFD for invalid sequences, ICU's default for these converters.
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  ucnv_setFallback(converter.get(), false);
  return converter;
}

const char* converter_name(int code_page) {
  switch (code_page) {
    case 0:  // the program's ANSI code page
    case kCodePageGbk:
      return kGbkConverterName;
    case kCodePageUtf8:
      return kUtf8ConverterName;
    default:
      return nullptr;
  }
}

// Converter objects are not thread-safe and costly to open, so every thread
// keeps its own pair of the two it uses all the time.
UConverter* cached_converter(int code_page) {
  thread_local ConverterPtr gbk = open_converter(kGbkConverterName);
  thread_local ConverterPtr utf8 = open_converter(kUtf8ConverterName);
  UConverter* converter = nullptr;
  if (code_page == kCodePageUtf8) {
    converter = utf8.get();
  } else if (code_page == kCodePageGbk || code_page == 0) {
    converter = gbk.get();
  }
  if (converter != nullptr) {
    ucnv_reset(converter);
  }
  return converter;
}

// Any other code page gets a converter of its own for the one call.
class ConverterFor {
 public:
  explicit ConverterFor(int code_page) : converter_(cached_converter(code_page)) {
    if (converter_ == nullptr && converter_name(code_page) == nullptr) {
      const std::string name = "windows-" + std::to_string(code_page);
      owned_ = open_converter(name.c_str());
      if (!owned_) {
        owned_ = open_converter(("cp" + std::to_string(code_page)).c_str());
      }
      converter_ = owned_.get();
    }
  }
  UConverter* get() const { return converter_; }

 private:
  UConverter* converter_;
  ConverterPtr owned_;
};

std::u16string decode(UConverter* converter, std::string_view bytes) {
  std::u16string result;
  if (converter == nullptr || bytes.empty()) {
    return result;
  }
  // One byte never makes more than one UTF-16 unit in the code pages used
  // here, so a single pass usually suffices; the loop covers the rest.
  result.resize(bytes.size() + 1);
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  std::size_t written = 0;
  while (true) {
    UChar* target = result.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, result.data() + result.size(), &source, source_end, nullptr,
                   true, &status);
    written = static_cast<std::size_t>(target - result.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) {
      break;
    }
    result.resize(result.size() * 2);
  }
  result.resize(written);
  return result;
}

std::string encode(UConverter* converter, std::u16string_view units) {
  std::string result;
  if (converter == nullptr || units.empty()) {
    return result;
  }
  result.resize(UCNV_GET_MAX_BYTES_FOR_STRING(units.size(), ucnv_getMaxCharSize(converter)));
  const UChar* source = units.data();
  const UChar* const source_end = units.data() + units.size();
  std::size_t written = 0;
  while (true) {
    char* target = result.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &target, result.data() + result.size(), &source, source_end,
                     nullptr, true, &status);
    written = static_cast<std::size_t>(target - result.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) {
      break;
    }
    result.resize(result.size() * 2);
  }
  result.resize(written);
  return result;
}

// A text never holds a zero byte: what comes from outside stops at the first.
std::u16string_view up_to_zero(std::u16string_view units) {
  return units.substr(0, units.find(u'\0'));
}
Text up_to_zero(std::string&& bytes) {
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) {
    bytes.resize(zero);
  }
  return std::move(bytes);
}

// Value of the hex digit c, upper or lower case; -2 for anything else, the
// value the decoder gives a byte it does not find in "0123456789ABCDEF".
constexpr std::array<int, 256> kHexValue = [] {
  std::array<int, 256> table{};
  for (int& value : table) {
    value = -2;
  }
  for (int i = 0; i < 10; ++i) {
    table['0' + i] = i;
  }
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = 10 + i;
    table['a' + i] = 10 + i;
  }
  return table;
}();

}  // namespace

Text url_decode(const Text& text, bool convert_utf8) {
  Text result;
  result.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t percent = text.find('%', i);
    if (percent == std::string::npos) {
      result.append(text, i, std::string::npos);
      break;
    }
    result.append(text, i, percent - i);
    // A digit past the end of the text counts 0; the two bytes after "%" are
    // used up whatever they hold.
    const auto digit = [&](std::size_t at) {
      return at < n ? kHexValue[static_cast<unsigned char>(text[at])] : 0;
    };
    const int byte = (digit(percent + 1) * 16 + digit(percent + 2)) & 0xFF;
    if (byte != 0) {
      result += static_cast<char>(byte);
    }
    i = percent + 3;
  }
  return convert_utf8 ? utf8_to_ansi(result) : result;
}

Text utf8_to_ansi(const Text& utf8) {
  const std::u16string units = decode(cached_converter(kCodePageUtf8), utf8);
  return up_to_zero(encode(cached_converter(kCodePageGbk), units));
}

Bytes multibyte_to_wide(const Text& text, int code_page, bool use_code_page) {
  const ConverterFor converter(use_code_page ? code_page : kCodePageUtf8);
  if (converter.get() == nullptr) {
    return {};
  }
  const std::u16string units = decode(converter.get(), text);
  Bytes buffer;
  buffer.reserve((units.size() + 1) * 2);
  for (const char16_t unit : units) {
    buffer.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    buffer.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  buffer.push_back(0);
  buffer.push_back(0);
  return buffer;
}

Text wide_to_multibyte(const Bytes& utf16, int code_page, bool use_code_page) {
  const ConverterFor converter(use_code_page ? code_page : kCodePageGbk);
  if (converter.get() == nullptr) {
    return {};
  }
  std::u16string units;
  units.reserve(utf16.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const auto unit = static_cast<char16_t>(utf16[i] | (utf16[i + 1] << 8));
    if (unit == 0) {
      break;
    }
    units.push_back(unit);
  }
  return up_to_zero(encode(converter.get(), units));
}

std::u16string ansi_to_utf16(std::string_view ansi) {
  return decode(cached_converter(kCodePageGbk), ansi);
}

Text utf16_to_ansi(std::u16string_view utf16) {
  return encode(cached_converter(kCodePageGbk), up_to_zero(utf16));
}

std::string ansi_to_utf8(std::string_view ansi) {
  const std::u16string units = decode(cached_converter(kCodePageGbk), ansi);
  return encode(cached_converter(kCodePageUtf8), units);
}

namespace literals {
Text operator""_gbk(const char* utf8, std::size_t length) {
  return utf8_to_ansi(Text(utf8, length));
}
}  // namespace literals

}  // namespace sms
