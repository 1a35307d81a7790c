#include "history_command.h"

#include <ctime>
#include <ostream>
#include <string>

#include "history/history_location.h"
#include "history/history_store.h"
#include "json_output.h"
#include "kept_history.h"
#include "result_output.h"
#include "text/codepage.h"

namespace sms::cli {
namespace {

// "2024-05-01T08:30:05Z".
std::string utc_text(HistoryClock::time_point time) {
  return sms::utc_text(time, "%Y-%m-%dT%H:%M:%SZ");
}

HistoryQuery query_of(const Arguments& arguments) {
  return {.number = utf8_to_ansi(arguments.number),
          .site_id = arguments.site,
          .from = utf8_to_ansi(arguments.from),
          .since = arguments.since,
          .codes_only = arguments.codes_only,
          .limit = arguments.limit};
}

// What was asked for, for the line that says nothing matched.
std::string asked(const Arguments& arguments) {
  std::string what;
  if (!arguments.number.empty()) {
    what += " for " + arguments.number;
  }
  if (!arguments.site.empty()) {
    what += " on " + arguments.site;
  }
  if (!arguments.from.empty()) {
    what += " from '" + arguments.from + "'";
  }
  return what;
}

void print_entries(HistoryStore& store, const Arguments& arguments, std::ostream& out,
                   std::ostream& err) {
  bool any = false;
  store.each(query_of(arguments), [&](const HistoryEntry& entry) {
    any = true;
    const Message message{entry.message.source, entry.message.content, entry.message.time};
    const std::string number = ansi_to_utf8(entry.number);
    if (arguments.json) {
      out << stored_message_json(number, message, entry.code, entry.service, entry.site_id,
                                 utc_text(entry.seen));
    } else {
      print_each_message({message}, number, Format::text, out);
    }
    return static_cast<bool>(out);
  });
  out.flush();
  if (!any) {
    err << "sms-fetch: no message in the history" << asked(arguments) << "\n";
  }
}

void print_numbers(HistoryStore& store, const Arguments& arguments, std::ostream& out,
                   std::ostream& err) {
  const std::vector<HistoryNumber> numbers = store.numbers(query_of(arguments));
  for (const HistoryNumber& used : numbers) {
    const std::string number = ansi_to_utf8(used.number);
    if (arguments.json) {
      out << number_used_json(number, used.site_id, used.site_name, used.messages,
                              utc_text(used.last_seen));
    } else {
      out << number << '\t' << used.site_id << '\t' << used.site_name << '\t' << used.messages
          << '\t' << utc_text(used.last_seen) << '\n';
    }
  }
  out.flush();
  if (numbers.empty()) {
    err << "sms-fetch: no number in the history received a message" << asked(arguments) << "\n";
  }
}

}  // namespace

int run_history(const Arguments& arguments, const HistorySettings& settings, std::ostream& out,
                std::ostream& err) {
  if (!settings.keep) {
    err << "sms-fetch: the history is off (keep = false in the settings file's [history])\n";
    return 1;
  }
  const std::filesystem::path file = default_history_path();
  if (file.empty()) {
    err << "sms-fetch: the history has no place: neither XDG_DATA_HOME nor HOME is set\n";
    return 1;
  }
  if (!std::filesystem::exists(file)) {
    err << "sms-fetch: the history is empty: nothing was kept yet (" << file.string() << ")\n";
    return 0;
  }
  HistoryStore::Opened opened = HistoryStore::open(file, {.keep_days = settings.keep_days});
  if (opened.notice) {
    say_history_fault(*opened.notice, err);
  }
  if (!opened.store) {
    say_history_fault(*opened.fault, err);
    return 1;
  }
  try {
    if (arguments.numbers_used) {
      print_numbers(*opened.store, arguments, out, err);
    } else {
      print_entries(*opened.store, arguments, out, err);
    }
  } catch (const HistoryFailure& failure) {
    say_history_fault(failure.fault(), err);
    return 1;
  }
  return 0;
}

}  // namespace sms::cli
