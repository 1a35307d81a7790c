#pragma once

// The pages of a site read without any network, as its definition says: a
// response body becomes page text, and page text becomes rows or a message.
// Pure functions, safe on any thread.
//
//   parse_numbers(site, decode_page(body))   // the rows the site lists
//   parse_message(site, decode_page(body))   // the first message on the page
//
// The forms taking an interface number read the built-in definition of
// interface 1..4 (std::out_of_range otherwise).

#include <string>
#include <vector>

#include "sites/results.h"
#include "sites/site_definition.h"
#include "text/types.h"

namespace sms {

// A response body as page text: read up to its first zero byte, percent
// escapes decoded, and UTF-8 converted to code page 936; or, in GBK, the
// escapes decoded as bytes of the code page and every byte that is no
// character of it replaced (gbk_to_ansi).
Text decode_page(const Bytes& body, PageCharset charset = PageCharset::utf8);

// The rows of the number list a page gives, top row first. For a site of
// several pages the page is all of them joined end to end in page order.
ParsedNumbers parse_numbers(const SiteDefinition& site, const Text& page);
ParsedNumbers parse_numbers(int interface_number, const Text& page);

// The first message of a number's page; a field without its markers is empty.
Message parse_message(const SiteDefinition& site, const Text& page);
Message parse_message(int interface_number, const Text& page);

// A marker of the definition that a page did not hold where it was looked
// for: its key ("numbers.number.left", "message.sender.right", ...) and its
// text.
struct MissingMarker {
  std::string key;
  Text marker;

  bool operator==(const MissingMarker&) const = default;
};

// What a number page gave, and the markers that kept it from giving rows:
// none when there are rows (a missing country code marker is named all the
// same, since the 国家 cells are then empty).
struct NumberPageReading {
  ParsedNumbers list;
  std::vector<MissingMarker> missing;
};
NumberPageReading read_number_page(const SiteDefinition& site, const Text& page);

// What a message page gave, which fields were found (their markers all
// there; a found field may still be empty), and the markers that were not.
struct MessagePageReading {
  Message message;
  bool sender_found = false;
  bool content_found = false;
  bool time_found = false;
  std::vector<MissingMarker> missing;

  bool all_found() const { return sender_found && content_found && time_found; }
};
MessagePageReading read_message_page(const SiteDefinition& site, const Text& page);

}  // namespace sms
