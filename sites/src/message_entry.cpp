#include "message_entry.h"

#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace sms::literals;

Text compose_message_entry(const Text& phone_number, const Text& source, const Text& content,
                           const Text& time) {
  return concat_text("手机号码：\r\n"_gbk, phone_number, "\r\n信息来源：\r\n"_gbk, source,
                     "\r\n信息内容：\r\n"_gbk, content, "\r\n信息时间：\r\n"_gbk, time,
                     "\r\n----------------\r\n\r\n");
}

void append_message_entry(ControlOperations& controls, const ScraperRun& run) {
  controls.append_log(compose_message_entry(controls.phone_number(), run.message_source,
                                            run.message_content, run.message_time));
}

}  // namespace sms
