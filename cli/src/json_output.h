#pragma once

// The results of the runs as JSON, for --json: each function gives one value
// on one line, ending in "\n", UTF-8 throughout. Bytes that are not UTF-8
// (a phone number typed in another encoding) come out as U+FFFD.
//
//   rows     [{"index": 1, "country": "+86", "number": "13800000000"}, ...]
//   message  {"number": "...", "source": "...", "content": "...", "time": "...",
//             "code": "731508" or null, "service": "云途出行" or null}
//   inbox    [message, ...]
//   failure  {"interface": 3, "error": "connection", "line": "接口3：..."}
//            (a site in no slot: "site": "its-id" in place of "interface")
//            a number run adds the rows it got from the pages that did answer
//            and the pages that did not:
//            "rows": [...], "unanswered": [{"page": 3, "error": "timeout"}, ...]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sites/results.h"

namespace sms::cli {

// A line about a run (code page 936) in UTF-8, without its line break.
std::string report_text(const Text& line);

// A stable machine word for the kind of failure: "connection", "timeout",
// "name_resolution", "tls", "too_large", "headers_too_large", "cancelled",
// "object_creation", "other".
const char* failure_kind(HttpFailure failure);

// The country text without the spaces some sites put around it.
std::string rows_json(const std::vector<NumberRow>& rows);

// phone_number is the number as given on the command line, UTF-8.
std::string message_json(const std::string& phone_number, const Message& message);

// A message of the history: the message object, with the code and service
// the history found in it (code page 936; none when it holds none), "site"
// (its id) and "seen" (when this program first saw it,
// "2024-05-01T08:30:05Z").
std::string stored_message_json(const std::string& phone_number, const Message& message,
                                const std::optional<Text>& code, const std::optional<Text>& service,
                                const std::string& site_id, const std::string& seen);

// A number of the history: {"number", "site", "site_name", "messages",
// "last_seen"}. site_name is UTF-8.
std::string number_used_json(const std::string& phone_number, const std::string& site_id,
                             const std::string& site_name, std::int64_t messages,
                             const std::string& last_seen);

// The messages of one page as one array of message objects.
std::string messages_json(const std::string& phone_number, const std::vector<Message>& messages);

// For a run whose site did not answer (site_answered() false).
std::string failure_json(const MessageRunResult& result);
std::string failure_json(const NumberRunResult& result);

}  // namespace sms::cli
