/*
 * Turns one run's result into the page the history stores, or into nothing when it has no message.
 */
#include "page_history.h"

#include "text/codepage.h"

namespace sms {

std::optional<HistoryPage> history_page(const MessageRunResult& result, const Text& phone_number) {
  if (!result.site_answered() || (!result.message && result.records.empty())) {
    return std::nullopt;
  }
  // No seen time is given, so it defaults to the moment this page is built.
  HistoryPage page{result.site_id, ansi_to_utf8(result.site_name), phone_number, {}};
  const auto add = [&page](const Message& message) {
    page.messages.push_back({message.source, message.content, message.time});
  };
  if (result.records.empty()) {
    add(*result.message);
  }
  for (const Message& record : result.records) {
    add(record);
  }
  return page;
}

}  // namespace sms
