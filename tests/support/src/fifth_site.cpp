/*
 * Provides a made-up site: a local server with its pages, the definition that describes them, and
 * the values a reader of that definition should find. Pages, definition and expected values must
 * change together.
 */
#include "support/fifth_site.h"

namespace sms::test {

namespace {

const char* const kDefinitionBody = R"(
[numbers]
pages = ["/directory/p1.htm?sort=new", "/directory/p2.htm?sort=new"]
number = { left = "data-tel='", right = "'" }
country = "中国"

[message]
path = "/inbox?n={number}&fmt=html"
block = { search_after_last = "<!-- newest -->", left = "{", right = "}" }
sender = { left = "from: ", right = "," }
content = { left = "body: [", right = "]", keep_after_last = "|" }
time = { left = "at: ", right = "," }
)";

}  // namespace

FifthSite::FifthSite() {
  // The last number of page 1 finds its right marker on page 2.
  server_.set_page("/directory/p1.htm",
                   "<ul><li data-tel='17100000001'>一</li>\n<li data-tel=' 17100000002 '>二</li>\n"
                   "<li data-tel='1710000");
  server_.set_page("/directory/p2.htm", "0003'>三</li></ul>");
  server_.set_page("/inbox",
                   "<p>{from: 10086, body: [old|旧消息], at: 2024-04-30 08:00,}</p>"
                   "<!-- newest --><p>{from: 1069 5588, body: [广告|您的验证码是 482 913], "
                   "at:  2024-05-01 09:30:15 ,}</p>");
}

std::string FifthSite::definition(bool with_base_url) const {
  std::string text = "# A site of our own.\nname = \"第五站\"\n";
  if (with_base_url) {
    // Has to come before kDefinitionBody: after its [numbers] header the key would belong to that
    // table.
    text += "base_url = \"" + server_.base_url() + "\"\n";
  }
  return text + kDefinitionBody;
}

std::vector<std::string> FifthSite::numbers() {
  // The third number is split between the pages: "1710000" ends the first and "0003" begins the
  // second.
  return {"17100000001", "17100000002", "17100000003"};
}

std::string FifthSite::sender() {
  return "10695588";
}

std::string FifthSite::content() {
  // From "广告|您的验证码是 482 913": the part after the last "|", without its spaces.
  return "您的验证码是482913";
}

std::string FifthSite::time() {
  return "2024-05-01 09:30:15";
}

std::string FifthSite::message_target(const std::string& encoded_number) {
  return "/inbox?n=" + encoded_number + "&fmt=html";
}

}  // namespace sms::test
