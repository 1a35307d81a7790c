// Site definitions as a person might write them, or garble them. The input is
// a definition's text, and after a zero byte (which no definition holds) a
// response body:
//
// - the loader never throws, crashes or hangs; a refused text gets one line
//   that says where and what;
// - a definition it accepts holds what a run needs (pages from "/", markers
//   never empty, a checked base URL, a request that can be sent: headers of
//   token names and one-line values, none the program writes itself; a
//   session's start page from "/"; 1 to 6 connections; a time zone ICU knows)
//   and, run on the body read in its charset,
//   gives a list within the bounds of a list, its rows numbered
//   1..N and trimmed, and a message whose fields keep their clean-up; what it
//   says it found agrees with what it gave.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/address_checks.h"
#include "sites/definition_loader.h"
#include "sites/page_parsers.h"
#include "text/primitives.h"

namespace {

using sms::Bytes;
using sms::MarkerPair;
using sms::SiteDefinition;
using sms::Text;
using sms::TextCut;
using sms::fuzz::check;

// Compares the text with what the parsers' own helper makes of it, so it holds when another trim
// would change nothing. An empty text passes.
bool is_trimmed(const Text& text) {
  return sms::trim_spaces(text) == text;
}

bool has_no_space(const Text& text) {
  return sms::remove_spaces(text) == text;
}

// A search for an empty string matches wherever it starts, so an empty marker would cut at no real
// place. The loader's text is cut off at the first zero byte of the input, so a zero byte in a
// marker could only come from the loader's own reading of that text.
void check_marker(const Text& marker) {
  check(!marker.empty(), "a marker is never empty");
  check(marker.find('\0') == Text::npos, "a marker holds no zero byte");
}

void check_pair(const MarkerPair& pair) {
  check_marker(pair.left);
  check_marker(pair.right);
}

// Only the pair must be filled. The two after-last markers may be empty, so they get the zero byte
// check alone and not check_marker.
void check_cut(const TextCut& cut) {
  check_pair(cut.between);
  check(cut.search_after_last.find('\0') == Text::npos, "a marker holds no zero byte");
  check(cut.keep_after_last.find('\0') == Text::npos, "a marker holds no zero byte");
}

// Compares header names without regard to case. The sizes must be compared first, because
// std::equal reads as many characters of b as a has. The casts keep bytes of 0x80 and above from
// reaching std::tolower as negative values, which is undefined.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Headers that can go on the wire as they are: token names, none the
// program writes itself, values of one line.
void check_headers(const std::vector<sms::HeaderSetting>& headers,
                   const sms::SessionSettings& session, bool number_allowed) {
  // The marks a header name may hold besides letters and digits. A space, a colon or a line break
  // is not among them, so a name cannot run over into its value or the next header.
  static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  check(headers.size() <= 32, "at most 32 headers");
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const sms::HeaderSetting& header = headers[i];
    check(!header.name.empty() &&
              std::all_of(header.name.begin(), header.name.end(),
                          [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                                   kTokenMarks.find(c) != std::string_view::npos;
                          }),
          "a header's name is a token");
    // Matched in any case, so "host" is refused just as "Host" is.
    for (const char* own : {"Host", "Content-Length", "Transfer-Encoding", "Connection"}) {
      check(!same_name(header.name, own), "no header the program writes itself");
    }
    // Without session cookies a definition may still give its own Cookie header.
    check(!session.cookies || !same_name(header.name, "Cookie"),
          "no Cookie header beside a session");
    check(std::none_of(header.value.begin(), header.value.end(),
                       [](char c) { return c == '\r' || c == '\n' || c == '\0'; }),
          "a header's value is one line");
    // Only the exact text "{number}" counts. check_definition passes false for the list's headers
    // and true for the message request's.
    check(number_allowed || header.value.find("{number}") == sms::Text::npos,
          "the list's headers hold no {number}");
    // Each name is compared with the ones before it, so "Accept" followed by "accept" counts as a
    // repeat. With at most 32 headers that is no more than 496 comparisons.
    for (std::size_t j = 0; j < i; ++j) {
      check(!same_name(headers[j].name, header.name), "no header is given twice");
    }
  }
}

