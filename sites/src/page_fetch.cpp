#include "page_fetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "sites/page_answers.h"
#include "sites/page_parsers.h"
#include "sites/url_encoding.h"
#include "text/primitives.h"
#include "web/headers.h"

namespace sms::detail {
namespace {

constexpr int kGet = 0;
constexpr int kPost = 1;
constexpr int kTooManyRequests = 429;
constexpr int kForbidden = 403;
constexpr int kServiceUnavailable = 503;

bool same_name(const Text& a, const std::string& b) {
  return a.size() == b.size() && find_text(a, b, 1, true) == 1;
}

// An answer that holds no page to read: a site that asks to be asked later,
// or one that puts a browser check in front of its pages.
void read_answer(FetchedPage& page) {
  if (!page.answered()) {
    return;
  }
  const bool check_page = (page.status == kForbidden || page.status == kServiceUnavailable) &&
                          is_browser_check(page.text);
  std::optional<std::chrono::seconds> asked;
  if (page.status == kTooManyRequests || page.status == kServiceUnavailable) {
    if (const std::optional<Text> value = response_header(page.headers, "Retry-After")) {
      asked = retry_after_wait(*value, std::chrono::system_clock::now());
    }
  }
  if (check_page) {
    page.failure = HttpFailure::blocked;  // waiting would not get past it
  } else if (page.status == kTooManyRequests || (page.status == kServiceUnavailable && asked)) {
    page.failure = HttpFailure::rate_limited;
    page.wait = std::min(asked.value_or(kSlowDownWaitUnsaid), kLongestSlowDownWait);
  }
}

}  // namespace

Text request_header_text(const std::vector<HeaderSetting>& headers, const Text& base_url,
                         const Text& number, const Text& url, int method) {
  if (headers.empty()) {
    return {};
  }
  const auto value_of = [&](const HeaderSetting& header) {
    return replace_text(replace_text(header.value, "{base_url}", base_url), "{number}",
                        encode_path_segment(number));
  };
  std::vector<bool> placed(headers.size(), false);
  Text text;
  const auto add = [&text](const Text& name, const Text& value) {
    if (!value.empty()) {
      text += concat_text(text.empty() ? Text() : Text("\r\n"), name, ": ", value);
    }
  };
  for (const Text& line :
       split_text(capitalize_header_names(complete_default_headers({}, url, method)), "\r\n")) {
    const Text name = header_name(line);
    const auto given =
        std::find_if(headers.begin(), headers.end(),
                     [&name](const HeaderSetting& header) { return same_name(name, header.name); });
    if (given == headers.end()) {
      add(name, header_value(line));
    } else {
      placed[static_cast<std::size_t>(given - headers.begin())] = true;
      add(given->name, value_of(*given));
    }
  }
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (!placed[i]) {
      add(headers[i].name, value_of(headers[i]));
    }
  }
  return text;
}

std::vector<FetchedPage> fetch_pages(const RunAccess& access, const std::vector<PageAsk>& asks) {
  std::atomic<long long> body_budget{kMaxResponseBytes};
  std::vector<FetchedPage> pages(asks.size());
  std::vector<Text> header_texts(asks.size());
  std::vector<HttpCall> calls;
  calls.reserve(asks.size());
  for (std::size_t i = 0; i < asks.size(); ++i) {
    const PageAsk& ask = asks[i];
    const int method = ask.post ? kPost : kGet;
    HttpOptions options{.method = method,
                        .post_text = ask.form_body,
                        .response_headers = &pages[i].headers,
                        .status_code = &pages[i].status,
                        .proxy_address = access.options.proxy,
                        .failure = &pages[i].failure,
                        .stop = access.options.stop,
                        .proxy_from_environment = true,
                        .shared_body_budget = asks.size() > 1 ? &body_budget : nullptr,
                        .cookie_jar = access.jar};
    if (ask.headers != nullptr && !ask.headers->empty()) {
      header_texts[i] =
          request_header_text(*ask.headers, access.base_url, ask.number, ask.url, method);
      options.extra_headers = &header_texts[i];
      options.complete_headers = false;
      options.fix_header_case = false;
    }
    calls.push_back({ask.url, std::move(options)});
  }
  std::vector<Bytes> bodies = http_request_all(calls);
  for (std::size_t i = 0; i < asks.size(); ++i) {
    pages[i].text = decode_page(bodies[i], access.site.charset);
    Bytes().swap(bodies[i]);  // the decoded text is the one kept
    read_answer(pages[i]);
  }
  return pages;
}

}  // namespace sms::detail
