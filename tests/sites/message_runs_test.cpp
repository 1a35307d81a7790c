// Message runs over loopback: the request each interface sends for a number,
// and what comes back from an answer of any status. What a page yields is the
// parsers' business (message_parsers_test).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_runs.h"
#include "support/page_server.h"
#include "support/site_test_support.h"

namespace sms::test {
namespace {

constexpr const char* kPhone = "17000000001";

std::string message_path(int interface_number) {
  switch (interface_number) {
    case 2:
      return "/admin/redis/smslistSB.php";
    case 3:
      return std::string("/receive-freesms-86") + kPhone + ".html";
    default:
      return std::string("/info/86") + kPhone + ".html";
  }
}

const std::string kChatPage =
    "<!--End Share--><div class=\"header-phone\">1069</div><div class=\"msg-body\">内容</div>"
    "<div class=\"header-time\">T</div><!--End Share-->";

TEST(MessageRuns, SendTheDocumentedRequests) {
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    PageServer server;
    fetch_message(interface_number, urls_at(server.base_url()), kPhone);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, message_path(interface_number));
    if (interface_number == 2) {
      EXPECT_EQ(requests[0].method, "POST");
      EXPECT_EQ(requests[0].body, std::string("PhoNum=") + kPhone);
      EXPECT_EQ(requests[0].content_type.rfind("application/x-www-form-urlencoded", 0), 0u)
          << requests[0].content_type;
    } else {
      EXPECT_EQ(requests[0].method, "GET");
    }
  }
}

TEST(MessageRuns, GiveTheMessageOfThePageThatCame) {
  for (int interface_number : {1, 4}) {
    PageServer server;
    server.set_page(message_path(interface_number), kChatPage);
    const MessageRunResult result =
        fetch_message(interface_number, urls_at(server.base_url()), kPhone);
    EXPECT_TRUE(result.site_answered());
    EXPECT_EQ(result.interface_number, interface_number);
    ASSERT_TRUE(result.message.has_value());
    EXPECT_EQ(*result.message, (Message{"1069", gbk("内容"), "T"}));
  }
}

TEST(MessageRuns, AnErrorPageIsReadLikeAnyOther) {
  PageServer server;
  server.set_page(message_path(1), PageReply{kChatPage, 500});
  const SiteUrls urls = urls_at(server.base_url());
  const MessageRunResult result = fetch_message(1, urls, kPhone);
  EXPECT_TRUE(result.site_answered());
  EXPECT_EQ(logged_utf8(result, kPhone), entry_utf8(kPhone, "1069", "内容", "T"));

  // An unknown number's 404 page: an entry with empty fields, not an error.
  const MessageRunResult unknown = fetch_message(3, urls, "17099999999");
  EXPECT_TRUE(unknown.site_answered());
  EXPECT_EQ(logged_utf8(unknown, "17099999999"), entry_utf8("17099999999", "", "", ""));
}

}  // namespace
}  // namespace sms::test
