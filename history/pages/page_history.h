#pragma once

// What of a number's page goes into the history: every record of a page
// that was read (the first message alone when the page has no records), in
// page order, with the site the run was of.

#include <optional>

#include "history/history_store.h"
#include "sites/results.h"

namespace sms {

// Nothing for a run whose site did not answer, or a page without a message.
std::optional<HistoryPage> history_page(const MessageRunResult& result, const Text& phone_number);

}  // namespace sms
