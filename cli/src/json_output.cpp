#include "json_output.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "codes/message_service.h"
#include "codes/verification_code.h"
#include "sites/run_report.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::cli {
namespace {

using json = nlohmann::ordered_json;

std::string line_of(const json& value) {
  // Indent -1 gives the compact form, and line breaks inside strings are escaped, so the only real
  // one is the final "\n". With the default strict handler, dump would throw on invalid UTF-8
  // instead of replacing it.
  return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

json rows_value(const std::vector<NumberRow>& rows) {
  // Made an array explicitly so that no rows give [] and not null.
  json array = json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The runs number the rows from 1, top row first.
    array.push_back({{"index", i + 1},
                     {"country", ansi_to_utf8(trim_spaces(rows[i].country))},
                     {"number", ansi_to_utf8(rows[i].number)}});
  }
  return array;
}

// A failure names the interface of a site in a slot, any other site by its id.
template <typename Result>
json failure_head(const Result& result) {
  // Filled before the callers add their own keys, so "interface" or "site" comes first in the
  // output.
  json head = json::object();
  if (result.interface_number > 0) {
    head["interface"] = result.interface_number;
  } else {
    head["site"] = result.site_id;
  }
  return head;
}

}  // namespace

std::string report_text(const Text& line) {
  std::string text = ansi_to_utf8(line);
  // Strips every trailing CR and LF, so "a\r\n\r\n" becomes "a"; breaks inside the text stay. A
  // text of breaks alone ends up empty, which the empty() test catches before back() is called.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

const char* failure_kind(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::object_creation:
      return "object_creation";
    case HttpFailure::name_resolution:
      return "name_resolution";
    case HttpFailure::connection:
      return "connection";
    case HttpFailure::tls:
      return "tls";
    case HttpFailure::timeout:
      return "timeout";
    case HttpFailure::cancelled:
      return "cancelled";
    case HttpFailure::too_large:
      return "too_large";
    case HttpFailure::headers_too_large:
      return "headers_too_large";
    case HttpFailure::proxy_auth:
      return "proxy_auth";
    case HttpFailure::proxy_connection:
      return "proxy_connection";
    case HttpFailure::proxy_name_resolution:
      return "proxy_name_resolution";
    case HttpFailure::rate_limited:
      return "rate_limited";
    case HttpFailure::blocked:
      return "blocked";
    case HttpFailure::option_refused:
      return "option_refused";
    case HttpFailure::none:
    case HttpFailure::other:
      break;
  }
  return "other";
}

std::string rows_json(const std::vector<NumberRow>& rows) {
  return line_of(rows_value(rows));
}

namespace {

json message_object(const std::string& phone_number, const Message& message) {
  const auto code = find_verification_code(message.content);
  const auto service = find_service(message.content);
  return {{"number", phone_number},
          {"source", ansi_to_utf8(message.source)},
          {"content", ansi_to_utf8(message.content)},
          {"time", ansi_to_utf8(message.time)},
          {"code", code ? json(ansi_to_utf8(code->code)) : json(nullptr)},
          {"service", service ? json(ansi_to_utf8(*service)) : json(nullptr)}};
}

}  // namespace

std::string message_json(const std::string& phone_number, const Message& message) {
  return line_of(message_object(phone_number, message));
}

std::string stored_message_json(const std::string& phone_number, const Message& message,
                                const std::optional<Text>& code, const std::optional<Text>& service,
                                const std::string& site_id, const std::string& seen) {
  // The history found code and service when it stored the message.
  return line_of({{"number", phone_number},
                  {"source", ansi_to_utf8(message.source)},
                  {"content", ansi_to_utf8(message.content)},
                  {"time", ansi_to_utf8(message.time)},
                  {"code", code ? json(ansi_to_utf8(*code)) : json(nullptr)},
                  {"service", service ? json(ansi_to_utf8(*service)) : json(nullptr)},
                  {"site", site_id},
                  {"seen", seen}});
}

std::string number_used_json(const std::string& phone_number, const std::string& site_id,
                             const std::string& site_name, std::int64_t messages,
                             const std::string& last_seen) {
  return line_of({{"number", phone_number},
                  {"site", site_id},
                  {"site_name", site_name},
                  {"messages", messages},
                  {"last_seen", last_seen}});
}

std::string messages_json(const std::string& phone_number, const std::vector<Message>& messages) {
  json list = json::array();
  for (const Message& message : messages) {
    list.push_back(message_object(phone_number, message));
  }
  return line_of(list);
}

std::string failure_json(const MessageRunResult& result) {
  json failure = failure_head(result);
  failure["error"] = failure_kind(result.failure);
  if (result.failure == HttpFailure::rate_limited) {
    failure["wait_seconds"] = result.wait.count();
  }
  failure["line"] = report_text(failure_line(result));
  return line_of(failure);
}

std::string failure_json(const NumberRunResult& result) {
  json unanswered = json::array();
  for (const UnansweredPage& page : result.unanswered) {
    unanswered.push_back({{"page", page.page}, {"error", failure_kind(page.failure)}});
  }
  const HttpFailure first =
      result.unanswered.empty() ? HttpFailure::other : result.unanswered.front().failure;
  // The kind the line tells: a site that asks to wait or checks browsers
  // does so for the whole list.
  const auto among = [&result](HttpFailure kind) {
    return std::any_of(result.unanswered.begin(), result.unanswered.end(),
                       [kind](const UnansweredPage& page) { return page.failure == kind; });
  };
  const HttpFailure told = among(HttpFailure::rate_limited) ? HttpFailure::rate_limited
                           : among(HttpFailure::blocked)    ? HttpFailure::blocked
                                                            : first;
  json failure = failure_head(result);
  failure["error"] = failure_kind(told);
  if (told == HttpFailure::rate_limited) {
    failure["wait_seconds"] = result.wait.count();
  }
  failure["line"] = report_text(failure_line(result));
  failure["rows"] = rows_value(result.rows);
  failure["unanswered"] = std::move(unanswered);
  return line_of(failure);
}

}  // namespace sms::cli
