#include "sites/run_report.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "text/codepage.h"
#include "text/primitives.h"
#include "web/cookie_jar.h"
#include "web/libcurl_options.h"

namespace sms {

using namespace sms::literals;

namespace {

Text interface_name(int interface_number) {
  return concat_text("接口"_gbk, number_to_text(interface_number));
}

// "接口1" for the site in slot 1, a site in no slot by its name.
template <typename Result>
Text site_label(const Result& result) {
  if (result.interface_number == 0) {
    return result.site_name;
  }
  return interface_name(result.interface_number);
}

bool is_proxy_failure(HttpFailure failure) {
  return failure == HttpFailure::proxy_auth || failure == HttpFailure::proxy_connection ||
         failure == HttpFailure::proxy_name_resolution;
}

// The proxy failed, not the site, which was never asked: the line says so,
// and for credentials, where they go (the settings file refuses them).
Text proxy_failure_line(const Text& site, HttpFailure failure, bool numbers) {
  const Text what = numbers ? "未能获取号码。"_gbk : "未能获取短信。"_gbk;
  if (failure != HttpFailure::proxy_auth) {
    return concat_text(site, "："_gbk, failure_description(failure), "，"_gbk, what, "\r\n");
  }
  return concat_text(
      site, "："_gbk, failure_description(failure), "（HTTP 407），"_gbk, what,
      "请把用户名和密码写进环境变量 https_proxy（或 http_proxy、all_proxy）的代理地址："
      "http://user:password@host:port（设置文件中若有代理请删去）。\r\n"_gbk);
}

// "接口1：网站要求稍后再试（HTTP 429），60 秒后再获取。"
Text slow_down_line(const Text& site, int status, std::chrono::seconds wait) {
  return concat_text(site, "：网站要求稍后再试（HTTP "_gbk, number_to_text(status), "），"_gbk,
                     number_to_text(static_cast<double>(wait.count())), " 秒后再获取。\r\n"_gbk);
}

Text blocked_line(const Text& site, int status, bool numbers) {
  return concat_text(site, "：网站在页面前设置了浏览器验证（HTTP "_gbk, number_to_text(status),
                     "），本程序不运行这种验证，"_gbk,
                     numbers ? "未能获取号码。\r\n"_gbk : "未能获取短信。\r\n"_gbk);
}

// libcurl refused an option that keeps the request safe: the request was
// never sent, and the line names the option and the libcurl.
Text option_refused_line(const Text& site, bool numbers) {
  const std::optional<RefusedOption> refused = last_refused_option();
  const Text option = refused ? Text(refused->option) : Text("?");
  const Text version = refused ? Text(refused->libcurl_version) : Text("?");
  return concat_text(site, "：所用的 libcurl "_gbk, version, " 不接受选项 "_gbk, option,
                     "，为安全起见请求未发出（至少需要 libcurl "_gbk, Text(kLowestLibcurlVersion),
                     "），"_gbk, numbers ? "未能获取号码。\r\n"_gbk : "未能获取短信。\r\n"_gbk);
}

Text no_answer_line(const Text& site, HttpFailure failure, bool numbers) {
  if (is_proxy_failure(failure)) {
    return proxy_failure_line(site, failure, numbers);
  }
  if (failure == HttpFailure::option_refused) {
    return option_refused_line(site, numbers);
  }
  return concat_text(site, "：网站没有响应（"_gbk, failure_description(failure),
                     numbers ? "），未能获取号码。\r\n"_gbk : "），未能获取短信。\r\n"_gbk);
}

// The entry up to its content.
Text message_entry_head(const Text& phone_number, const Message& message) {
  return concat_text("手机号码：\r\n"_gbk, phone_number, "\r\n信息来源：\r\n"_gbk, message.source,
                     "\r\n信息内容：\r\n"_gbk);
}

}  // namespace

Text message_entry(const Text& phone_number, const Message& message) {
  return concat_text(message_entry_head(phone_number, message), message.content,
                     "\r\n信息时间：\r\n"_gbk, message.time, "\r\n----------------\r\n\r\n");
}

std::size_t message_entry_content_offset(const Text& phone_number, const Message& message) {
  return message_entry_head(phone_number, message).size();
}

Text failure_description(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::none:
      return "正常"_gbk;
    case HttpFailure::object_creation:
      return "无法发起请求"_gbk;
    case HttpFailure::name_resolution:
      return "域名解析失败"_gbk;
    case HttpFailure::connection:
      return "连接失败"_gbk;
    case HttpFailure::tls:
      return "安全连接失败"_gbk;
    case HttpFailure::timeout:
      return "请求超时"_gbk;
    case HttpFailure::cancelled:
      return "请求已取消"_gbk;
    case HttpFailure::too_large:
      return "网页超过64MB，已中断"_gbk;
    case HttpFailure::headers_too_large:
      return "响应头过大"_gbk;
    case HttpFailure::proxy_auth:
      return "代理服务器要求身份验证"_gbk;
    case HttpFailure::proxy_connection:
      return "代理服务器连接失败"_gbk;
    case HttpFailure::proxy_name_resolution:
      return "代理服务器域名解析失败"_gbk;
    case HttpFailure::rate_limited:
      return "网站要求稍后再试"_gbk;
    case HttpFailure::blocked:
      return "网站要求浏览器验证"_gbk;
    case HttpFailure::option_refused:
      return "libcurl 不接受必需的选项"_gbk;
    case HttpFailure::other:
      break;
  }
  return "网络错误"_gbk;
}

