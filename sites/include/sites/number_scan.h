#pragma once

// Which numbers of a list are worth trying. A number that has received
// nothing for days is dead, and one that already received a message from the
// service someone signs up with will be refused by it; a scan reads every
// number's page over one pool of connections and tells them apart by when
// their newest message came and which services wrote to them.
//
//   class Rows : public ScanListener {
//     void page_read(NumberScan scan) override;   // one number, as its page ends
//   };
//   scan_numbers(site, list.rows, options, {.unused_by = "Telegram"}, rows);
//
// Reading a page is pure (summarise_page): its records, the newest readable
// time among them (times/site_times.h, in the definition's time zone), the
// services that signed them (codes/message_service.h).

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sites/results.h"
#include "sites/site_definition.h"
#include "sites/site_runs.h"
#include "text/types.h"

namespace sms {

// What a scan says of one number.
struct NumberScan {
  std::size_t index = 0;  // the number's place in the rows scanned, from 0
  Text number;            // as listed
  Text country;           // the row's 国家 cell
  // Its page brought no page to read; then nothing below is known.
  HttpFailure failure = HttpFailure::none;
  int status = 0;            // the HTTP status of the page; 0 without a response
  std::size_t messages = 0;  // the messages (records) on the page
  bool records_cut = false;  // more than kMaxPageRecords of them
  // The newest message is the one with the most recent readable time, the
  // first in page order of those as recent; on a page where no time reads,
  // its first message (the sites list the newest first).
  Text newest_time;  // its time as the site wrote it; "" on a page without messages
  std::optional<std::chrono::sys_seconds> newest_at;  // none when no time reads
  // From newest_at to the moment the page was read; 0 for a time a little
  // ahead of it (a site's clock running fast).
  std::optional<std::chrono::seconds> age;
  // The services that signed its messages, each once, the most recent
  // first (those of messages whose time does not read after the others, in
  // page order).
  std::vector<Text> services;
  // With ScanSettings::unused_by: whether a message of the page is from it
  // (its service, sender or content holds it, as --from matches); none
  // without, and for a page that brought none.
  std::optional<bool> used_by;

  bool answered() const { return failure == HttpFailure::none; }
  // Whether the newest message is at most span old; never for a number
  // whose age is unknown.
  bool active_within(std::chrono::seconds span) const { return age && *age <= span; }
};

struct ScanSettings {
  Text unused_by{};  // code page 936; "" asks nothing
  // No page is asked for before this: the end of a wait the site asked for
  // before the scan (SlowDownWaits::resume_at).
  std::chrono::steady_clock::time_point not_before{};
};

// What a scan tells whoever runs it, on the scan's thread, as it goes.
class ScanListener {
 public:
  virtual ~ScanListener() = default;

  // A number's page has ended: read, or brought no page. Each number is
  // told once, in the order the pages end; a stop leaves those not yet
  // asked for untold.
  virtual void page_read(NumberScan scan) = 0;

  // The site asked to be asked again later (rate_limited): no page is asked
  // for till result.wait is over, and the numbers it turned away are asked
  // again then, once. result is what a message run would give (its
  // failure_line says it); told once a wait.
  virtual void asked_to_wait(const MessageRunResult& result);
};

// Reads the message page of every row's number, over one pool of
// connections (at most the site's connections at once, each reused), and
// tells listener of each page as it ends; returns when every page is read,
// or soon after options.stop is requested (the pages under way fail as
// cancelled). The site's session is used as by any run: its start page is
// fetched first when none of its cookies would go with the pages, and one
// that brings no page fails every number with it.
void scan_numbers(const SiteTarget& site, std::span<const NumberRow> rows,
                  const RunOptions& options, const ScanSettings& settings, ScanListener& listener);

// An age as people read it: the largest unit of which one has passed, and
// how many of them, counted down ("3m" for 3 min 59 s).
enum class AgeUnit { seconds, minutes, hours, days };
struct RoundedAge {
  long long count = 0;
  AgeUnit unit = AgeUnit::seconds;

  bool operator==(const RoundedAge&) const = default;
};
RoundedAge rounded_age(std::chrono::seconds age);

// What a scan says of a number whose page answered with these records, read
// at read_at. Pure.
NumberScan summarise_page(const SiteDefinition& site, const ParsedRecords& records,
                          std::chrono::system_clock::time_point read_at,
                          const ScanSettings& settings);

// The order a scan's numbers are shown in, whatever order they came in: the
// most recent newest message first, numbers whose age is unknown (and those
// whose page brought none) last, the order of the rows among equals.
void order_by_newest(std::vector<NumberScan>& scans);

}  // namespace sms
