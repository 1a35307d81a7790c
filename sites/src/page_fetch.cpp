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
#include "web/http_pool.h"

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

HttpCall page_call(const RunAccess& access, const PageAsk& ask, Text& header_text) {
  const int method = ask.post ? kPost : kGet;
  HttpOptions options{.method = method,
                      .post_text = ask.form_body,
                      .proxy_address = access.options.proxy,
                      .stop = access.options.stop,
                      .proxy_from_environment = true,
                      .cookie_jar = access.jar};
  if (ask.headers != nullptr && !ask.headers->empty()) {
    header_text = request_header_text(*ask.headers, access.base_url, ask.number, ask.url, method);
    options.extra_headers = &header_text;
    options.complete_headers = false;
    options.fix_header_case = false;
  }
  return {ask.url, std::move(options)};
}

FetchedPage read_fetched(HttpAnswer answer, PageCharset charset) {
  FetchedPage page;
  page.failure = answer.failure;
  page.status = answer.status;
  page.headers = std::move(answer.headers);
  page.text = decode_page(answer.body, charset);
  Bytes().swap(answer.body);  // the decoded text is the one kept
  read_answer(page);
  return page;
}

namespace {

// The pages of a run asked for at once, their answers kept in the order
// asked. Several pages share the size bound of one response: they are
// joined into one text.
class PageList final : public HttpCallFeed {
 public:
  PageList(const RunAccess& access, const std::vector<PageAsk>& asks)
      : access_(access), asks_(asks), header_texts_(asks.size()), pages_(asks.size()) {}

  Offer next(Clock::time_point /*now*/) override {
    if (next_ == asks_.size()) {
      return {.done = true};
    }
    const std::size_t at = next_++;
    HttpCall call = page_call(access_, asks_[at], header_texts_[at]);
    if (asks_.size() > 1) {
      call.options.shared_body_budget = &body_budget_;
    }
    return {.call = std::move(call)};
  }

  void ended(std::size_t call, HttpAnswer answer) override {
    pages_[call] = read_fetched(std::move(answer), access_.site.charset);
  }

  std::vector<FetchedPage> take() { return std::move(pages_); }

 private:
  const RunAccess& access_;
  const std::vector<PageAsk>& asks_;
  std::vector<Text> header_texts_;
  std::vector<FetchedPage> pages_;
  std::atomic<long long> body_budget_{kMaxResponseBytes};
  std::size_t next_ = 0;
};

}  // namespace

std::vector<FetchedPage> fetch_pages(const RunAccess& access, const std::vector<PageAsk>& asks) {
  PageList list(access, asks);
  http_request_each(list,
                    {.per_server = static_cast<std::size_t>(access.site.numbers.connections)});
  return list.take();
}

}  // namespace sms::detail
