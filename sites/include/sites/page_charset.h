#pragma once

// The charset a page says it is written in, and whether the definition
// reads it so: what `sms-fetch check` tells a person writing a definition.

#include <optional>
#include <string>

#include "sites/site_definition.h"
#include "text/types.h"

namespace sms {

struct DeclaredCharset {
  std::string name;        // as declared, in lower case: "gb2312"
  bool in_header = false;  // the Content-Type header; else a <meta> of the page
};

// The charset of the Content-Type header among response_headers ("Name:
// value" lines joined by CR LF), else of a <meta charset> or <meta
// http-equiv="Content-Type"> among the first 8 KiB of the page (as decoded:
// its ASCII reads the same whatever the charset); nothing when neither
// names one.
std::optional<DeclaredCharset> declared_charset(const Text& response_headers, const Text& page);

// How the program reads a declared charset: as charset = "utf-8" or "gbk"
// reads it, either way (plain ASCII), or not at all (Big5, Latin-1, ...).
enum class CharsetReading { utf8, gbk, either, neither };
CharsetReading reading_of(const std::string& declared_name);

// A page whose declared charset the definition does not read as declared;
// set is the charset key's value that would, none when no value does.
struct CharsetMismatch {
  DeclaredCharset declared;
  std::optional<PageCharset> set;
};
std::optional<CharsetMismatch> charset_mismatch(const SiteDefinition& site,
                                                const Text& response_headers, const Text& page);

// "utf-8", "gbk": the charset key's value.
const char* charset_key_value(PageCharset charset);

}  // namespace sms
