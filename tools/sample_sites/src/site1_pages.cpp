/*
 * Builds the HTML of sample site 1: a home page that links every number of the feed to its own
 * page, and a page that lists the messages of one number. site1_messages first asks the feed
 * whether it knows the number, then returns either the 404 page or what chat_message_page makes of
 * the messages. chat_message_page and not_found_page take the site's name as a parameter, because
 * other sites use them too: site 4 shares the chat layout, and sites 3 and 4 share the 404 page.
 * No page building changes shared state; each call fills a new Page and returns it.
 */
#include "sample_sites/site_pages.h"

namespace sms::sample {
namespace {

// Set during static initialization by a call into another source file. The order in which the
// files are initialized does not matter, because the table of names there is constexpr.
const char* const kSiteName = site_name(1);
constexpr const char* kSiteHost = "sms-inbox.example.com";

// The share bar as such sites embed it: links with percent-encoded targets.
std::string share_bar(const std::string& site_host, const std::string& number) {
  // The address of the number's page, with its colon and slashes already percent-encoded, because
  // it becomes the value of a "url" query parameter. The host is inserted as given, so it has to
  // be a plain host name that needs no encoding. The path must keep the form /info/86NUMBER.html
  // that the home page links to.
  std::string page_url = "https%3A%2F%2F" + site_host + "%2Finfo%2F86" + number + ".html";
  return "<div class=\"share-bar\">分享到：\n"
         "<a class=\"share-weibo\" href=\"https://share.example.net/weibo?url=" +
         page_url +
         "&title=%E5%85%8D%E8%B4%B9%E6%8E%A5%E6%94%B6%E7%9F%AD%E4%BF%A1\" "
         "rel=\"nofollow\">微博</a>\n"
         "<a class=\"share-qzone\" href=\"https://share.example.net/qzone?url=" +
         page_url +
         "&summary=%E4%B8%B4%E6%97%B6%E6%89%8B%E6%9C%BA%E5%8F%B7\" rel=\"nofollow\">QQ空间</a>\n"
         "<a class=\"share-copy\" href=\"javascript:copyLink()\">复制链接</a>\n"
         "</div><!--End Share-->\n";
}

}  // namespace

// Depends only on its arguments and never asks the feed, so the caller has to check the number
// first. site_name goes into the title, the header and the footer; site_host is used for the share
// links alone.
Page chat_message_page(const std::string& site_name, const std::string& site_host,
                       const std::string& number, const std::vector<SampleMessage>& messages) {
  Page page;
  page.body =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      number + " 的短信 - " + site_name +
      "</title>\n"
      "<link rel=\"stylesheet\" href=\"/static/css/chat.css?v=2.4\">\n</head>\n<body>\n"
      "<header class=\"site-header\"><a class=\"logo\" href=\"/\">" +
      site_name +
      "</a></header>\n<main class=\"container\">\n"
      "<h1 class=\"number-title\">中国 +86 " +
      number +
      "</h1>\n"
      "<p class=\"notice\">以下为最近收到的短信，任何人都能看到，请勿用于重要账号。</p>\n" +
      share_bar(site_host, number) + "<div class=\"direct-chat-messages\">\n";
  // Messages appear in the order of the vector; nothing is sorted or limited here.
  for (const SampleMessage& message : messages) {
    page.body +=
        "<div class=\"direct-chat-msg\">\n"
        "<div class=\"direct-chat-info clearfix\">"
        "<span class=\"direct-chat-name\"><div class=\"header-phone\">" +
        message.sender +
        "</div></span>\n"
        "<span class=\"direct-chat-timestamp\"><div class=\"header-time\"> " +
        message.time +
        " </div></span></div>\n"
        "<div class=\"direct-chat-text\"><div class=\"msg-body\">" +
        message.content + "</div></div>\n</div>\n";
  }
  // A known number without messages still gets a full page. This notice lands inside the message
  // block, which is closed only below.
  if (messages.empty()) {
    page.body += "<p class=\"empty\">暂无短信，请稍后刷新。</p>\n";
  }
  // The first closing tag ends the message block. The share bar then follows a second time, with
  // the same links as above the messages.
  page.body += "</div>\n" + share_bar(site_host, number) +
               "</main>\n<footer class=\"site-footer\">© 2024 " + site_name +
               " · <a href=\"/about.html\">关于我们</a></footer>\n"
               "<script src=\"/static/js/refresh.js\"></script>\n</body>\n</html>\n";
  return page;
}

Page not_found_page(const std::string& site_name) {
  Page page;
  // The status travels in the Page itself, unlike site 2, which reports an unknown number in the
  // "code" field of its JSON.
  page.status = 404;
  page.body =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
      "<title>404 - " +
      site_name +
      "</title></head>\n<body>\n<h1>404</h1>\n"
      "<p>您访问的号码不存在或已下线，请返回首页选择其他号码。</p>\n"
      "<p><a href=\"/\">返回首页</a></p>\n</body>\n</html>\n";
  return page;
}

Page site1_home(const MessageFeed& feed) {
  Page page;
  // The std::string around the first kSiteName is needed: two character pointers cannot be added.
  // Once the left side is a std::string, the plain pointer can be appended, as the header line
  // does.
  page.body =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>免费接收短信验证码 - 在线临时手机号码 - " +
      std::string(kSiteName) +
      "</title>\n"
      "<meta name=\"description\" content=\"免费在线接收短信验证码，号码每日更新，无需注册。\">\n"
      "<link rel=\"stylesheet\" href=\"/static/css/main.css?v=3.2\">\n</head>\n<body>\n"
      "<header class=\"site-header\"><a class=\"logo\" href=\"/\">" +
      kSiteName +
      "</a>\n<nav><a href=\"/\">首页</a> <a href=\"/faq.html\">常见问题</a> "
      "<a href=\"/search?kw=%E4%B8%AD%E5%9B%BD%E5%8F%B7%E7%A0%81\">中国号码</a></nav></header>\n"
      "<main class=\"container\">\n<h1>免费接收短信验证码</h1>\n"
      "<p class=\"lead\">点击号码查看收到的短信。号码公开可见，请勿用于重要账号。</p>\n"
      "<div class=\"number-boxes\">\n";
  // One card for each number, in feed order. The page shows the number after "+86 " but links to
  // it with "86" and no plus sign or space. An empty list leaves an empty box and no notice.
  for (const std::string& number : feed.numbers(1)) {
    page.body +=
        "<div class=\"number-boxes-item\">\n"
        "<div class=\"number-boxes-item-flag\"><img src=\"/static/flags/cn.png\" "
        "alt=\"中国\"></div>\n"
        "<h3 class=\"number-boxes-item-number\">+86 " +
        number +
        "</h3>\n"
        "<h4 class=\"number-boxes-item-country\">中国</h4>\n"
        "<a class=\"number-boxes-item-button\" href=\"/info/86" +
        number + ".html\">接收短信</a>\n</div>\n";
  }
  page.body += "</div>\n</main>\n<footer class=\"site-footer\">© 2024 " + std::string(kSiteName) +
               " · <a href=\"/about.html\">关于我们</a></footer>\n</body>\n</html>\n";
  return page;
}

Page site1_messages(const MessageFeed& feed, const std::string& number) {
  // Separates an unknown number, which gets the 404 page, from a known one that has no messages
  // yet, which gets the chat page with its empty notice.
  if (!feed.has_number(1, number)) {
    return not_found_page(kSiteName);
  }
  return chat_message_page(kSiteName, kSiteHost, number,
                           feed.messages(1, number, kMessagesPerPage));
}

}  // namespace sms::sample