Text failure_line(const NumberRunResult& result) {
  const std::vector<UnansweredPage>& unanswered = result.unanswered;
  if (unanswered.empty()) {
    return {};
  }
  // A site that asks to wait, or checks browsers, says so for the whole list.
  for (const HttpFailure kind : {HttpFailure::rate_limited, HttpFailure::blocked}) {
    const auto page = std::find_if(unanswered.begin(), unanswered.end(),
                                   [kind](const UnansweredPage& p) { return p.failure == kind; });
    if (page != unanswered.end()) {
      return kind == HttpFailure::rate_limited
                 ? slow_down_line(site_label(result), page->status, result.wait)
                 : blocked_line(site_label(result), page->status, true);
    }
  }
  const HttpFailure first = unanswered.front().failure;
  const bool alike =
      std::all_of(unanswered.begin(), unanswered.end(),
                  [first](const UnansweredPage& page) { return page.failure == first; });
  const bool none_answered = static_cast<int>(unanswered.size()) >= result.page_count;
  if (none_answered && alike) {
    return no_answer_line(site_label(result), first, true);
  }

  // "号码第3、7页没有响应（连接失败）" or, when the reasons differ,
  // "号码第3页（连接失败）、第7页（请求超时）没有响应"
  Text line = concat_text(site_label(result), "：号码"_gbk);
  for (std::size_t i = 0; i < unanswered.size(); ++i) {
    if (i > 0) {
      line += "、"_gbk;
    }
    if (i == 0 || !alike) {
      line += "第"_gbk;
    }
    line += number_to_text(unanswered[i].page);
    if (!alike) {
      line += concat_text("页（"_gbk, failure_description(unanswered[i].failure), "）"_gbk);
    }
  }
  line += alike ? concat_text("页没有响应（"_gbk, failure_description(first), "）"_gbk)
                : "没有响应"_gbk;
  line += none_answered ? "，未能获取号码。\r\n"_gbk : "，其余页的号码已列出。\r\n"_gbk;
  return line;
}

Text empty_list_line(const NumberRunResult& result) {
  const bool some_answered = static_cast<int>(result.unanswered.size()) < result.page_count;
  if (!result.rows.empty() || !some_answered) {
    return {};
  }
  Text line = concat_text(site_label(result), "：网站已响应，但页面中没有号码"_gbk);
  if (result.status != kHttpOk) {
    line += concat_text("（HTTP "_gbk, number_to_text(result.status), "）"_gbk);
  }
  return line + "。\r\n"_gbk;
}

Text cut_list_line(const NumberRunResult& result) {
  if (!result.cut) {
    return {};
  }
  return concat_text(site_label(result), "：号码列表过长，只保留了前"_gbk,
                     number_to_text(static_cast<double>(result.rows.size())), "个号码。\r\n"_gbk);
}

template <typename Result>
Text cookie_bound_text(const Result& result) {
  if (!result.cookies_bounded) {
    return {};
  }
  return concat_text(site_label(result), "：网站设置的 Cookie 超出上限（最多 "_gbk,
                     number_to_text(static_cast<double>(CookieJar::kMaxCookies)),
                     " 个，每个不超过 "_gbk,
                     number_to_text(static_cast<double>(CookieJar::kMaxCookieBytes)),
                     " 字节），多出的没有保存。\r\n"_gbk);
}

Text cookie_bound_line(const NumberRunResult& result) {
  return cookie_bound_text(result);
}

Text cookie_bound_line(const MessageRunResult& result) {
  return cookie_bound_text(result);
}

std::vector<Text> number_run_lines(const NumberRunResult& result) {
  std::vector<Text> lines;
  for (Text line : {failure_line(result), cut_list_line(result), empty_list_line(result),
                    cookie_bound_line(result)}) {
    if (!line.empty()) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

Text failure_line(const MessageRunResult& result) {
  if (result.site_answered()) {
    return {};
  }
  if (result.failure == HttpFailure::rate_limited) {
    return slow_down_line(site_label(result), result.status, result.wait);
  }
  if (result.failure == HttpFailure::blocked) {
    return blocked_line(site_label(result), result.status, false);
  }
  return no_answer_line(site_label(result), result.failure, false);
}

Text cut_records_line(const MessageRunResult& result) {
  if (!result.records_cut) {
    return {};
  }
  return concat_text(site_label(result), "：这个号码的网页上短信过多，只读取了最新的"_gbk,
                     number_to_text(static_cast<double>(result.records.size())), "条。\r\n"_gbk);
}

Text program_error_line(int interface_number, RunKind kind) {
  return concat_text(
      interface_name(interface_number), "：程序出错，"_gbk,
      kind == RunKind::numbers ? "未能获取号码。\r\n"_gbk : "未能获取短信。\r\n"_gbk);
}

}  // namespace sms
