#pragma once

// The pages of a site read without any network, as its definition says: a
// response body becomes page text, and page text becomes rows or a message.
// Pure functions, safe on any thread.
//
//   parse_numbers(site, decode_page(body))   // the rows the site lists
//   parse_message(site, decode_page(body))   // the first message on the page
//   parse_records(site, decode_page(body))   // every message on the page
//
// The forms taking an interface number read the built-in definition of
// interface 1..4 (std::out_of_range otherwise).

#include <string>
#include <string_view>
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
Text decode_page(std::string_view body, PageCharset charset = PageCharset::utf8);

// The rows of the number list a page gives, top row first. For a site of
// several pages the page is all of them joined end to end in page order.
ParsedNumbers parse_numbers(const SiteDefinition& site, const Text& page);
ParsedNumbers parse_numbers(int interface_number, const Text& page);

// The first message of a number's page; a field without its markers is empty.
Message parse_message(const SiteDefinition& site, const Text& page);
Message parse_message(int interface_number, const Text& page);

// Every message of a number's page, in page order, each cut from its own
// record (see MessageLayout); a field not found in its record is empty, and
// a record in which no field is found is no message. In a record, a cut's
// search_after_last marks what may stand beside the message (an advertising
// row): the field is looked for ahead of the record's first occurrence of
// that text, and when it is not there, after the last one. So an
// advertisement in the tail of a record (a row between two messages) hides
// nothing, and one ahead of a field is skipped.
ParsedRecords parse_records(const SiteDefinition& site, const Text& page);
ParsedRecords parse_records(int interface_number, const Text& page);

// Both readings of a message page, its escapes decoded once.
struct ParsedMessagePage {
  Message first;
  ParsedRecords records;
};
ParsedMessagePage parse_message_page(const SiteDefinition& site, const Text& page);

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

// Which fields of a message were found (their markers all there; a found
// field may still be empty).
struct FoundFields {
  bool sender = false;
  bool content = false;
  bool time = false;

  bool all() const { return sender && content && time; }
  bool any() const { return sender || content || time; }
  bool operator==(const FoundFields&) const = default;
};

// A record that lacks a field: its place among the page's records (from 1)
// and what was found in it.
struct IncompleteRecord {
  std::size_t record = 0;
  FoundFields found;

  bool operator==(const IncompleteRecord&) const = default;
};

// What a message page gave: its first message, which of its fields were
// found, and the markers that were not; then how many records it holds and
// those that lack a field, in page order.
struct MessagePageReading {
  Message message;
  bool sender_found = false;
  bool content_found = false;
  bool time_found = false;
  std::vector<MissingMarker> missing;
  std::size_t record_count = 0;
  bool records_cut = false;
  std::vector<IncompleteRecord> incomplete_records;

  bool all_found() const { return sender_found && content_found && time_found; }
};
MessagePageReading read_message_page(const SiteDefinition& site, const Text& page);

}  // namespace sms
