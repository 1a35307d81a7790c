// Interface 2: a home page carrying its numbers and codes as JSON; messages
// from a form POST whose JSON answer is read after its \u escapes are decoded.

#include "failure_report.h"
#include "interface_runs.h"
#include "list_filling.h"
#include "message_entry.h"
#include "page_loading.h"
#include "sites/url_encoding.h"
#include "text/extract.h"
#include "text/primitives.h"
#include "text/unescape.h"

namespace sms {

namespace {
constexpr int kInterface = 2;
}  // namespace

RunOutcome run_numbers_2(const SiteContext& context) {
  ScraperRun run;
  const LoadedPage page = load_page(concat_text(context.urls.of(kInterface), "/"));
  if (!page.answered()) {
    return report_no_answer(context.controls, kInterface, page.failure, RunKind::numbers);
  }
  run.page_text = page.text;
  extract_all_between(run.page_text, "PhoNum\":\"", "\"", run.number_list);
  extract_all_between(run.page_text, "code\":\"", "\"", run.country_list);
  fill_number_list_paired(context.controls, run.number_list, run.country_list);
  return {};
}

RunOutcome run_message_2(const SiteContext& context) {
  ScraperRun run;
  const Text form_body = concat_text("PhoNum=", encode_form_value(context.controls.phone_number()));
  const LoadedPage page = load_page_by_post(
      concat_text(context.urls.of(kInterface), "/admin/redis/smslistSB.php"), form_body);
  if (!page.answered()) {
    return report_no_answer(context.controls, kInterface, page.failure, RunKind::message);
  }
  run.page_text = unicode_unescape(page.text);
  run.message_source = remove_spaces(extract_between(run.page_text, "smsNumber\":\"", "\""));
  run.message_content = remove_spaces(extract_between(run.page_text, "smsContent\":\"", "\""));
  run.message_time = trim_spaces(extract_between(run.page_text, "smsDate\":\"", "\""));
  append_message_entry(context.controls, run);
  return {};
}

}  // namespace sms
