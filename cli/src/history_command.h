#pragma once

// sms-fetch history: the messages kept, newest first, as 'message' prints
// them (with --json, one object a line with its site and when it was first
// seen); with --numbers, the numbers that received them.

#include <iosfwd>

#include "arguments.h"
#include "settings/settings.h"

namespace sms::cli {

// 0 when the history could be read (whether or not anything matched), 1
// when it could not (keep = false, a fault).
int run_history(const Arguments& arguments, const HistorySettings& settings, std::ostream& out,
                std::ostream& err);

}  // namespace sms::cli
