#pragma once

// How sms-fetch shows a run's result: the result on stdout (as people read it,
// or as JSON), the lines about a run on stderr after the program's name.

#include <iosfwd>
#include <string>
#include <vector>

#include "site_settings.h"
#include "sites/results.h"
#include "text/types.h"

namespace sms::cli {

enum class Format { text, json };

// A line about a run (code page 936, its line break dropped) on err; nothing
// for an empty line.
void print_report_line(const Text& line, std::ostream& err);

// The message as a log entry or a JSON object on out; for a site that did
// not answer, its failure line on err and, with JSON, the failure object on
// out as well. phone_number is the number as given, UTF-8.
void print_message_result(const MessageRunResult& result, const std::string& phone_number,
                          Format format, std::ostream& out, std::ostream& err);

// The messages of one page as log entries, or as one JSON array.
void print_messages(const std::vector<Message>& messages, const std::string& phone_number,
                    Format format, std::ostream& out);

// Each message as a result of its own: a log entry, or a JSON object on a
// line of its own.
void print_each_message(const std::vector<Message>& messages, const std::string& phone_number,
                        Format format, std::ostream& out);

// The rows (tab-separated lines, or one JSON array) on out, and every line
// the run gives people to read on err. With JSON, a run with pages
// unanswered is shown as one failure object holding the rows it got.
void print_number_result(const NumberRunResult& result, Format format, std::ostream& out,
                         std::ostream& err);

// The hint that the sample sites are not running, said on err the first time
// a failure of the setup's site calls for it (sample_sites_hint.h).
class SampleSitesHint {
 public:
  explicit SampleSitesHint(const FetchSetup& setup) : setup_(setup) {}
  void after(HttpFailure failure, std::ostream& err);

 private:
  const FetchSetup& setup_;
  bool said_ = false;
};

}  // namespace sms::cli
