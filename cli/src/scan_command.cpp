#include "scan_command.h"

#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "result_output.h"
#include "scan_output.h"
#include "sites/number_scan.h"
#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "sites/site_sessions.h"
#include "sites/slow_down_waits.h"
#include "text/codepage.h"

namespace sms::cli {
namespace {

// Gathers the numbers as their pages end, showing how far the scan has come
// and saying on stderr, once, a site's request to wait.
class Gathering final : public ScanListener {
 public:
  Gathering(std::size_t numbers, std::ostream& err, bool progress)
      : err_(err), progress_(err, progress, numbers) {
    scans_.reserve(numbers);
  }

  void page_read(NumberScan scan) override {
    scans_.push_back(std::move(scan));
    progress_.page_done();
  }

  void asked_to_wait(const MessageRunResult& result) override {
    progress_.clear();
    print_report_line(failure_line(result), err_);
  }

  std::vector<NumberScan> take() {
    progress_.clear();
    return std::move(scans_);
  }

 private:
  std::ostream& err_;
  ScanProgress progress_;
  std::vector<NumberScan> scans_;
};

// A span as it was most likely given: "90m", "2h", "1d".
std::string duration_text(std::chrono::seconds span) {
  const long long seconds = span.count();
  if (seconds % 86400 == 0) {
    return std::to_string(seconds / 86400) + "d";
  }
  if (seconds % 3600 == 0) {
    return std::to_string(seconds / 3600) + "h";
  }
  if (seconds % 60 == 0) {
    return std::to_string(seconds / 60) + "m";
  }
  return std::to_string(seconds) + "s";
}

// "200 numbers scanned: 3 pages did not answer, 12 used by 'Telegram' left out".
std::string summary_line(const Arguments& arguments, std::size_t numbers, std::size_t unanswered,
                         std::size_t used, std::size_t inactive) {
  std::vector<std::string> parts;
  if (unanswered > 0) {
    parts.push_back(std::to_string(unanswered) + (unanswered == 1 ? " page" : " pages") +
                    " did not answer");
  }
  if (used > 0) {
    parts.push_back(std::to_string(used) + " used by '" + arguments.unused_by + "' left out");
  }
  if (inactive > 0) {
    parts.push_back(std::to_string(inactive) + " not active within " +
                    duration_text(*arguments.active_within) + " left out");
  }
  if (parts.empty()) {
    return {};
  }
  std::string line = "sms-fetch: " + std::to_string(numbers) + " numbers scanned: ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    line += (i > 0 ? ", " : "") + parts[i];
  }
  return line + "\n";
}

int scan(const Arguments& arguments, const FetchSetup& setup, std::ostream& out, std::ostream& err,
         const std::stop_token& stop, bool progress) {
  // One session for the command's life: the list's cookies go with the pages.
  const RunOptions options{
      .stop = stop, .proxy = setup.proxy, .sessions = std::make_shared<SiteSessions>()};
  const SiteTarget& site = setup.site.target;
  const NumberRunResult list = fetch_numbers(site, options);
  for (const Text& line : number_run_lines(list)) {
    print_report_line(line, err);
  }
  if (!list.unanswered.empty()) {
    SampleSitesHint(setup).after(list.unanswered.front().failure, err);
  }
  const int status = list.site_answered() ? 0 : 1;
  if (list.rows.empty() || stop.stop_requested()) {
    return status;
  }
  // A list page that asked to wait is waited for, as its line said.
  SlowDownWaits waits;
  waits.note(site, list);
  Gathering gathering(list.rows.size(), err, progress);
  scan_numbers(
      site, list.rows, options,
      {.unused_by = utf8_to_ansi(arguments.unused_by), .not_before = waits.resume_at(site)},
      gathering);
  // The pages' cookies past the session's bounds, said once as every
  // command says it: the session ends with the command, so now or never.
  if (site.definition.session.cookies &&
      options.sessions->of(site.definition, site.base_url)->jar.take_bound_notice()) {
    NumberRunResult bounded;
    bounded.interface_number = list.interface_number;
    bounded.site_id = list.site_id;
    bounded.site_name = list.site_name;
    bounded.cookies_bounded = true;
    print_report_line(cookie_bound_line(bounded), err);
  }
  std::vector<NumberScan> scans = gathering.take();
  // Interrupted: the numbers never asked for are said as cancelled.
  std::vector<bool> told(list.rows.size(), false);
  for (const NumberScan& scan_of_one : scans) {
    told[scan_of_one.index] = true;
  }
  for (std::size_t row = 0; row < told.size(); ++row) {
    if (!told[row]) {
      NumberScan untold;
      untold.index = row;
      untold.number = list.rows[row].number;
      untold.country = list.rows[row].country;
      untold.failure = HttpFailure::cancelled;
      scans.push_back(std::move(untold));
    }
  }
  order_by_newest(scans);

  std::string printed;
  std::size_t unanswered = 0;
  std::size_t used = 0;
  std::size_t inactive = 0;
  for (const NumberScan& scan_of_one : scans) {
    // Nothing is known of a page that brought none: it is printed, whatever
    // is asked.
    if (!scan_of_one.answered()) {
      ++unanswered;
    } else if (scan_of_one.used_by.value_or(false)) {
      ++used;
      continue;
    } else if (arguments.active_within && !scan_of_one.active_within(*arguments.active_within)) {
      ++inactive;
      continue;
    }
    printed += arguments.json ? scan_json(scan_of_one) : scan_line(scan_of_one);
  }
  out << printed;
  out.flush();
  const std::string summary = summary_line(arguments, scans.size(), unanswered, used, inactive);
  if (!summary.empty()) {
    err << summary;
    err.flush();
  }
  return status;
}

}  // namespace

int run_scan(const Arguments& arguments, const FetchSetup& setup, std::ostream& out,
             std::ostream& err, std::stop_token stop, bool progress) {
  try {
    return scan(arguments, setup, out, err, stop, progress);
  } catch (const std::exception& error) {
    // A library the scan needs (ICU's calendar) could not be had.
    err << "sms-fetch: " << error.what() << "\n";
    err.flush();
    return 1;
  }
}

}  // namespace sms::cli
