#include "commands.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "codes/message_filter.h"
#include "result_output.h"
#include "sites/new_messages.h"
#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "sites/site_sessions.h"
#include "sites/slow_down_waits.h"
#include "text/codepage.h"

namespace sms::cli {
namespace {

Format format_of(const Arguments& arguments) {
  return arguments.json ? Format::json : Format::text;
}

}  // namespace

MessageFilter::MessageFilter(const std::string& from) : from_(utf8_to_ansi(from)) {}

bool MessageFilter::takes(const Message& message) const {
  return message_is_from(from_, message.source, message.content);
}

StoppableWait::StoppableWait(std::stop_token stop) : stop_(std::move(stop)) {}

bool StoppableWait::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The predicate is constantly false, so a spurious wakeup goes back to waiting and the first
  // operand is false even after a stop; stop_requested() gives the answer.
  return changed_.wait_until(lock, stop_, deadline, [] { return false; }) || stop_.stop_requested();
}

int run_numbers(const Arguments& arguments, const FetchSetup& setup, std::ostream& out,
                std::ostream& err) {
  const NumberRunResult result = fetch_numbers(setup.site.target, {.proxy = setup.proxy});
  print_number_result(result, format_of(arguments), out, err);
  if (!result.unanswered.empty()) {
    SampleSitesHint(setup).after(result.unanswered.front().failure, err);
  }
  return result.site_answered() ? 0 : 1;
}

int run_message(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
                std::ostream& out, std::ostream& err) {
  const Text phone_number = utf8_to_ansi(arguments.number);
  const MessageRunResult result =
      fetch_message(setup.site.target, phone_number, {.proxy = setup.proxy});
  if (result.message && !MessageFilter(arguments.from).takes(*result.message)) {
    err << "sms-fetch: the newest message is not from '" << arguments.from << "'\n";
    err.flush();
    history.keep(result, phone_number);
    return 0;
  }
  print_message_result(result, arguments.number, format_of(arguments), out, err);
  SampleSitesHint(setup).after(result.failure, err);
  history.keep(result, phone_number);
  return result.site_answered() ? 0 : 1;
}

int run_inbox(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
              std::ostream& out, std::ostream& err) {
  const Text phone_number = utf8_to_ansi(arguments.number);
  const MessageRunResult result =
      fetch_message(setup.site.target, phone_number, {.proxy = setup.proxy});
  if (!result.site_answered()) {
    print_message_result(result, arguments.number, format_of(arguments), out, err);
    SampleSitesHint(setup).after(result.failure, err);
    return 1;
  }
  print_report_line(cut_records_line(result), err);
  print_report_line(cookie_bound_line(result), err);
  const MessageFilter wanted(arguments.from);
  std::vector<Message> kept;
  for (const Message& record : result.records) {
    if (wanted.takes(record)) {
      kept.push_back(record);
    }
  }
  print_messages(kept, arguments.number, format_of(arguments), out);
  if (kept.empty()) {
    err << (result.records.empty()
                ? "sms-fetch: the page holds no message\n"
                : "sms-fetch: no message on the page is from '" + arguments.from + "'\n");
    err.flush();
  }
  history.keep(result, phone_number);
  return 0;
}

int run_watch(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
              std::ostream& out, std::ostream& err, std::stop_token stop) {
  const Text phone_number = utf8_to_ansi(arguments.number);
  const MessageFilter wanted(arguments.from);
  StoppableWait wait(stop);
  SampleSitesHint hint(setup);
  NewMessages seen;  // for --new-only
  bool said_cut = false;
  int status = 0;
  const RunOptions options{
      .stop = stop, .proxy = setup.proxy, .sessions = std::make_shared<SiteSessions>()};
  SlowDownWaits slow_down;  // a site that asked to be asked later is left alone till then
  auto next_run = std::chrono::steady_clock::now();
  for (int run = 0; !arguments.count || run < *arguments.count; ++run) {
    next_run = std::max(next_run, slow_down.resume_at(setup.site.target));
    if (run > 0 && wait.wait_until(next_run)) {
      break;
    }
    next_run += kPollingPeriod;
    const MessageRunResult result = fetch_message(setup.site.target, phone_number, options);
    if (stop.stop_requested()) {
      break;  // the run was cut short on purpose; its result means nothing
    }
    slow_down.note(setup.site.target, result);
    if (!result.site_answered()) {
      status = 1;
      print_message_result(result, arguments.number, format_of(arguments), out, err);
      hint.after(result.failure, err);
      continue;
    }
    if (arguments.new_only && !said_cut && result.records_cut) {
      said_cut = true;
      print_report_line(cut_records_line(result), err);
    }
    if (!arguments.new_only || !seen.started()) {
      // What 'message' prints; with --new-only, the first answered fetch's,
      // and every record on that page counts as seen.
      if (arguments.new_only) {
        seen.take(setup.site.target.definition.id, phone_number, result.records);
      }
      if (wanted.takes(*result.message)) {
        print_message_result(result, arguments.number, format_of(arguments), out, err);
      }
      history.keep(result, phone_number);
      continue;
    }
    print_report_line(cookie_bound_line(result), err);
    std::vector<Message> fresh;
    for (Message& record :
         seen.take(setup.site.target.definition.id, phone_number, result.records)) {
      if (wanted.takes(record)) {
        fresh.push_back(std::move(record));
      }
    }
    print_each_message(fresh, arguments.number, format_of(arguments), out);
    history.keep(result, phone_number);
  }
  return status;
}

}  // namespace sms::cli
