/*
 * Builds the HTML of sample site 3: a home page of number cards and a page with one number's
 * messages in a table, both begun by head and carrying labelled advertising from ad_box.
 * site3_messages checks the number and falls back to the shared 404 page; site3_message_page
 * formats whatever messages it is given, without the feed. The age of a message is not computed
 * here: each row calls the script function diff_time, which head defines, so the reader's browser
 * works it out.
 */
#include "sample_sites/site_pages.h"

namespace sms::sample {
namespace {

const char* const kSiteName = site_name(3);

// Returns an unfinished page: body is left open after the navigation bar, and the caller has to
// add the content and close body and html. The site's name is appended to the title here, so
// callers pass the title without it.
std::string head(const std::string& title) {
  // diff_time has to be defined before the table, because the rows call it while the browser is
  // still parsing them. It rounds down and picks the unit by size: 59 stays in seconds, 150
  // seconds give 2 minutes, 7200 give 2 hours. Hours are the largest unit. The dashes of the date
  // are turned into slashes before it is parsed.
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         title + " - " + kSiteName +
         "</title>\n<link rel=\"stylesheet\" href=\"/css/style.min.css\">\n"
         "<script>\n"
         "function diff_time(t) {\n"
         "  var s = Math.floor((Date.now() - new Date(t.replace(/-/g, '/')).getTime()) / 1000);\n"
         "  document.write(s < 60 ? s + '秒前' : s < 3600 ? Math.floor(s / 60) + '分钟前'\n"
         "                 : Math.floor(s / 3600) + '小时前');\n"
         "}\n</script>\n</head>\n<body>\n"
         "<nav class=\"navbar\"><a class=\"brand\" href=\"/\">" +
         kSiteName + "</a> <a href=\"/\">首页</a> <a href=\"/help.html\">使用帮助</a></nav>\n";
}

// An advertising slot; the label marks every one of them.
std::string ad_box(const std::string& text, const std::string& target) {
  // The target becomes the value of the "to" parameter, so callers pass it already
  // percent-encoded.
  return "<div class=\"ad-box\"><span class=\"ad-label\">链接广告</span> "
         "<a href=\"https://ad.example.org/click?to=" +
         target + "\" rel=\"sponsored\">" + text + "</a></div>\n";
}

}  // namespace

Page site3_home(const MessageFeed& feed) {
  Page page;
  page.body = head("免费接收短信验证码") +
              "<div class=\"container\">\n<h1>免费接收短信验证码</h1>\n"
              "<p class=\"intro\">号码全部公开，任何人都能看到短信内容。</p>\n" +
              ad_box("高速稳定云服务器，新用户首月1元", "https%3A%2F%2Fcloud.example.org%2Fpromo") +
              "<div class=\"row number-list\">\n";
  // Each number is used twice, in the link and as its visible text. The link path is this site's
  // own form, not the /info/ form of sites 1 and 4.
  for (const std::string& number : feed.numbers(3)) {
    page.body +=
        "<div class=\"col number-card\">\n"
        "<div class=\"number-card-country\"><img src=\"/img/flag-cn.svg\" alt=\"中国\"> "
        "中国</div>\n"
        "<div class=\"number-card-phone\"><a href=\"/receive-freesms-86" +
        number + ".html\">+86 " + number +
        "</a></div>\n"
        "<div class=\"number-card-state\">在线</div>\n</div>\n";
  }
  page.body +=
      "</div>\n</div>\n<footer>© 2024 " + std::string(kSiteName) + "</footer>\n</body>\n</html>\n";
  return page;
}

Page site3_messages(const MessageFeed& feed, const std::string& number) {
  // An unknown number ends here; a known one without messages still gets the table page.
  if (!feed.has_number(3, number)) {
    return not_found_page(kSiteName);
  }
  return site3_message_page(number, feed.messages(3, number, kMessagesPerPage));
}

Page site3_message_page(const std::string& number, const std::vector<SampleMessage>& messages) {
  Page page;
  // The second advertisement is a table row of its own, placed in tbody before the messages, so
  // the first row of the table is never a message. Its colspan of 3 has to match the number of
  // columns in the header.
  page.body = head("中国手机号码 " + number + " 在线接收短信") +
              "<div class=\"container\">\n<h1 class=\"title\">中国手机号码 " + number +
              " 在线接收短信</h1>\n" +
              ad_box("注册就送100元话费券", "https%3A%2F%2Fshop.example.org%2F%3Fref%3Dsms") +
              "<table class=\"table sms-table\">\n"
              "<thead><tr><th>发送号码</th><th>短信内容</th><th>接收时间</th></tr></thead>\n"
              "<tbody>\n"
              "<tr class=\"ad-row\"><td colspan=\"3\">" +
              ad_box("国际短信验证码平台，支持200多个国家", "https%3A%2F%2Fsms.example.org%2F") +
              "</td></tr>\n";
  // One row for each message, with the cells in the order of the header: sender, content, time.
  // With no messages only the advertising row remains, without a notice.
  for (const SampleMessage& message : messages) {
    // The time cell holds a script call instead of text: the raw time is its string argument, and
    // the script writes the age in its place.
    page.body += "<tr>\n<td data-label=\"电话号码:\">" + message.sender +
                 "</td>\n"
                 "<td data-label=\"短信内容\">" +
                 message.content +
                 "</td>\n"
                 "<td data-label=\"接收时间\"><script>diff_time(\"" +
                 message.time + "\")</script></td>\n</tr>\n";
  }
  page.body += "</tbody>\n</table>\n</div>\n<footer>© 2024 " + std::string(kSiteName) +
               "</footer>\n</body>\n</html>\n";
  return page;
}

}  // namespace sms::sample
