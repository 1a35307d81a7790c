// Interface 1: "+86 …</h3>" blocks on the home page; message pages at
// /info/86<number>.html.

#include "failure_report.h"
#include "interface_runs.h"
#include "list_filling.h"
#include "message_entry.h"
#include "page_loading.h"
#include "sites/url_encoding.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace sms {

namespace {
constexpr int kInterface = 1;
}  // namespace

RunOutcome run_numbers_1(const SiteContext& context) {
  ScraperRun run;
  const LoadedPage page = load_page(concat_text(context.urls.of(kInterface), "/"));
  if (!page.answered()) {
    return report_no_answer(context.controls, kInterface, page.failure, RunKind::numbers);
  }
  run.page_text = page.text;
  extract_all_between(run.page_text, "+86", "</h3>", run.number_list);
  fill_number_list(context.controls, run.number_list, "+86");
  return {};
}

RunOutcome run_chat_message(const SiteContext& context, int interface_number) {
  ScraperRun run;
  const Text url = concat_text(context.urls.of(interface_number), "/info/86",
                               encode_path_segment(context.controls.phone_number()), ".html");
  const LoadedPage page = load_page(url);
  if (!page.answered()) {
    return report_no_answer(context.controls, interface_number, page.failure, RunKind::message);
  }
  run.page_text = extract_between(page.text, "<!--End Share-->", "<!--End Share-->");
  run.message_source = remove_spaces(extract_between(run.page_text, "header-phone\">", "<"));
  run.message_content = remove_spaces(extract_between(run.page_text, "msg-body\">", "<"));
  run.message_time = trim_spaces(extract_between(run.page_text, "header-time\">", "<"));
  append_message_entry(context.controls, run);
  return {};
}

RunOutcome run_message_1(const SiteContext& context) {
  return run_chat_message(context, kInterface);
}

}  // namespace sms
