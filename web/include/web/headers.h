#pragma once

// Request header texts: default headers, re-casing and splitting into the
// name/value pairs handed to libcurl.

#include <utility>
#include <vector>

#include "text/types.h"

namespace sms {

// Appends the default headers the header text lacks, each marker searched
// ignoring case in the text as extended so far: Accept, Referer (the url),
// Accept-Language, User-Agent, and for method 1 the form Content-Type.
Text complete_default_headers(const Text& header_text, const Text& url, int method);

// Every line holding a colon, with the first letter of its name and every
// letter after a dash in the name upper-cased; lines without a colon dropped;
// joined by CR LF without a trailing one.
Text capitalize_header_names(const Text& header_text);

// The text with its first character upper-cased (ASCII letters only).
Text capitalize_first(const Text& text);

// The text before / after the first ":" of the line, trimmed; "" without colon.
Text header_name(const Text& line);
Text header_value(const Text& line);

using HeaderPair = std::pair<Text, Text>;

// The (name, value) pairs to send for a header text, in order. A text without
// CR LF is one line, sent as it is; otherwise empty lines and the exact line
// "Connection: keep-alive" are skipped.
std::vector<HeaderPair> header_pairs_to_send(const Text& header_text);

// "Basic " + Base64 of "user:password".
Text proxy_authorization_value(const Text& user, const Text& password);

}  // namespace sms
