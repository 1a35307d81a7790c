#include "sites/site_check.h"

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "site_pages.h"

namespace sms {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// A page that answered without what was sought: an error page, or a page
// whose layout no longer fits the definition.
SiteVerdict unfit(int status) {
  return status == kHttpOk ? SiteVerdict::layout_changed : SiteVerdict::error_page;
}

// Pages that brought none to read: why, the most telling reason first.
SiteVerdict without_page(const std::vector<UnansweredPage>& unanswered) {
  for (const HttpFailure kind : {HttpFailure::blocked, HttpFailure::rate_limited}) {
    if (std::any_of(unanswered.begin(), unanswered.end(),
                    [kind](const UnansweredPage& page) { return page.failure == kind; })) {
      return kind == HttpFailure::blocked ? SiteVerdict::blocked : SiteVerdict::rate_limited;
    }
  }
  return SiteVerdict::no_answer;
}

}  // namespace

SiteProbe probe_site(const SiteTarget& site, const RunOptions& options) {
  const SiteDefinition& definition = site.definition;
  SiteProbe probe;
  probe.id = definition.id;
  probe.interface_number = definition.slot();
  // The check keeps a session for its own requests when no one gave one.
  RunOptions run_options = options;
  if (!run_options.sessions) {
    run_options.sessions = std::make_shared<SiteSessions>();
  }

  auto start = Clock::now();
  detail::SiteRun run(definition, site.base_url, run_options);
  detail::NumberPages pages = run.number_pages();
  NumberPageReading list = read_number_page(definition, pages.joined);
  probe.numbers_time = since(start);
  probe.numbers = std::move(pages.result);
  probe.numbers.rows = std::move(list.list.rows);
  probe.numbers.cut = list.list.cut;
  // Pages that did not answer lack every marker; that says nothing of the layout.
  if (static_cast<int>(probe.numbers.unanswered.size()) < probe.numbers.page_count) {
    probe.numbers_missing = std::move(list.missing);
    probe.numbers_charset = charset_mismatch(definition, pages.first_headers, pages.joined);
  }

  if (probe.numbers.rows.empty()) {
    probe.verdict = !probe.numbers.site_answered() ? without_page(probe.numbers.unanswered)
                                                   : unfit(probe.numbers.status);
    return probe;
  }

  probe.first_number = probe.numbers.rows.front().number;
  start = Clock::now();
  const detail::FetchedPage page = run.message_page(*probe.first_number);
  probe.message = run.message_result(page);
  if (page.answered()) {
    probe.message_reading = read_message_page(definition, page.text);
    probe.message->message = probe.message_reading.message;
    probe.message_charset = charset_mismatch(definition, page.headers, page.text);
  }
  probe.message_time = since(start);

  if (!page.answered()) {
    probe.verdict = without_page({{1, page.failure, page.status}});
  } else if (!probe.numbers.site_answered()) {
    probe.verdict = without_page(probe.numbers.unanswered);
  } else if (!probe.message_reading.all_found()) {
    probe.verdict = unfit(page.status);
  } else {
    probe.verdict = SiteVerdict::works;
  }
  return probe;
}

std::vector<SiteProbe> probe_sites(const std::vector<SiteTarget>& sites,
                                   const RunOptions& options) {
  std::vector<std::future<SiteProbe>> asked(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    try {
      // launch::async demands a new thread and throws system_error when none can be started. The
      // task holds references to the element of sites and to options, which stay alive because the
      // futures are waited for before this function returns.
      asked[i] = std::async(std::launch::async,
                            [&site = sites[i], &options] { return probe_site(site, options); });
    } catch (const std::system_error&) {
      // asked[i] stays invalid: probed below.
    }
  }
  std::vector<SiteProbe> probes;
  probes.reserve(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    // get() waits for the task and rethrows what it threw; a site without a task is probed here,
    // on the calling thread.
    probes.push_back(asked[i].valid() ? asked[i].get() : probe_site(sites[i], options));
  }
  return probes;
}

}  // namespace sms
