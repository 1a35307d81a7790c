#include "sites/run_report.h"

#include <algorithm>

#include "text/codepage.h"
#include "text/primitives.h"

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

Text no_answer_line(const Text& site, HttpFailure failure, bool numbers) {
  if (is_proxy_failure(failure)) {
    return proxy_failure_line(site, failure, numbers);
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

std::vector<Text> number_run_lines(const NumberRunResult& result) {
  std::vector<Text> lines;
  for (Text line : {failure_line(result), cut_list_line(result), empty_list_line(result)}) {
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
