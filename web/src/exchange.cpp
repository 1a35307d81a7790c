#include "exchange.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <tuple>

#include "exchange_failure.h"
#include "text/codepage.h"
#include "wire_text.h"

namespace sms::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 10;
// Name lookup, connection, sending and receiving each get the time-out; an
// exchange never lasts longer than all four together.
constexpr long kPhases = 4;
// The longest single wait when no idle time-out applies; libcurl's own timers
// still wake the loop earlier.
constexpr int kLongestPollMs = 1000;

class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList() { curl_slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  bool append(const std::string& entry) {
    curl_slist* extended = curl_slist_append(list_, entry.c_str());
    if (extended == nullptr) {
      return false;
    }
    list_ = extended;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// What the callbacks collect while the transfer runs.
struct Receiver {
  Bytes body;
  std::atomic<long long>* shared_body_budget = nullptr;
  bool too_large = false;
  bool headers_too_large = false;
  std::vector<Text> header_lines;  // of the response being read
  long long header_bytes = 0;      // of every response of the exchange
  bool interim_response = false;   // the header block being read is a 1xx one
  // Body bytes and the header blocks of final responses: what shows that the
  // exchange gets anywhere. Header lines alone, or interim responses, do not.
  long long useful = 0;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const size_t length = size * count;
  const auto taken = static_cast<long long>(length);
  receiver->useful += taken;
  if (static_cast<long long>(receiver->body.size()) + taken > kMaxResponseBytes ||
      (receiver->shared_body_budget != nullptr &&
       receiver->shared_body_budget->fetch_sub(taken) < taken)) {
    receiver->too_large = true;
    return 0;  // any other count than length ends the transfer
  }
  try {
    receiver->body.insert(receiver->body.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

// The status of a status line ("HTTP/1.1 100 Continue"), 0 when unreadable.
int status_of(const std::string& line) {
  const std::size_t space = line.find(' ');
  if (space == std::string::npos || space + 4 > line.size()) {
    return 0;
  }
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') {
      return 0;
    }
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const size_t length = size * count;
  receiver->header_bytes += static_cast<long long>(length);
  if (receiver->header_bytes > kMaxResponseHeaderBytes) {
    receiver->headers_too_large = true;
    return 0;
  }
  if (length == 0) {
    return 0;
  }
  try {
    const std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response (after a redirect or an interim 1xx): only the last
      // one's headers are reported.
      receiver->header_lines.clear();
      const int status = status_of(line);
      receiver->interim_response = status >= 100 && status < 200;
    } else if (line == "\r\n" || line == "\n") {
      if (!receiver->interim_response) {
        ++receiver->useful;  // a final response's headers are complete
      }
    } else if ((line[0] == ' ' || line[0] == '\t') && !receiver->header_lines.empty()) {
      receiver->header_lines.back() += continuation_as_text(line);
    } else if (std::optional<Text> text = response_header_line_as_text(line)) {
      receiver->header_lines.push_back(std::move(*text));
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

bool has_header(const std::vector<HeaderPair>& headers, const char* name) {
  return std::any_of(headers.begin(), headers.end(), [name](const HeaderPair& header) {
    return header.first.size() == std::strlen(name) &&
           std::equal(header.first.begin(), header.first.end(), name, [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  });
}

// The request headers in order, then entries that stop libcurl from adding
// headers of its own where ours decide: its "Accept: */*", the form
// Content-Type it adds to every body, and "Expect: 100-continue".
bool build_header_list(const std::vector<HeaderPair>& headers, HeaderList& list) {
  for (const HeaderPair& header : headers) {
    if (std::optional<std::string> entry = header_entry_for_wire(header)) {
      if (!list.append(*entry)) {
        return false;
      }
    }
  }
  for (const char* own : {"Accept", "Content-Type", "Expect"}) {
    if (!has_header(headers, own) && !list.append(std::string(own) + ":")) {
      return false;
    }
  }
  return true;
}

void set_method_and_body(CURL* easy, const ExchangeRequest& request, const std::string& body) {
  const std::string method = request.method_name;
  if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return;
  }
  // POST and PUT always carry a body, if only an empty one (Content-Length: 0).
  if (!body.empty() || method == "POST" || method == "PUT") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  if (method != "POST" && method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method_name);
  } else if (method == "GET" && !body.empty()) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
  }
}

// Useful bytes received, bytes sent, connection set up, redirects taken:
// anything that shows the exchange gets somewhere.
using Progress = std::tuple<long long, curl_off_t, curl_off_t, long>;

Progress progress_of(CURL* easy, const Receiver& receiver) {
  curl_off_t uploaded = 0;
  curl_off_t pretransfer_us = 0;
  long redirects = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer_us);
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  return {receiver.useful, uploaded, pretransfer_us, redirects};
}

// Drives the transfer until it ends, is stopped, gets nowhere for idle_ms or
// runs for longer than total_ms (no limit below 1). Returns the forced failure,
// if any, and leaves libcurl's result in code.
std::optional<HttpFailure> run_transfer(const RequestObject& object, const Receiver& receiver,
                                        long idle_ms, long total_ms, const std::stop_token& stop,
                                        CURLcode& code) {
  if (stop.stop_requested()) {
    return HttpFailure::cancelled;
  }
  // A stop requested from another thread wakes a wait in curl_multi_poll at
  // once. The callback is gone before the handle is reused: its destructor
  // waits for a wake-up under way.
  CURLM* const multi = object.multi();
  const std::stop_callback wake_on_stop(stop, [multi] { curl_multi_wakeup(multi); });
  if (curl_multi_add_handle(object.multi(), object.easy()) != CURLM_OK) {
    return HttpFailure::other;
  }
  std::optional<HttpFailure> forced;
  Progress last_progress{};
  const Clock::time_point start = Clock::now();
  Clock::time_point last_activity = start;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(object.multi(), &running) != CURLM_OK) {
      forced = HttpFailure::other;
      break;
    }
    if (running == 0) {
      int queued = 0;
      code = CURLE_GOT_NOTHING;
      while (CURLMsg* message = curl_multi_info_read(object.multi(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == object.easy()) {
          code = message->data.result;
        }
      }
      break;
    }
    if (stop.stop_requested()) {
      forced = HttpFailure::cancelled;
      break;
    }
    const Clock::time_point now = Clock::now();
    const Progress progress = progress_of(object.easy(), receiver);
    if (progress != last_progress) {
      last_progress = progress;
      last_activity = now;
    }
    int wait_ms = kLongestPollMs;
    if (total_ms > 0) {
      const auto running_for =
          std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
      if (running_for >= total_ms) {
        forced = HttpFailure::timeout;
        break;
      }
      wait_ms = static_cast<int>(std::min<long long>(total_ms - running_for, wait_ms));
    }
    if (idle_ms > 0) {
      const auto idle_for =
          std::chrono::duration_cast<std::chrono::milliseconds>(now - last_activity).count();
      if (idle_for >= idle_ms) {
        forced = HttpFailure::timeout;
        break;
      }
      wait_ms = static_cast<int>(std::min<long long>(idle_ms - idle_for, wait_ms));
    }
    if (curl_multi_poll(object.multi(), nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
      forced = HttpFailure::other;
      break;
    }
  }
  // Removing an unfinished transfer closes its connection; a finished one
  // stays in the object's cache for the next exchange.
  curl_multi_remove_handle(object.multi(), object.easy());
  return forced;
}

FinishedTransfer finished_transfer(CURL* easy, CURLcode code, const Receiver& receiver,
                                   const ExchangeRequest& request) {
  FinishedTransfer transfer;
  transfer.code = code;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.status);
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &transfer.connect_status);
  const char* last_url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &last_url);
  transfer.route = proxy_route(last_url != nullptr ? last_url : "",
                               ansi_to_utf8(request.proxy_address), request.proxy_from_environment);
  transfer.body_too_large = receiver.too_large;
  transfer.headers_too_large = receiver.headers_too_large;
  return transfer;
}

}  // namespace

