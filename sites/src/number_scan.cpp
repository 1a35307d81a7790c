#include "sites/number_scan.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "codes/message_filter.h"
#include "codes/message_service.h"
#include "page_fetch.h"
#include "site_pages.h"
#include "sites/page_parsers.h"
#include "text/codepage.h"
#include "times/site_times.h"
#include "web/http_pool.h"

namespace sms {
namespace {

using std::chrono::sys_seconds;

// What the site's "ask again later" gives a front to say, as a message run
// would say it.
MessageRunResult waiting_result(const SiteDefinition& site, const detail::FetchedPage& page) {
  MessageRunResult result;
  result.interface_number = site.slot();
  result.site_id = site.id;
  result.site_name = utf8_to_ansi(site.name);
  result.failure = page.failure;
  result.status = page.status;
  result.wait = page.wait;
  return result;
}

// The numbers' pages, one call each as the pool has room, in the order of
// the rows; a number the site turned away with "ask again later" is asked
// again once the wait is over.
class ScanFeed final : public HttpCallFeed {
 public:
  ScanFeed(detail::SiteRun& run, const SiteDefinition& site, std::span<const NumberRow> rows,
           const ScanSettings& settings, ScanListener& listener)
      : run_(run),
        access_(run.access()),
        site_(site),
        rows_(rows),
        settings_(settings),
        listener_(listener),
        asked_again_(rows.size(), false),
        resume_at_(settings.not_before) {}

  Offer next(Clock::time_point now) override {
    if (now < resume_at_) {
      return {.ask_again = resume_at_};
    }
    std::size_t row = 0;
    if (!again_.empty()) {
      row = again_.front();
      again_.pop_front();
    } else if (next_row_ < rows_.size()) {
      row = next_row_++;
    } else if (in_hand_.empty()) {
      return {.done = true};
    } else {
      return {};  // a page under way may yet be turned away
    }
    Asked& asked = in_hand_[offered_++];
    asked.row = row;
    return {.call =
                detail::page_call(access_, run_.message_ask(rows_[row].number), asked.header_text)};
  }

  void ended(std::size_t call, HttpAnswer answer) override {
    const auto found = in_hand_.find(call);
    if (found == in_hand_.end()) {
      return;
    }
    const std::size_t row = found->second.row;
    in_hand_.erase(found);
    const auto read_at = std::chrono::system_clock::now();
    detail::FetchedPage page = detail::read_fetched(std::move(answer), site_.charset);
    if (page.failure == HttpFailure::rate_limited) {
      const Clock::time_point now = Clock::now();
      const bool within_a_wait = now < resume_at_;
      resume_at_ = std::max(resume_at_, now + std::min(page.wait, kLongestSlowDownWait));
      if (!within_a_wait) {
        listener_.asked_to_wait(waiting_result(site_, page));
      }
      if (!asked_again_[row]) {
        asked_again_[row] = true;
        again_.push_back(row);
        return;
      }
    }
    NumberScan scan;
    if (page.answered()) {
      scan = summarise_page(site_, parse_records(site_, page.text), read_at, settings_);
    }
    scan.index = row;
    scan.number = rows_[row].number;
    scan.country = rows_[row].country;
    scan.failure = page.failure;
    scan.status = page.status;
    listener_.page_read(std::move(scan));
  }

 private:
  struct Asked {
    std::size_t row = 0;
    Text header_text;  // the call's, until the pool has taken it
  };

