#include "commands.h"

#include <chrono>
#include <ostream>

#include "collecting_controls.h"
#include "sites/run_outcome.h"
#include "text/codepage.h"

namespace sms::cli {
namespace {

constexpr auto kPollingPeriod = std::chrono::milliseconds(4000);

// The run's log lines: an entry goes to out as it stands, an error line to err
// without its line break and with the program's name in front.
void print_log(CollectingControls& controls, bool site_answered, std::ostream& out,
               std::ostream& err) {
  for (const Text& text : controls.take_log()) {
    if (site_answered) {
      out << ansi_to_utf8(text);
    } else {
      std::string line = ansi_to_utf8(text);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
      }
      err << "sms-fetch: " << line << "\n";
    }
  }
  out.flush();
  err.flush();
}

}  // namespace

void StopSignal::request_stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool StopSignal::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return stopped_.load(); });
}

int run_numbers(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err) {
  CollectingControls controls;
  const RunOutcome outcome =
      run_number_scraper(arguments.interface_number, SiteContext{urls, controls});
  for (const ListRow& row : controls.rows()) {
    out << ansi_to_utf8(row.sequence) << '\t' << ansi_to_utf8(row.country) << '\t'
        << ansi_to_utf8(row.number) << '\n';
  }
  print_log(controls, false, out, err);  // a number run logs only its error line
  return outcome.site_answered() ? 0 : 1;
}

int run_message(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err) {
  CollectingControls controls(utf8_to_ansi(arguments.number));
  const RunOutcome outcome =
      run_message_scraper(arguments.interface_number, SiteContext{urls, controls});
  print_log(controls, outcome.site_answered(), out, err);
  return outcome.site_answered() ? 0 : 1;
}

int run_watch(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
              std::ostream& err, StopSignal& stop) {
  CollectingControls controls(utf8_to_ansi(arguments.number));
  int status = 0;
  auto next_run = std::chrono::steady_clock::now();
  for (int run = 0; !arguments.count || run < *arguments.count; ++run) {
    if (run > 0 && stop.wait_until(next_run)) {
      break;
    }
    next_run += kPollingPeriod;
    const RunOutcome outcome =
        run_message_scraper(arguments.interface_number, SiteContext{urls, controls});
    if (stop.stop_requested()) {
      break;  // the run was cut short on purpose; its result means nothing
    }
    print_log(controls, outcome.site_answered(), out, err);
    if (!outcome.site_answered()) {
      status = 1;
    }
  }
  return status;
}

}  // namespace sms::cli
