#pragma once

// The program's code page 936 texts at the libcurl edge, where everything is
// UTF-8.

#include <optional>
#include <string>

#include "text/types.h"
#include "web/headers.h"

namespace sms::detail {

// The url as UTF-8, its non-ASCII bytes, spaces and control characters
// percent-encoded (as a browser sends them); everything else, existing
// escapes included, unchanged.
std::string url_for_wire(const Text& url);

// The CURLOPT_HTTPHEADER entry for a header: "Name: value", or "Name;" for an
// empty value (libcurl reads "Name:" as "do not send Name"). nullopt for a
// header no request may carry: an empty name, or a line break in the name or
// value, which would smuggle in a header of its own.
std::optional<std::string> header_entry_for_wire(const HeaderPair& header);

// One header line as libcurl delivers it (UTF-8, line end included), as the
// "Name: value" text of the program; nullopt for the blank line ending the
// header block and for a line without a colon.
std::optional<Text> response_header_line_as_text(const std::string& wire_line);

// The value of a Set-Cookie line as libcurl delivers it, whatever the letter
// case of the name, as sent (no conversion), the blanks around it trimmed;
// nullopt for any other line.
std::optional<std::string> set_cookie_value(const std::string& wire_line);

// A header continuation line (one that starts with a space or a tab) as the
// text to append to the header line before it.
Text continuation_as_text(const std::string& wire_line);

}  // namespace sms::detail
