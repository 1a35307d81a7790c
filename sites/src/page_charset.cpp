#include "sites/page_charset.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "sites/page_answers.h"
#include "text/primitives.h"

namespace sms {
namespace {

constexpr std::size_t kMetaScanBytes = 8 * 1024;

std::string lower(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lowered;
}

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':';
}

// The name after the first "charset" of text followed by "=" (blanks and a
// quote allowed around it), lower case; "" when there is none.
std::string charset_parameter(std::string_view text) {
  const std::string lowered = lower(text);
  for (std::size_t at = lowered.find("charset"); at != std::string::npos;
       at = lowered.find("charset", at + 1)) {
    std::size_t i = at + 7;
    while (i < lowered.size() && (lowered[i] == ' ' || lowered[i] == '\t')) {
      ++i;
    }
    if (i == lowered.size() || lowered[i] != '=') {
      continue;
    }
    ++i;
    while (i < lowered.size() &&
           (lowered[i] == ' ' || lowered[i] == '\t' || lowered[i] == '"' || lowered[i] == '\'')) {
      ++i;
    }
    std::size_t end = i;
    while (end < lowered.size() && is_name_character(lowered[end])) {
      ++end;
    }
    if (end > i) {
      return lowered.substr(i, end - i);
    }
  }
  return {};
}

}  // namespace

std::optional<DeclaredCharset> declared_charset(const Text& response_headers, const Text& page) {
  if (const std::optional<Text> type = response_header(response_headers, "Content-Type")) {
    if (std::string name = charset_parameter(*type); !name.empty()) {
      return DeclaredCharset{std::move(name), true};
    }
  }
  const std::string head = lower(std::string_view(page).substr(0, kMetaScanBytes));
  for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
       meta = head.find("<meta", meta + 1)) {
    const std::size_t end = head.find('>', meta);
    if (std::string name = charset_parameter(std::string_view(head).substr(meta, end - meta));
        !name.empty()) {
      return DeclaredCharset{std::move(name), false};
    }
  }
  return std::nullopt;
}

CharsetReading reading_of(const std::string& declared_name) {
  static constexpr std::array<std::string_view, 2> kUtf8 = {"utf-8", "utf8"};
  static constexpr std::array<std::string_view, 11> kGbk = {
      "gbk",    "gb2312",   "gb18030",  "cp936",   "windows-936", "x-gbk",
      "euc-cn", "x-euc-cn", "csgb2312", "chinese", "iso-ir-58"};
  static constexpr std::array<std::string_view, 4> kAscii = {"us-ascii", "ascii", "ansi_x3.4-1968",
                                                             "iso646-us"};
  const auto among = [&declared_name](const auto& names) {
    return std::find(names.begin(), names.end(), declared_name) != names.end();
  };
  if (among(kUtf8)) {
    return CharsetReading::utf8;
  }
  if (among(kGbk)) {
    return CharsetReading::gbk;
  }
  return among(kAscii) ? CharsetReading::either : CharsetReading::neither;
}

std::optional<CharsetMismatch> charset_mismatch(const SiteDefinition& site,
                                                const Text& response_headers, const Text& page) {
  std::optional<DeclaredCharset> declared = declared_charset(response_headers, page);
  if (!declared) {
    return std::nullopt;
  }
  switch (reading_of(declared->name)) {
    case CharsetReading::utf8:
      if (site.charset != PageCharset::utf8) {
        return CharsetMismatch{std::move(*declared), PageCharset::utf8};
      }
      break;
    case CharsetReading::gbk:
      if (site.charset != PageCharset::gbk) {
        return CharsetMismatch{std::move(*declared), PageCharset::gbk};
      }
      break;
    case CharsetReading::neither:
      return CharsetMismatch{std::move(*declared), std::nullopt};
    case CharsetReading::either:
      break;
  }
  return std::nullopt;
}

const char* charset_key_value(PageCharset charset) {
  return charset == PageCharset::gbk ? "gbk" : "utf-8";
}

}  // namespace sms
