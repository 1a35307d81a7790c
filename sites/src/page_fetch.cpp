#include "page_fetch.h"

#include <utility>

#include "sites/page_parsers.h"

namespace sms::detail {
namespace {

constexpr int kPost = 1;

FetchedPage fetch(const Text& url, HttpOptions options) {
  FetchedPage page;
  options.failure = &page.failure;
  options.status_code = &page.status;
  page.text = decode_page(http_request(url, options));
  return page;
}

}  // namespace

FetchedPage fetch_page(const Text& url, std::stop_token stop) {
  return fetch(url, HttpOptions{.stop = std::move(stop)});
}

FetchedPage post_form(const Text& url, const Text& form_body, std::stop_token stop) {
  return fetch(url, HttpOptions{.method = kPost, .post_text = form_body, .stop = std::move(stop)});
}

}  // namespace sms::detail
