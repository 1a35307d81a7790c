#include "sites/site_runs.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "page_fetch.h"
#include "site_pages.h"
#include "sites/built_in_sites.h"
#include "sites/page_parsers.h"
#include "sites/url_encoding.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

namespace {

template <typename Result>
Result result_of(const SiteDefinition& site) {
  Result result;
  result.interface_number = site.slot();
  result.site_id = site.id;
  result.site_name = utf8_to_ansi(site.name);
  return result;
}

NumberRunResult fetch_numbers_of(const SiteDefinition& site, const Text& base_url,
                                 const RunOptions& options) {
  detail::SiteRun run(site, base_url, options);
  detail::NumberPages pages = run.number_pages();
  ParsedNumbers list = parse_numbers(site, pages.joined);
  pages.result.rows = std::move(list.rows);
  pages.result.cut = list.cut;
  return std::move(pages.result);
}

MessageRunResult fetch_message_of(const SiteDefinition& site, const Text& base_url,
                                  const Text& phone_number, const RunOptions& options) {
  detail::SiteRun run(site, base_url, options);
  const detail::FetchedPage page = run.message_page(phone_number);
  MessageRunResult result = run.message_result(page);
  if (page.answered()) {
    ParsedMessagePage parsed = parse_message_page(site, page.text);
    result.message = std::move(parsed.first);
    result.records = std::move(parsed.records.records);
    result.records_cut = parsed.records.cut;
  }
  return result;
}

}  // namespace

namespace detail {

SiteRun::SiteRun(const SiteDefinition& site, const Text& base_url, const RunOptions& options)
    : site_(site), base_url_(base_url), options_(options) {
  if (site.session.cookies) {
    session_ =
        options.sessions ? options.sessions->of(site, base_url) : std::make_shared<SiteSession>();
  }
}

RunAccess SiteRun::access() const {
  return RunAccess{site_, base_url_, options_, session_ ? &session_->jar : nullptr};
}

std::optional<FetchedPage> SiteRun::start() {
  if (!session_ || site_.session.start.empty()) {
    return std::nullopt;
  }
  // Runs that overlap ask for the start page once: the others find its
  // cookies when they get here. A cookie of the site kept for another path
  // alone says nothing of the session.
  std::lock_guard lock(session_->starting);
  const Text start = base_url_ + site_.session.start;
  if (!session_->jar.cookie_header(start).empty()) {
    return std::nullopt;
  }
  const std::vector<HeaderSetting> no_headers;
  FetchedPage page =
      std::move(fetch_pages(access(), {{.url = start, .headers = &no_headers}}).front());
  if (page.answered()) {
    return std::nullopt;  // whatever it said, the session has what it gave
  }
  return page;
}

NumberPages SiteRun::number_pages() {
  NumberPages pages{number_result(), {}, {}};
  NumberRunResult& result = pages.result;
  std::vector<PageAsk> asks;
  for (const std::string& path : site_.numbers.pages) {
    asks.push_back({.url = base_url_ + path, .headers = &site_.numbers.headers});
  }
  result.page_count = static_cast<int>(asks.size());

  std::vector<FetchedPage> fetched;
  if (std::optional<FetchedPage> failed_start = start()) {
    fetched.assign(asks.size(), *failed_start);  // no page was asked for
  } else {
    fetched = fetch_pages(access(), asks);
  }
  // The pages are joined end to end, so a number near the end of one page
  // can find its right marker in the next.
  Text& joined_pages = pages.joined;
  int page_number = 0;
  for (FetchedPage& page : fetched) {
    ++page_number;
    if (!page.answered()) {
      result.unanswered.push_back({page_number, page.failure, page.status});
      result.wait = std::max(result.wait, page.wait);
      continue;
    }
    if (result.status == 0 || result.status == kHttpOk) {
      result.status = page.status;
    }
    if (pages.first_headers.empty()) {
      pages.first_headers = std::move(page.headers);
    }
    if (joined_pages.empty()) {
      joined_pages = std::move(page.text);
    } else {
      joined_pages += page.text;
      Text().swap(page.text);  // the joined copy is the one kept
    }
  }
  result.cookies_bounded = cookies_bounded();
  return pages;
}

FetchedPage SiteRun::message_page(const Text& phone_number) {
  if (std::optional<FetchedPage> failed_start = start()) {
    return std::move(*failed_start);
  }
  return std::move(fetch_pages(access(), {message_ask(phone_number)}).front());
}

PageAsk SiteRun::message_ask(const Text& phone_number) const {
  const MessageRequest& request = site_.message_request;
  PageAsk ask{.headers = &request.headers, .number = phone_number};
  if (!request.post) {
    ask.url = concat_text(base_url_, request.path_before, encode_path_segment(phone_number),
                          request.path_after);
  } else {
    ask.url = concat_text(base_url_, request.path_before);
    ask.post = true;
    ask.form_body =
        concat_text(encode_form_value(request.form_field), "=", encode_form_value(phone_number));
  }
  return ask;
}

NumberRunResult SiteRun::number_result() const {
  return result_of<NumberRunResult>(site_);
}

MessageRunResult SiteRun::message_result(const FetchedPage& page) {
  MessageRunResult result = result_of<MessageRunResult>(site_);
  result.failure = page.failure;
  result.status = page.status;
  result.wait = page.wait;
  result.cookies_bounded = cookies_bounded();
  return result;
}

bool SiteRun::cookies_bounded() {
  return session_ && session_->jar.take_bound_notice();
}

}  // namespace detail

NumberRunResult fetch_numbers(const SiteTarget& site, const RunOptions& options) {
  return fetch_numbers_of(site.definition, site.base_url, options);
}

NumberRunResult fetch_numbers(int interface_number, const SiteUrls& urls,
                              const RunOptions& options) {
  return fetch_numbers_of(built_in_definition(interface_number), urls.of(interface_number),
                          options);
}

MessageRunResult fetch_message(const SiteTarget& site, const Text& phone_number,
                               const RunOptions& options) {
  return fetch_message_of(site.definition, site.base_url, phone_number, options);
}

MessageRunResult fetch_message(int interface_number, const SiteUrls& urls, const Text& phone_number,
                               const RunOptions& options) {
  return fetch_message_of(built_in_definition(interface_number), urls.of(interface_number),
                          phone_number, options);
}

}  // namespace sms
