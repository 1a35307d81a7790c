// Interface 3: "+86 …<" entries on the home page; message pages at
// /receive-freesms-86<number>.html whose fields follow labels, the content
// only after the page's last advertising label.

#include "failure_report.h"
#include "interface_runs.h"
#include "list_filling.h"
#include "message_entry.h"
#include "page_loading.h"
#include "sites/url_encoding.h"
#include "text/codepage.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace sms {

using namespace sms::literals;

namespace {
constexpr int kInterface = 3;
}  // namespace

RunOutcome run_numbers_3(const SiteContext& context) {
  ScraperRun run;
  const LoadedPage page = load_page(concat_text(context.urls.of(kInterface), "/"));
  if (!page.answered()) {
    return report_no_answer(context.controls, kInterface, page.failure, RunKind::numbers);
  }
  run.page_text = page.text;
  extract_all_between(run.page_text, "+86", "<", run.number_list);
  fill_number_list(context.controls, run.number_list, " +86");
  return {};
}

RunOutcome run_message_3(const SiteContext& context) {
  ScraperRun run;
  const Text url = concat_text(context.urls.of(kInterface), "/receive-freesms-86",
                               encode_path_segment(context.controls.phone_number()), ".html");
  const LoadedPage page = load_page(url);
  if (!page.answered()) {
    return report_no_answer(context.controls, kInterface, page.failure, RunKind::message);
  }
  run.page_text = page.text;

  // The labels sit in attributes ("电话号码:">sender<), so each field is what
  // follows the last ">" of its cut.
  const Text source_cut = extract_between(run.page_text, "电话号码:"_gbk, "<");
  run.message_source = remove_spaces(text_after_last(source_cut, ">"));

  const Text after_ads = text_after_last(run.page_text, "链接广告"_gbk);
  const Text content_cut = extract_between(after_ads, "短信内容"_gbk, "<");
  run.message_content = remove_spaces(text_after_last(content_cut, ">"));

  run.message_time = trim_spaces(extract_between(run.page_text, "diff_time(\"", "\""));
  append_message_entry(context.controls, run);
  return {};
}

}  // namespace sms