void check_definition(const SiteDefinition& site) {
  check(!site.name.empty(), "a site has a name");
  // Checking a stored URL again must give back the same text, so the loader has to keep the form
  // check_base_url returns and not the one that was written.
  check(site.base_url.empty() || sms::check_base_url(site.base_url).url == site.base_url,
        "a base URL is checked and in its usual form");
  check(site.slot() > 0 || !site.base_url.empty(), "a site outside the slots has a base URL");
  check(!site.numbers.pages.empty() && site.numbers.pages.size() <= sms::kMaxNumberPages,
        "a site has 1 to 100 number pages");
  for (const std::string& page : site.numbers.pages) {
    check(!page.empty() && page.front() == '/', "a page's path starts with /");
  }
  check_pair(site.numbers.number);
  check(site.numbers.connections >= 1 && site.numbers.connections <= sms::kMaxSiteConnections,
        "a site gets 1 to 6 connections");
  check(sms::is_time_zone(site.time_zone), "a site's time zone is one ICU knows");
  if (site.numbers.country_codes) {
    check_pair(*site.numbers.country_codes);
  }
  const sms::MessageRequest& request = site.message_request;
  check(!request.path_before.empty() && request.path_before.front() == '/',
        "a message path starts with /");
  // Both sides are bools: a POST with a field gives true != false and a GET without one gives
  // false != true, so both pass. A POST without a field, or a GET with one, makes the sides equal
  // and fails.
  check(request.post != request.form_field.empty(), "a POST, and only a POST, has its field");
  check(!request.post || request.path_after.empty(), "a POST's path holds no number");
  const sms::MessageLayout& layout = site.message_layout;
  if (layout.block) {
    check_cut(*layout.block);
  }
  check_cut(layout.sender);
  check_cut(layout.content);
  check_cut(layout.time);
  check_headers(site.numbers.headers, site.session, false);
  check_headers(request.headers, site.session, true);
  check(site.charset == sms::PageCharset::utf8 || site.charset == sms::PageCharset::gbk,
        "a charset is utf-8 or gbk");
  check(site.session.start.empty() || site.session.start.front() == '/',
        "a start page's path starts with /");
  // This holds one way only: cookies may be on without a start page.
  check(site.session.start.empty() || site.session.cookies, "a start page comes with cookies");
}

