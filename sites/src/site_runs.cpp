#include "sites/site_runs.h"

#include <atomic>
#include <utility>
#include <vector>

#include "page_fetch.h"
#include "site_pages.h"
#include "sites/built_in_sites.h"
#include "sites/page_parsers.h"
#include "sites/url_encoding.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "web/http_request.h"

namespace sms {

namespace {

// Asks for the pages together over one set of connections (at most six at
// once to the site, reused as they come free) and gives them back in their
// order: a site that does not answer costs one time-out, not one per page.
// The pages share the size limit of one response, so a run holds no more
// than one page's worth whatever the count of its pages. Each page is asked
// for as fetch_page asks for one.
std::vector<detail::FetchedPage> fetch_pages_at_once(const std::vector<Text>& urls,
                                                     const RunOptions& options) {
  std::atomic<long long> body_budget{kMaxResponseBytes};
  std::vector<detail::FetchedPage> pages(urls.size());
  std::vector<HttpCall> calls;
  calls.reserve(urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    calls.push_back({urls[i],
                     {.status_code = &pages[i].status,
                      .proxy_address = options.proxy,
                      .failure = &pages[i].failure,
                      .stop = options.stop,
                      .proxy_from_environment = true,
                      .shared_body_budget = urls.size() > 1 ? &body_budget : nullptr}});
  }
  std::vector<Bytes> bodies = http_request_all(calls);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    pages[i].text = decode_page(bodies[i]);
    Bytes().swap(bodies[i]);  // the decoded text is the one kept
  }
  return pages;
}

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
  detail::NumberPages pages = detail::fetch_number_pages(site, base_url, options);
  ParsedNumbers list = parse_numbers(site, pages.joined);
  pages.result.rows = std::move(list.rows);
  pages.result.cut = list.cut;
  return std::move(pages.result);
}

MessageRunResult fetch_message_of(const SiteDefinition& site, const Text& base_url,
                                  const Text& phone_number, const RunOptions& options) {
  const detail::FetchedPage page =
      detail::fetch_message_page(site, base_url, phone_number, options);
  MessageRunResult result = detail::message_result_of(site, page);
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

NumberPages fetch_number_pages(const SiteDefinition& site, const Text& base_url,
                               const RunOptions& options) {
  std::vector<Text> page_urls;
  for (const std::string& path : site.numbers.pages) {
    page_urls.push_back(base_url + path);
  }

  NumberPages pages{result_of<NumberRunResult>(site), {}};
  NumberRunResult& result = pages.result;
  result.page_count = static_cast<int>(page_urls.size());
  // The pages are joined end to end, so a number near the end of one page
  // can find its right marker in the next.
  Text& joined_pages = pages.joined;
  int page_number = 0;
  for (FetchedPage& page : fetch_pages_at_once(page_urls, options)) {
    ++page_number;
    if (!page.answered()) {
      result.unanswered.push_back({page_number, page.failure});
    } else if (result.status == 0 || result.status == kHttpOk) {
      result.status = page.status;
    }
    if (joined_pages.empty()) {
      joined_pages = std::move(page.text);
    } else {
      joined_pages += page.text;
      Text().swap(page.text);  // the joined copy is the one kept
    }
  }
  return pages;
}

FetchedPage fetch_message_page(const SiteDefinition& site, const Text& base_url,
                               const Text& phone_number, const RunOptions& options) {
  const MessageRequest& request = site.message_request;
  if (!request.post) {
    return fetch_page(concat_text(base_url, request.path_before, encode_path_segment(phone_number),
                                  request.path_after),
                      options);
  }
  return post_form(
      concat_text(base_url, request.path_before),
      concat_text(encode_form_value(request.form_field), "=", encode_form_value(phone_number)),
      options);
}

MessageRunResult message_result_of(const SiteDefinition& site, const FetchedPage& page) {
  MessageRunResult result = result_of<MessageRunResult>(site);
  result.failure = page.failure;
  result.status = page.status;
  return result;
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
