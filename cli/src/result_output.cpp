#include "result_output.h"

#include <ostream>

#include "json_output.h"
#include "sites/run_report.h"
#include "sites/sample_sites_hint.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms::cli {

void print_report_line(const Text& line, std::ostream& err) {
  if (line.empty()) {
    return;
  }
  err << "sms-fetch: " << report_text(line) << "\n";
  err.flush();
}

namespace {

// The window's log entry, with the line ends of a Linux tool: every line
// ends in LF, the message's own line breaks too.
std::string printed_entry(const std::string& phone_number, const Message& message) {
  // The number is converted to code page 936 to match the message, and the finished entry goes
  // back to UTF-8 as a whole.
  return ansi_to_utf8(
      replace_text(message_entry(utf8_to_ansi(phone_number), message), "\r\n", "\n"));
}

}  // namespace

void print_message_result(const MessageRunResult& result, const std::string& phone_number,
                          Format format, std::ostream& out, std::ostream& err) {
  if (result.message) {
    out << (format == Format::json ? message_json(phone_number, *result.message)
                                   : printed_entry(phone_number, *result.message));
    out.flush();
  } else {
    if (format == Format::json) {
      out << failure_json(result);
      out.flush();
    }
    print_report_line(failure_line(result), err);
  }
  print_report_line(cookie_bound_line(result), err);
}

void print_messages(const std::vector<Message>& messages, const std::string& phone_number,
                    Format format, std::ostream& out) {
  if (format == Format::json) {
    out << messages_json(phone_number, messages);
    out.flush();
    return;
  }
  print_each_message(messages, phone_number, format, out);
}

void print_each_message(const std::vector<Message>& messages, const std::string& phone_number,
                        Format format, std::ostream& out) {
  std::string printed;
  for (const Message& message : messages) {
    printed += format == Format::json ? message_json(phone_number, message)
                                      : printed_entry(phone_number, message);
  }
  out << printed;
  out.flush();
}

void print_number_result(const NumberRunResult& result, Format format, std::ostream& out,
                         std::ostream& err) {
  if (format == Format::json) {
    out << (result.site_answered() ? rows_json(result.rows) : failure_json(result));
  } else {
    std::string rows;
    // Rows from the pages that answered are printed even when the run counts as failed; unlike
    // JSON, this uses the row's own sequence and leaves the country untrimmed.
    for (const NumberRow& row : result.rows) {
      rows += ansi_to_utf8(row.sequence);
      rows += '\t';
      rows += ansi_to_utf8(row.country);
      rows += '\t';
      rows += ansi_to_utf8(row.number);
      rows += '\n';
    }
    out << rows;
  }
  out.flush();
  for (const Text& line : number_run_lines(result)) {
    print_report_line(line, err);
  }
}

void SampleSitesHint::after(HttpFailure failure, std::ostream& err) {
  if (said_ || !sample_sites_hint_applies(setup_.site, failure)) {
    return;
  }
  said_ = true;
  err << "sms-fetch: " << sample_sites_hint_text(setup_.settings_file, setup_.sites_folder) << "\n";
  err.flush();
}

}  // namespace sms::cli
