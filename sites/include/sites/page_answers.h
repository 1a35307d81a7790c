#pragma once

// Answers of a site that hold no page to read: "ask again later" (429, or
// 503 with Retry-After) and a browser check or captcha put in front of the
// pages (403 or 503 with the marks such pages carry). Pure functions.

#include <chrono>
#include <optional>
#include <string_view>

#include "text/types.h"

namespace sms {

// The wait a Retry-After value asks for: whole seconds ("120"), or an HTTP
// date (a date already past asks for none). Nothing when it asks for
// nothing readable: a negative or broken number, no date, or more than a
// day, which no site means.
std::optional<std::chrono::seconds> retry_after_wait(std::string_view value,
                                                     std::chrono::system_clock::time_point now);

// The value of the first header line of that name (any letter case) in
// "Name: value" lines joined by CR LF, trimmed; nothing without one.
std::optional<Text> response_header(const Text& headers, std::string_view name);

// Whether a page carries the marks of a browser check or a captcha (the
// table in page_answers.cpp), among its first megabyte, ASCII letters in any
// case.
bool is_browser_check(const Text& page);

}  // namespace sms
