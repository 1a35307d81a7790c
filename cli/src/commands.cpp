#include "commands.h"

#include <ostream>
#include <utility>

#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "text/codepage.h"

namespace sms::cli {
namespace {

constexpr auto kPollingPeriod = std::chrono::milliseconds(4000);

// A line about a run goes to err without its line break, after the program's
// name.
void print_failure(const Text& line, std::ostream& err) {
  std::string text = ansi_to_utf8(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  err << "sms-fetch: " << text << "\n";
  err.flush();
}

// The entry of an answered run on out, the failure line of another on err.
void print_message_result(const MessageRunResult& result, const Text& phone_number,
                          std::ostream& out, std::ostream& err) {
  if (result.message) {
    out << ansi_to_utf8(message_entry(phone_number, *result.message));
    out.flush();
  } else {
    print_failure(failure_line(result), err);
  }
}

}  // namespace

StoppableWait::StoppableWait(std::stop_token stop) : stop_(std::move(stop)) {}

bool StoppableWait::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, stop_, deadline, [] { return false; }) || stop_.stop_requested();
}

int run_numbers(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err) {
  const NumberRunResult result = fetch_numbers(arguments.interface_number, urls);
  std::string rows;
  for (const NumberRow& row : result.rows) {
    rows += ansi_to_utf8(row.sequence);
    rows += '\t';
    rows += ansi_to_utf8(row.country);
    rows += '\t';
    rows += ansi_to_utf8(row.number);
    rows += '\n';
  }
  out << rows;
  out.flush();
  for (const Text& line : number_run_lines(result)) {
    print_failure(line, err);
  }
  return result.site_answered() ? 0 : 1;
}

int run_message(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
                std::ostream& err) {
  const Text phone_number = utf8_to_ansi(arguments.number);
  const MessageRunResult result = fetch_message(arguments.interface_number, urls, phone_number);
  print_message_result(result, phone_number, out, err);
  return result.site_answered() ? 0 : 1;
}

int run_watch(const Arguments& arguments, const SiteUrls& urls, std::ostream& out,
              std::ostream& err, std::stop_token stop) {
  const Text phone_number = utf8_to_ansi(arguments.number);
  StoppableWait wait(stop);
  int status = 0;
  auto next_run = std::chrono::steady_clock::now();
  for (int run = 0; !arguments.count || run < *arguments.count; ++run) {
    if (run > 0 && wait.wait_until(next_run)) {
      break;
    }
    next_run += kPollingPeriod;
    const MessageRunResult result =
        fetch_message(arguments.interface_number, urls, phone_number, {.stop = stop});
    if (stop.stop_requested()) {
      break;  // the run was cut short on purpose; its result means nothing
    }
    print_message_result(result, phone_number, out, err);
    if (!result.site_answered()) {
      status = 1;
    }
  }
  return status;
}

}  // namespace sms::cli
