// Interface 4: numbers spread over ten index pages read as one text; message
// pages laid out like interface 1's at /info/86<number>.html.

#include <utility>

#include "failure_report.h"
#include "interface_runs.h"
#include "list_filling.h"
#include "page_loading.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace sms {

namespace {
constexpr int kInterface = 4;
constexpr int kIndexPages = 10;
}  // namespace

RunOutcome run_numbers_4(const SiteContext& context) {
  ScraperRun run;
  RunOutcome outcome;
  // The pages are joined end to end, so a "+86" near the end of one page can
  // find its "<" in the next.
  Text joined_pages;
  for (int page_number = 1; page_number <= kIndexPages; ++page_number) {
    const LoadedPage page =
        load_page(concat_text(context.urls.of(kInterface), "/index/", number_to_text(page_number)));
    if (!page.answered()) {
      outcome.unanswered.push_back({page_number, page.failure});
    }
    joined_pages += page.text;
  }
  run.page_text = std::move(joined_pages);
  extract_all_between(run.page_text, "+86", "<", run.number_list);
  fill_number_list(context.controls, run.number_list, " +86");
  if (!outcome.site_answered()) {
    context.controls.append_log(unanswered_pages_line(kInterface, outcome.unanswered, kIndexPages));
  }
  return outcome;
}

RunOutcome run_message_4(const SiteContext& context) {
  // The message pages have interface 1's layout and path.
  return run_chat_message(context, kInterface);
}

}  // namespace sms
