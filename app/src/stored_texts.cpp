/*
 * Supplies the window's start-up texts in code page 936: the caption and feedback line are decoded
 * from Base64 at each call, the usage text comes from a literal, and MainWindow::on_created puts
 * them into title bar and log.
 */
#include "stored_texts.h"

#include "text/base64.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

namespace {

// Base64 of the code page 936 bytes of the texts.
constexpr char kStoredCaption[] = "ob7hsM+rob/D4rfR0enWpMLrvdPK1SBWMS4w";
constexpr char kStoredFeedbackLine[] = "yO28/s7KzOLH67zTMsi6t7TAoaO6MjQ2ODEzNTc5";

Text decode_stored(const char* base64) {
  return bytes_to_text(base64_decode(base64, /*trim_trailing_zeros=*/false));
}

}  // namespace

Text stored_caption() {
  return decode_stored(kStoredCaption);
}

Text stored_feedback_line() {
  return decode_stored(kStoredFeedbackLine);
}

Text usage_text() {
  using namespace literals;
  return "软件使用说明：\r\n"
         "选择接口，点击获取手机号码，等手机号码加载完成，点击你要获取短信的手机号码，"
         "会自动加入到手机号码框里，再点击获取短信即可。\r\n"_gbk;
}

}  // namespace sms
