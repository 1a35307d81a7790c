#include "sites/site_runs.h"

#include <atomic>
#include <utility>
#include <vector>

#include "page_fetch.h"
#include "site_interfaces.h"
#include "sites/page_parsers.h"
#include "sites/url_encoding.h"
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

}  // namespace

NumberRunResult fetch_numbers(int interface_number, const SiteUrls& urls,
                              const RunOptions& options) {
  const detail::SiteInterface& site = detail::site_interface(interface_number);
  std::vector<Text> page_urls;
  for (const std::string& path : site.number_paths) {
    page_urls.push_back(urls.of(interface_number) + path);
  }

  NumberRunResult result;
  result.interface_number = interface_number;
  result.page_count = static_cast<int>(page_urls.size());
  // The pages are joined end to end, so a number near the end of one page
  // can find its right marker in the next.
  Text joined_pages;
  int page_number = 0;
  for (detail::FetchedPage& page : fetch_pages_at_once(page_urls, options)) {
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
  ParsedNumbers list = detail::parse_number_list(site.numbers, joined_pages);
  result.rows = std::move(list.rows);
  result.cut = list.cut;
  return result;
}

MessageRunResult fetch_message(int interface_number, const SiteUrls& urls, const Text& phone_number,
                               const RunOptions& options) {
  const detail::SiteInterface& site = detail::site_interface(interface_number);
  const detail::MessageRequestShape& request = site.message_request;
  const Text base = urls.of(interface_number);

  detail::FetchedPage page;
  if (request.form_field.empty()) {
    page = detail::fetch_page(concat_text(base, request.path_prefix,
                                          encode_path_segment(phone_number), request.path_suffix),
                              options);
  } else {
    page = detail::post_form(concat_text(base, request.path_prefix),
                             concat_text(request.form_field, "=", encode_form_value(phone_number)),
                             options);
  }

  MessageRunResult result;
  result.interface_number = interface_number;
  result.failure = page.failure;
  if (page.answered()) {
    result.message = site.parse_message(page.text);
  }
  return result;
}

}  // namespace sms