ExchangeResult perform_exchange(RequestObject& object, const ExchangeRequest& request) {
  ExchangeResult result;
  CURL* const easy = object.easy();
  // Open: a reused object starts from scratch, keeping its connections.
  curl_easy_reset(easy);

  const std::string url = url_for_wire(request.url);
  const std::string body = !request.body_bytes.empty()
                               ? std::string(request.body_bytes.begin(), request.body_bytes.end())
                               : ansi_to_utf8(request.body_text);
  HeaderList headers;
  if (!build_header_list(request.headers, headers)) {
    return result;
  }
  Receiver receiver;
  receiver.shared_body_budget = request.shared_body_budget;

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                   static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  if (request.timeout_ms > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.timeout_ms);
  }

  // A proxy of our own goes for every address, whatever no_proxy says. With
  // none, an empty proxy string keeps libcurl from taking one from the
  // environment, unless that is asked for.
  const std::string proxy = ansi_to_utf8(request.proxy_address);
  if (!proxy.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  } else if (!request.proxy_from_environment) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
  }
  if (request.send_proxy_credentials) {
    // libcurl sends "Proxy-Authorization: Basic" + Base64 of "user:password"
    // (the bytes as given) at once, first after Host, and only ever to the
    // proxy: in the request itself for an http url, in the CONNECT request for
    // an https one, never inside the tunnel.
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, request.proxy_user.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, request.proxy_password.c_str());
  }
  // Our headers go to the server only; a CONNECT request carries none of them.
  curl_easy_setopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set_method_and_body(easy, request, body);

  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &receiver);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &receiver);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));

  CURLcode code = CURLE_OK;
  const std::optional<HttpFailure> forced = run_transfer(
      object, receiver, request.timeout_ms, request.timeout_ms * kPhases, request.stop, code);
  const FinishedTransfer transfer = finished_transfer(easy, code, receiver, request);
  result.failure = forced ? *forced : failure_of(transfer);
  if (result.failure != HttpFailure::none) {
    return result;
  }
  result.status = static_cast<int>(transfer.status);
  result.body = std::move(receiver.body);
  for (const Text& line : receiver.header_lines) {
    if (!result.headers.empty()) {
      result.headers += "\r\n";
    }
    result.headers += line;
  }
  return result;
}

}  // namespace sms::detail