// Runs an accepted definition on an arbitrary page. The plain parsers and the readers that also
// report missing markers must agree, so a change to one path alone shows up here.
void check_runs_on(const SiteDefinition& site, const Text& page) {
  const sms::ParsedNumbers list = sms::parse_numbers(site, page);
  check(list.rows.size() <= sms::kMaxListRows, "a list keeps within its row bound");
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const sms::NumberRow& row = list.rows[i];
    check(row.sequence == std::to_string(i + 1), "rows are numbered 1..N top to bottom");
    check(is_trimmed(row.number), "numbers are trimmed");
    // An empty number passes, since an empty string is found at position 0.
    check(page.find(row.number) != Text::npos, "a number is cut from the page");
    if (!site.numbers.country_codes) {
      check(row.country == site.numbers.country, "every row shows the site's country");
    } else {
      check(page.find(row.country) != Text::npos, "a code is cut from the page");
    }
    // Only the numbers' bytes count towards the size bound, not the country texts.
    bytes += row.number.size();
  }
  check(bytes <= sms::kMaxListBytes, "a list keeps within its size bound");
  const sms::NumberPageReading numbers = sms::read_number_page(site, page);
  check(numbers.list.rows == list.rows, "reading a page for its markers gives the same rows");
  // An empty list needs a reason: either it was cut or at least one marker is named as missing.
  check(!list.rows.empty() || list.cut || !numbers.missing.empty(),
        "a page without rows lacks a marker");

  const sms::Message message = sms::parse_message(site, page);
  check(has_no_space(message.source), "a sender holds no space");
  check(has_no_space(message.content), "a content holds no space");
  check(is_trimmed(message.time), "a time is trimmed");
  const sms::MessagePageReading reading = sms::read_message_page(site, page);
  check(reading.message == message, "reading a page for its markers gives the same message");
  check(reading.all_found() == reading.missing.empty(),
        "a field is not found exactly when a marker is named");
  // The three checks go one way only. A field that was found may still be empty, so nothing is
  // asked of it here.
  if (!reading.sender_found) {
    check(message.source.empty(), "a sender not found is empty");
  }
  if (!reading.content_found) {
    check(message.content.empty(), "a content not found is empty");
  }
  if (!reading.time_found) {
    check(message.time.empty(), "a time not found is empty");
  }

  const sms::ParsedRecords records = sms::parse_records(site, page);
  check(records.records.size() <= sms::kMaxPageRecords, "a page keeps within its record bound");
  // The reverse is not required: a page with exactly the bound of records need not be marked as
  // cut.
  check(!records.cut || records.records.size() == sms::kMaxPageRecords,
        "a cut page keeps as many records as the bound");
  check(reading.record_count == records.records.size() && reading.records_cut == records.cut,
        "reading a page for its markers gives the same records");
  // Records are counted from 1, so starting at 0 lets the first be named and rejects a 0. With
  // three records, 1 then 3 passes, while 2 then 2, or a 4, fails.
  std::size_t previous = 0;
  for (const sms::IncompleteRecord& incomplete : reading.incomplete_records) {
    check(incomplete.record > previous && incomplete.record <= records.records.size(),
          "incomplete records are named in page order");
    // A record with every field, or with none, must not be listed as incomplete.
    check(incomplete.found.any() && !incomplete.found.all(),
          "an incomplete record holds some fields and lacks others");
    previous = incomplete.record;
  }
  for (const sms::Message& record : records.records) {
    check(has_no_space(record.source) && has_no_space(record.content) && is_trimmed(record.time),
          "a record's fields have their clean-up");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t zero = input.find('\0');
  const std::string_view text = input.substr(0, zero);
  // Without a zero byte the position is npos, and npos + 1 wraps to 0, which would make the whole
  // definition the body as well. With one, "ab", zero, "cd" gives the text "ab" and the body "cd";
  // later zero bytes stay in the body.
  const std::string_view body_bytes =
      zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  const Bytes body(body_bytes.begin(), body_bytes.end());

  // The same text as a site of a slot (no base URL needed) and as another.
  for (const char* id : {"interface1", "fuzz-site"}) {
    const sms::LoadedDefinition loaded = sms::parse_definition(id, text, "fuzz.toml");
    check(loaded.definition.has_value() != loaded.error.has_value(),
          "a definition is either taken or refused");
    if (loaded.error) {
      check(!loaded.error->what.empty() && !loaded.error->what_chinese.empty(),
            "a refusal says why");
      check(loaded.error->what.find('\n') == std::string::npos, "a refusal is one line");
      check(loaded.error->line >= 0, "a refusal's line is a line");
      check(!sms::describe(*loaded.error).empty(), "a refusal can be described");
      check(!sms::definition_error_line(*loaded.error).empty(), "a refusal has its log line");
      // There is no definition to look at after a refusal, so the dereferences below must not be
      // reached.
      continue;
    }
    check(loaded.definition->id == id, "a definition has its file's id");
    check_definition(*loaded.definition);
    // The body is decoded anew for each definition, because the charset is the definition's own
    // choice.
    check_runs_on(*loaded.definition, sms::decode_page(body, loaded.definition->charset));
  }
  return 0;
}
