#include "sample_sites/site_pages.h"

namespace sms::sample {
namespace {

const char* const kSiteName = site_name(4);
constexpr const char* kSiteHost = "number-post.example.com";

// Lists every index page from 1 on; the current one is a plain span, the others are links.
std::string pagination(int current) {
  std::string nav = "<div class=\"pagination\">";
  for (int page = 1; page <= kIndexPageCount; ++page) {
    nav += page == current
               ? "<span class=\"current\">" + std::to_string(page) + "</span>"
               : "<a href=\"/index/" + std::to_string(page) + "\">" + std::to_string(page) + "</a>";
  }
  return nav + "</div>\n";
}

}  // namespace

Page site4_index(const MessageFeed& feed, int page_number) {
  if (page_number < 1 || page_number > kIndexPageCount) {
    return not_found_page(kSiteName);
  }
  const auto& numbers = feed.numbers(4);
  const auto [first, end] = feed.index_page(page_number);
  Page page;
  page.body =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>免费短信接收 第" +
      std::to_string(page_number) + "页 - " + kSiteName +
      "</title>\n<link rel=\"stylesheet\" href=\"/static/site.css\">\n</head>\n<body>\n"
      "<header><a class=\"logo\" href=\"/index/1\">" +
      kSiteName + "</a></header>\n<main>\n<h2>中国大陆号码</h2>\n<ul class=\"phone-list\">\n";
  for (std::size_t i = first; i < end; ++i) {
    const std::string& number = numbers[i];
    page.body += "<li class=\"phone-item\"><a href=\"/info/86" + number +
                 ".html\"><span class=\"phone-num\">+86 " + number +
                 "</span><span class=\"phone-tag\">中国</span></a></li>\n";
  }
  page.body += "</ul>\n" + pagination(page_number) + "</main>\n<footer>© 2024 " +
               std::string(kSiteName) + "</footer>\n</body>\n</html>\n";
  return page;
}

Page site4_messages(const MessageFeed& feed, const std::string& number) {
  if (!feed.has_number(4, number)) {
    return not_found_page(kSiteName);
  }
  // Passing this site's own name and host makes the shared layout show them in its titles and
  // share links.
  return chat_message_page(kSiteName, kSiteHost, number,
                           feed.messages(4, number, kMessagesPerPage));
}

}  // namespace sms::sample