  detail::SiteRun& run_;
  const detail::RunAccess access_;
  const SiteDefinition& site_;
  const std::span<const NumberRow> rows_;
  const ScanSettings& settings_;
  ScanListener& listener_;
  std::size_t next_row_ = 0;
  std::deque<std::size_t> again_;  // turned away, to be asked once more
  std::vector<bool> asked_again_;
  std::size_t offered_ = 0;
  std::unordered_map<std::size_t, Asked> in_hand_;  // by call
  Clock::time_point resume_at_{};
};

}  // namespace

void ScanListener::asked_to_wait(const MessageRunResult& /*result*/) {}

NumberScan summarise_page(const SiteDefinition& site, const ParsedRecords& records,
                          std::chrono::system_clock::time_point read_at,
                          const ScanSettings& settings) {
  NumberScan scan;
  const std::vector<Message>& messages = records.records;
  scan.messages = messages.size();
  scan.records_cut = records.cut;
  if (messages.empty()) {
    scan.used_by = settings.unused_by.empty() ? std::nullopt : std::optional(false);
    return scan;
  }
  const TimeReading reading{.zone = site.time_zone, .read_at = read_at};
  std::vector<std::optional<sys_seconds>> times;
  times.reserve(messages.size());
  std::size_t newest = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    times.push_back(read_site_time(ansi_to_utf8(messages[i].time), reading));
    if (times[i] && (!times[newest] || *times[i] > *times[newest])) {
      newest = i;
    }
  }
  scan.newest_time = messages[newest].time;
  scan.newest_at = times[newest];
  if (scan.newest_at) {
    scan.age = std::max(std::chrono::seconds(0),
                        std::chrono::floor<std::chrono::seconds>(read_at) - *scan.newest_at);
  }

  // The most recent first; those whose time does not read after, in page
  // order.
  std::vector<std::size_t> order(messages.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&times](std::size_t a, std::size_t b) {
    if (times[a] && times[b]) {
      return *times[a] > *times[b];
    }
    return times[a].has_value() && !times[b].has_value();
  });
  for (const std::size_t i : order) {
    if (std::optional<Text> service = find_service(messages[i].content)) {
      if (std::find(scan.services.begin(), scan.services.end(), *service) == scan.services.end()) {
        scan.services.push_back(std::move(*service));
      }
    }
  }
  if (!settings.unused_by.empty()) {
    scan.used_by = std::any_of(messages.begin(), messages.end(), [&settings](const Message& m) {
      return message_is_from(settings.unused_by, m.source, m.content);
    });
  }
  return scan;
}

void scan_numbers(const SiteTarget& site, std::span<const NumberRow> rows,
                  const RunOptions& options, const ScanSettings& settings, ScanListener& listener) {
  if (rows.empty()) {
    return;
  }
  detail::SiteRun run(site.definition, site.base_url, options);
  if (const std::optional<detail::FetchedPage> failed_start = run.start()) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      NumberScan scan;
      scan.index = row;
      scan.number = rows[row].number;
      scan.country = rows[row].country;
      scan.failure = failed_start->failure;
      scan.status = failed_start->status;
      listener.page_read(std::move(scan));
    }
    return;
  }
  ScanFeed feed(run, site.definition, rows, settings, listener);
  const auto connections = static_cast<std::size_t>(site.definition.numbers.connections);
  http_request_each(feed,
                    {.per_server = connections, .in_hand = connections, .stop = options.stop});
}

RoundedAge rounded_age(std::chrono::seconds age) {
  const long long seconds = std::max<long long>(age.count(), 0);
  if (seconds < 60) {
    return {seconds, AgeUnit::seconds};
  }
  if (seconds < 3600) {
    return {seconds / 60, AgeUnit::minutes};
  }
  if (seconds < 86400) {
    return {seconds / 3600, AgeUnit::hours};
  }
  return {seconds / 86400, AgeUnit::days};
}

void order_by_newest(std::vector<NumberScan>& scans) {
  std::sort(scans.begin(), scans.end(), [](const NumberScan& a, const NumberScan& b) {
    if (a.newest_at.has_value() != b.newest_at.has_value()) {
      return a.newest_at.has_value();
    }
    if (a.newest_at && *a.newest_at != *b.newest_at) {
      return *a.newest_at > *b.newest_at;
    }
    return a.index < b.index;
  });
}

}  // namespace sms
