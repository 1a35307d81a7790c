#pragma once

// The texts people read about a run, the same for every front: the message
// entry of the log and the one line that says a site did not answer. A line
// names a site in a slot "接口N", any other by its name.

#include <cstddef>
#include <vector>

#include "sites/results.h"
#include "text/types.h"

namespace sms {

// The log entry of a message: the four labelled fields and a rule of sixteen
// hyphens, every line ending in CR LF. phone_number is the number whose page
// the message comes from.
Text message_entry(const Text& phone_number, const Message& message);

// Where the content begins in message_entry(phone_number, message): the byte
// offset of its first byte.
std::size_t message_entry_content_offset(const Text& phone_number, const Message& message);

// "连接失败", "请求超时", ...
Text failure_description(HttpFailure failure);

// "接口1：网站没有响应（连接失败），未能获取号码。\r\n" or, for interface 4
// with some index pages unanswered, the line that names them; "" when every
// page answered. When the proxy failed, the line says so instead of blaming
// the site: "接口1：代理服务器连接失败，未能获取号码。\r\n", and for a proxy
// that wants credentials, also where they go.
Text failure_line(const NumberRunResult& result);

// "接口1：网站已响应，但页面中没有号码（HTTP 404）。\r\n" when pages
// answered but gave no row, so an error page or a changed layout does not
// look like a site without numbers; the status is named when it was not 200.
// "" otherwise.
Text empty_list_line(const NumberRunResult& result);

// "接口1：号码列表过长，只保留了前560个号码。\r\n" when the list was cut;
// "" otherwise.
Text cut_list_line(const NumberRunResult& result);

// "接口1：网站设置的 Cookie 超出上限（最多 100 个，每个不超过 4096
// 字节），多出的没有保存。\r\n" the one time a run finds its session's
// jar past its bounds; "" otherwise.
Text cookie_bound_line(const NumberRunResult& result);
Text cookie_bound_line(const MessageRunResult& result);

// Every line a number run gives people to read, in order (each ending in
// CR LF): the failure line, the cut-list line, the empty-list line, the
// cookie bound line; none when all is well.
std::vector<Text> number_run_lines(const NumberRunResult& result);

// "接口2：网站没有响应（请求超时），未能获取短信。\r\n", or the proxy's
// line as for a number run; "" when the site answered. A site that asks to
// wait: "接口2：网站要求稍后再试（HTTP 429），60 秒后再获取。\r\n" (for a
// number run too); one that checks browsers: "接口2：网站在页面前设置了浏览
// 器验证（HTTP 403），本程序不运行这种验证，未能获取短信。\r\n"; a libcurl
// that refused an option: the line names the option and the libcurl.
Text failure_line(const MessageRunResult& result);

// "接口1：这个号码的网页上短信过多，只读取了最新的1000条。\r\n" when the page
// held more records than are read; "" otherwise.
Text cut_records_line(const MessageRunResult& result);

enum class RunKind { numbers, message };

// "接口1：程序出错，未能获取号码。\r\n": a run that failed inside the
// program, not at the site.
Text program_error_line(int interface_number, RunKind kind);

}  // namespace sms
