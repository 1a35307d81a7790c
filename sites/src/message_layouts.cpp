// The three layouts of a number's message page. Each field is the first one
// found; sender and content lose every space, the time only its outer ones.

#include "site_interfaces.h"
#include "text/codepage.h"
#include "text/extract.h"
#include "text/primitives.h"
#include "text/unescape.h"

namespace sms::detail {

using namespace sms::literals;

Message parse_message_1(const Text& page) {
  const Text block = extract_between(page, "<!--End Share-->", "<!--End Share-->");
  return Message{remove_spaces(extract_between(block, "header-phone\">", "<")),
                 remove_spaces(extract_between(block, "msg-body\">", "<")),
                 trim_spaces(extract_between(block, "header-time\">", "<"))};
}

Message parse_message_2(const Text& page) {
  const Text answer = unicode_unescape(page);
  return Message{remove_spaces(extract_between(answer, "smsNumber\":\"", "\"")),
                 remove_spaces(extract_between(answer, "smsContent\":\"", "\"")),
                 trim_spaces(extract_between(answer, "smsDate\":\"", "\""))};
}

Message parse_message_3(const Text& page) {
  // The labels sit in attributes ("电话号码:">sender<), so each field is what
  // follows the last ">" of its cut.
  const Text source_cut = extract_between(page, "电话号码:"_gbk, "<");
  const Text after_ads = text_after_last(page, "链接广告"_gbk);
  const Text content_cut = extract_between(after_ads, "短信内容"_gbk, "<");
  return Message{remove_spaces(text_after_last(source_cut, ">")),
                 remove_spaces(text_after_last(content_cut, ">")),
                 trim_spaces(extract_between(page, "diff_time(\"", "\""))};
}

}  // namespace sms::detail
