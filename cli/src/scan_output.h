#pragma once

// How sms-fetch shows a scan: one line per number on stdout (tab-separated,
// or one JSON object), the progress line and the summary on stderr.
//
//   17012345678  +86  10  2024-05-01 08:30:05  3m  云途出行,Telegram
//   17012345679  +86  -                        ?                      timeout
//
//   {"number": "17012345678", "country": "+86", "messages": 10,
//    "newest_time": "2024-05-01 08:30:05", "age_seconds": 187,
//    "services": ["云途出行", "Telegram"], "used_by": false, "error": null}

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "sites/number_scan.h"

namespace sms::cli {

// "45s", "3m", "2h", "5d"; "?" when unknown.
std::string age_text(const std::optional<std::chrono::seconds>& age);

// The number's line, ending in LF: number, country, messages, the newest
// message's time as the site wrote it, its age and the services separated
// by commas; a number whose page brought no page has "-" for its messages,
// "?" for its age and a seventh field, the failure's kind.
std::string scan_line(const NumberScan& scan);

// The number as one JSON object on a line.
std::string scan_json(const NumberScan& scan);

// The line on stderr that says how far a scan has come, kept up to date in
// place, on a terminal only; redrawn at most ten times a second.
class ScanProgress {
 public:
  ScanProgress(std::ostream& err, bool shown, std::size_t pages);
  void page_done();
  // Takes the line away, so that what follows starts on a clean line.
  void clear();

 private:
  void draw();

  std::ostream& err_;
  const bool shown_;
  const std::size_t pages_;
  std::size_t done_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_drawn_{};
};

}  // namespace sms::cli
