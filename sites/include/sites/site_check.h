#pragma once

// Whether a site works, and if not, why: its number pages and then the first
// number's message page, fetched as the runs fetch them (the same requests,
// the same time limits, the same session), timed, and read for the markers
// they lack and the charset they declare.

#include <chrono>
#include <optional>
#include <vector>

#include "sites/page_charset.h"
#include "sites/page_parsers.h"
#include "sites/results.h"
#include "sites/site_runs.h"

namespace sms {

enum class SiteVerdict {
  works,           // numbers listed, and the first one's sender, content and time found
  no_answer,       // a page brought no HTTP response
  error_page,      // a page answered with a status other than 200 and without what was sought
  layout_changed,  // a page answered 200 but its markers are not there
  rate_limited,    // the site asked to be asked later (429, or 503 with Retry-After)
  blocked,         // the site puts a browser check in front of its pages
};

struct SiteProbe {
  std::string id;
  int interface_number = 0;  // the slot 1..4, 0 for none

  // The number list: the run's result, how long it took, and the markers
  // that kept the pages from giving rows.
  NumberRunResult numbers;
  std::chrono::milliseconds numbers_time{};
  std::vector<MissingMarker> numbers_missing;
  // The list's first page declares a charset the definition does not read
  // it in.
  std::optional<CharsetMismatch> numbers_charset;

  // The message page of the first number listed; none when no number was.
  std::optional<Text> first_number;
  std::optional<MessageRunResult> message;
  std::chrono::milliseconds message_time{};
  MessagePageReading message_reading;              // what the answered page gave
  std::optional<CharsetMismatch> message_charset;  // as numbers_charset

  SiteVerdict verdict = SiteVerdict::no_answer;

  bool works() const { return verdict == SiteVerdict::works; }
};

SiteProbe probe_site(const SiteTarget& site, const RunOptions& options = {});

// Every site probed at the same time; the probes in the order of sites.
std::vector<SiteProbe> probe_sites(const std::vector<SiteTarget>& sites,
                                   const RunOptions& options = {});

}  // namespace sms
