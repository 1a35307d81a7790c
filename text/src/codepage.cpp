#include "text/codepage.h"

#include <cstring>
#include <string>
#include <string_view>

#include "gbk_table.h"
#include "icu_converters.h"
#include "icu_runtime.h"
#include "utf8_to_gbk.h"

namespace sms {

namespace {

using icu::cached_converter;
using icu::ConverterFor;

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
    icu::api().to_unicode(converter, &target, result.data() + result.size(), &source, source_end,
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

std::string encode(UConverter* converter, std::u16string_view units) {
  std::string result;
  if (converter == nullptr || units.empty()) {
    return result;
  }
  result.resize(UCNV_GET_MAX_BYTES_FOR_STRING(units.size(), icu::api().max_char_size(converter)));
  const UChar* source = units.data();
  const UChar* const source_end = units.data() + units.size();
  std::size_t written = 0;
  while (true) {
    char* target = result.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    icu::api().from_unicode(converter, &target, result.data() + result.size(), &source, source_end,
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

// A character of the BMP outside the surrogates, as UTF-8.
void append_utf8(std::string& out, char16_t character) {
  const unsigned code_point = character;
  if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | code_point >> 6);
  } else {
    out += static_cast<char>(0xE0 | code_point >> 12);
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (code_point & 0x3F));
}

}  // namespace

Text utf8_to_ansi(const Text& utf8) {
  // A zero byte ends the converted text; what comes before it converts the
  // same whether or not the rest follows.
  return detail::utf8_to_gbk(utf8, false);
}

Text gbk_to_ansi(std::string_view gbk, bool percent_decoding) {
  gbk = gbk.substr(0, gbk.find('\0'));
  // One buffer: the bytes (escapes decoded), then cleaned where they stand,
  // as a replacement is never longer than what it replaces. Whole characters
  // move a run at a time.
  Text text = percent_decoding ? url_decode_view(gbk, false) : Text(gbk);
  const std::size_t size = text.size();
  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto is_digit = [](unsigned char byte) { return byte >= '0' && byte <= '9'; };
  std::size_t written = 0;
  std::size_t run = 0;  // the first byte not yet moved
  const auto replace = [&](std::size_t from, std::size_t length) {
    if (written != run) {
      std::memmove(text.data() + written, text.data() + run, from - run);
    }
    written += from - run;
    text[written++] = '?';
    run = from + length;
  };
  std::size_t i = 0;
  while (i < size) {
    const unsigned char byte = at(i);
    if (byte <= 0x80) {  // ASCII, or the euro sign
      ++i;
      continue;
    }
    const bool has_next = byte != 0xFF && i + 1 < size;  // FF leads nothing
    if (has_next && detail::gbk_pair_character(byte, at(i + 1)) != 0) {
      i += 2;
    } else if (has_next && i + 3 < size && is_digit(at(i + 1)) && at(i + 2) >= 0x81 &&
               at(i + 2) <= 0xFE && is_digit(at(i + 3))) {
      replace(i, 4);  // a GB18030 four-byte character, which code page 936 lacks
      i += 4;
    } else if (has_next && at(i + 1) >= 0x80 && at(i + 1) != 0xFF) {
      replace(i, 2);  // a pair the code page does not map
      i += 2;
    } else {
      replace(i, 1);  // no character begins here: the byte after it is read on its own
      ++i;
    }
  }
  if (written != run) {
    std::memmove(text.data() + written, text.data() + run, size - run);
  }
  text.resize(written + (size - run));
  return text;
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

namespace {

// Reads ASCII and the double-byte pairs the table maps, handing each
// character to take, up to the first byte that is neither; returns where
// that byte stands (the size when none does). Every byte before it ended a
// character, so ICU reads the rest from there as it would have read it in
// the whole text.
template <typename Take>
std::size_t read_mapped(std::string_view ansi, Take take) {
  std::size_t i = 0;
  while (i < ansi.size()) {
    const auto byte = static_cast<unsigned char>(ansi[i]);
    if (byte < 0x80) {
      take(static_cast<char16_t>(byte));
      ++i;
      continue;
    }
    const char16_t character =
        i + 1 < ansi.size()
            ? detail::gbk_pair_character(byte, static_cast<unsigned char>(ansi[i + 1]))
            : 0;
    if (character == 0) {
      break;
    }
    take(character);
    i += 2;
  }
  return i;
}

}  // namespace

std::u16string ansi_to_utf16(std::string_view ansi) {
  // The code finder reads every message this way.
  std::u16string units;
  units.reserve(ansi.size());
  const std::size_t rest = read_mapped(ansi, [&units](char16_t unit) { units += unit; });
  if (rest < ansi.size()) {
    units += decode(cached_converter(kCodePageGbk), ansi.substr(rest));
  }
  return units;
}

Text utf16_to_ansi(std::u16string_view utf16) {
  return encode(cached_converter(kCodePageGbk), up_to_zero(utf16));
}

std::string ansi_to_utf8(std::string_view ansi) {
  std::string utf8;
  utf8.reserve(ansi.size() + ansi.size() / 2);
  const std::size_t rest = read_mapped(ansi, [&utf8](char16_t character) {
    if (character < 0x80) {
      utf8 += static_cast<char>(character);
    } else {
      append_utf8(utf8, character);
    }
  });
  if (rest < ansi.size()) {
    const std::u16string units = decode(cached_converter(kCodePageGbk), ansi.substr(rest));
    utf8 += encode(cached_converter(kCodePageUtf8), units);
  }
  return utf8;
}

namespace literals {
Text operator""_gbk(const char* utf8, std::size_t length) {
  return utf8_to_ansi(Text(utf8, length));
}
}  // namespace literals

}  // namespace sms
