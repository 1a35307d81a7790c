// sms-fetch code: wait for a verification code and print it alone, for
// scripts: code=$(sms-fetch code -i 1 -n NUMBER --since-now).

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "codes/verification_code.h"
#include "commands.h"
#include "result_output.h"
#include "sites/new_messages.h"
#include "sites/run_report.h"
#include "sites/site_runs.h"
#include "sites/site_sessions.h"
#include "sites/slow_down_waits.h"
#include "text/codepage.h"

namespace sms::cli {
namespace {

// Why the wait ended without a code, said on stderr.
std::string no_code_line(const Arguments& arguments, bool interrupted) {
  if (interrupted) {
    return "sms-fetch: stopped before a verification code came\n";
  }
  if (arguments.timeout.count() == 0) {
    return "sms-fetch: no verification code at the first fetch\n";
  }
  return "sms-fetch: no verification code within " + std::to_string(arguments.timeout.count()) +
         " s\n";
}

}  // namespace

int run_code(const Arguments& arguments, const FetchSetup& setup, KeptHistory& history,
             std::ostream& out, std::ostream& err, std::stop_token stop) {
  const auto start = std::chrono::steady_clock::now();
  const Text phone_number = utf8_to_ansi(arguments.number);

  // Ends the wait and the request in flight: an interrupt, or the time-out.
  std::stop_source ending;
  const std::stop_callback forward(stop, [&ending] { ending.request_stop(); });
  std::jthread clock;
  if (arguments.timeout.count() > 0) {
    clock = std::jthread([&ending, deadline = start + arguments.timeout](std::stop_token done) {
      if (!StoppableWait(std::move(done)).wait_until(deadline)) {
        ending.request_stop();
      }
    });
  }

  StoppableWait wait(ending.get_token());
  SampleSitesHint hint(setup);
  const MessageFilter wanted(arguments.from);
  const std::string& site_id = setup.site.target.definition.id;
  NewMessages seen;
  bool said_cut = false;
  const RunOptions options{.stop = ending.get_token(),
                           .proxy = setup.proxy,
                           .sessions = std::make_shared<SiteSessions>()};
  SlowDownWaits slow_down;  // a site that asked to be asked later is left alone till then
  auto next_run = start;
  for (int run = 0;; ++run) {
    next_run = std::max(next_run, slow_down.resume_at(setup.site.target));
    if (run > 0 && (arguments.timeout.count() == 0 || wait.wait_until(next_run))) {
      break;
    }
    next_run += kPollingPeriod;
    const MessageRunResult result = fetch_message(setup.site.target, phone_number, options);
    if (!result.message && ending.stop_requested()) {
      break;  // cut short on purpose: the time is up, or the user stopped it
    }
    slow_down.note(setup.site.target, result);
    print_report_line(cookie_bound_line(result), err);
    if (!result.message) {
      print_report_line(failure_line(result), err);
      hint.after(result.failure, err);
      continue;  // tried again at the next fetch
    }
    if (!said_cut && result.records_cut) {
      said_cut = true;
      print_report_line(cut_records_line(result), err);
    }
    // Everything on the page at the first answered fetch was already there;
    // without --since-now its newest message counts all the same.
    const bool first = !seen.started();
    std::vector<Message> candidates = seen.take(site_id, phone_number, result.records);
    if (first && !arguments.since_now) {
      candidates.push_back(result.records.empty() ? *result.message : result.records.front());
    }
    for (const Message& message : candidates) {
      if (!wanted.takes(message)) {
        continue;  // someone else's
      }
      if (const auto code = find_verification_code(message.content)) {
        out << ansi_to_utf8(code->code) << "\n";
        out.flush();
        history.keep(result, phone_number);
        return 0;
      }
    }
    history.keep(result, phone_number);
  }
  err << no_code_line(arguments, stop.stop_requested());
  err.flush();
  return kExitNoCode;
}

}  // namespace sms::cli
