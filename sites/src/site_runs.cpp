#include "sites/site_runs.h"

#include <utility>

#include "page_fetch.h"
#include "site_interfaces.h"
#include "sites/url_encoding.h"
#include "text/primitives.h"

namespace sms {

NumberRunResult fetch_numbers(int interface_number, const SiteUrls& urls, std::stop_token stop) {
  const detail::SiteInterface& site = detail::site_interface(interface_number);
  NumberRunResult result;
  result.interface_number = interface_number;
  result.page_count = static_cast<int>(site.number_paths.size());

  // The pages are joined end to end, so a number near the end of one page
  // can find its right marker in the next.
  Text joined_pages;
  int page_number = 0;
  for (const std::string& path : site.number_paths) {
    ++page_number;
    detail::FetchedPage page = detail::fetch_page(urls.of(interface_number) + path, stop);
    if (!page.answered()) {
      result.unanswered.push_back({page_number, page.failure});
    }
    joined_pages += page.text;
  }
  result.rows = detail::parse_number_list(site.numbers, joined_pages);
  return result;
}

MessageRunResult fetch_message(int interface_number, const SiteUrls& urls, const Text& phone_number,
                               std::stop_token stop) {
  const detail::SiteInterface& site = detail::site_interface(interface_number);
  const detail::MessageRequestShape& request = site.message_request;
  const Text base = urls.of(interface_number);

  detail::FetchedPage page;
  if (request.form_field.empty()) {
    page = detail::fetch_page(concat_text(base, request.path_prefix,
                                          encode_path_segment(phone_number), request.path_suffix),
                              std::move(stop));
  } else {
    page = detail::post_form(concat_text(base, request.path_prefix),
                             concat_text(request.form_field, "=", encode_form_value(phone_number)),
                             std::move(stop));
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
