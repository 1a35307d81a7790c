#pragma once

// The pages of the four interfaces read without any network: a response body
// becomes page text, and page text becomes rows or a message. Pure functions,
// safe on any thread.
//
//   parse_numbers(1, decode_page(body))   // the rows interface 1 lists
//   parse_message(3, decode_page(body))   // the first message on the page
//
// interface_number must be 1..4 (std::out_of_range otherwise).

#include <vector>

#include "sites/results.h"
#include "text/types.h"

namespace sms {

// A response body as page text: read up to its first zero byte, percent
// escapes decoded, UTF-8 converted to code page 936.
Text decode_page(const Bytes& body);

// The rows of the number list a page gives, top row first. For interface 4
// the page is its ten index pages joined end to end in page order.
ParsedNumbers parse_numbers(int interface_number, const Text& page);

// The first message of a number's page; a field without its markers is empty.
Message parse_message(int interface_number, const Text& page);

}  // namespace sms
