#pragma once

// What the runs of a site give back: the rows of a number list, the
// messages of a number's page, and the pages that brought no HTTP response
// at all. Texts are code page 936; turning them into what people
// read is each front's business (see run_report.h).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/types.h"
#include "web/http_failure.h"

namespace sms {

inline constexpr int kHttpOk = 200;

// A site that asks to be asked later (HttpFailure::rate_limited) is left
// alone for as long as its Retry-After says, at most this long; a 429 that
// says nothing (or nothing readable) gets the second.
inline constexpr std::chrono::seconds kLongestSlowDownWait{600};
inline constexpr std::chrono::seconds kSlowDownWaitUnsaid{60};

// One row of the number list: 序号, 国家, 手机号码.
struct NumberRow {
  Text sequence;
  Text country;
  Text number;

  bool operator==(const NumberRow&) const = default;
};

// The rows a page gives, top row first. A page whose pieces would pass
// kMaxListRows rows or kMaxListBytes of numbers in all (overlapping pieces can
// add up to far more than the page) gives the rows within those bounds, and
// cut says so.
struct ParsedNumbers {
  std::vector<NumberRow> rows;
  bool cut = false;
};
inline constexpr std::size_t kMaxListRows = 100000;
inline constexpr std::size_t kMaxListBytes = 16 * 1024 * 1024;

// A message of a number's page: sender, content, time.
struct Message {
  Text source;
  Text content;
  Text time;

  bool operator==(const Message&) const = default;
};

// The most records read from one page: the first ones, which the sites list
// newest first. Far more than any site shows, and a bound on what a page
// made of nothing but record markers can cost.
inline constexpr std::size_t kMaxPageRecords = 1000;

// Every message of a page, in page order; cut says that more were there and
// only the first kMaxPageRecords are kept.
struct ParsedRecords {
  std::vector<Message> records;
  bool cut = false;
};

// A page that brought no page to read: no response, or an answer that
// holds none (rate_limited, blocked; status says which answer).
struct UnansweredPage {
  int page = 1;  // 1.. in the order of the site's number pages (interface 4: its index page)
  HttpFailure failure = HttpFailure::other;
  int status = 0;  // the HTTP status of an answer without a page; 0 without a response

  bool operator==(const UnansweredPage&) const = default;
};

// Which site a run was of: the slot 1..4 (whose lines say "接口N"), or 0 for a
// site in none (whose lines say its name), its id and its name (code page 936).
struct NumberRunResult {
  int interface_number = 1;
  std::string site_id;
  Text site_name;
  // Top row first: row i holds "i", the country text and the i-th number.
  std::vector<NumberRow> rows;
  // The pages that brought no response, in page order. The rows come from
  // the pages that did.
  std::vector<UnansweredPage> unanswered;
  int page_count = 1;  // pages requested
  // The HTTP status of the pages that answered: the first one that was not
  // 200, else 200; 0 when none answered.
  int status = 0;
  // The pages gave more than a list can sensibly hold (see ParsedNumbers); rows
  // holds the first ones.
  bool cut = false;
  // A page was rate_limited: how long the site asked to wait (the longest
  // such wait of the pages, kLongestSlowDownWait at most).
  std::chrono::seconds wait{};
  // The site set cookies past the bounds of its session's jar, said once for
  // the session (cookie_bound_line).
  bool cookies_bounded = false;

  bool site_answered() const { return unanswered.empty(); }
};

struct MessageRunResult {
  int interface_number = 1;  // as in NumberRunResult
  std::string site_id;
  Text site_name;
  // The page's first message, as the log shows it: each field from its first
  // occurrence. None when the page brought no page to read.
  std::optional<Message> message;
  // Every message of the page, in page order (newest first), each cut from
  // its own record; empty when the page brought no response or holds none.
  std::vector<Message> records;
  bool records_cut = false;  // the page held more than kMaxPageRecords
  HttpFailure failure = HttpFailure::none;
  int status = 0;                // the HTTP status of the page; 0 without a response
  std::chrono::seconds wait{};   // rate_limited: as in NumberRunResult
  bool cookies_bounded = false;  // as in NumberRunResult

  bool site_answered() const { return failure == HttpFailure::none; }
};

}  // namespace sms
