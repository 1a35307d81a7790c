// The code finder against every message of the sample sites: it takes exactly
// the code each message was made with, or none, from the content as each
// interface's message run delivers it.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "codes/verification_code.h"
#include "sample_sites/message_feed.h"
#include "sample_sites/site_pages.h"
#include "sites/site_runs.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "text/primitives.h"

namespace sms::test {
namespace {

using sample::MessageFeed;
using sample::SampleMessage;

const std::string kPhone = "17000000001";

// Every message of every number, with no new ones arriving.
std::vector<SampleMessage> every_message(std::uint64_t seed) {
  const MessageFeed feed(seed, std::chrono::milliseconds(0));
  std::vector<SampleMessage> all;
  for (int interface_number = 1; interface_number <= sample::kSiteCount; ++interface_number) {
    for (const std::string& number : feed.numbers(interface_number)) {
      const auto held = feed.messages(interface_number, number, sample::kMessagesPerPage);
      all.insert(all.end(), held.begin(), held.end());
    }
  }
  return all;
}

// kPhone's message page on the interface's site, holding just this message.
void serve(PageServer& server, int interface_number, const SampleMessage& message) {
  const std::vector<SampleMessage> one{message};
  const std::string name = sample::site_name(interface_number);
  sample::Page page;
  std::string path = "/info/86" + kPhone + ".html";
  switch (interface_number) {
    case 2:
      page = sample::site2_message_answer(kPhone, one);
      path = "/admin/redis/smslistSB.php";
      break;
    case 3:
      page = sample::site3_message_page(kPhone, one);
      path = "/receive-freesms-86" + kPhone + ".html";
      break;
    default:
      page = sample::chat_message_page(name, "sms.example.com", kPhone, one);
      break;
  }
  server.set_page(path, PageReply{page.body, page.status, page.content_type});
}

// The content a message run of the interface delivers.
Text delivered_content(int interface_number, const SiteUrls& urls) {
  const MessageRunResult result = fetch_message(interface_number, urls, gbk(kPhone));
  if (!result.message) {
    ADD_FAILURE() << "interface " << interface_number << " did not answer";
    return {};
  }
  return result.message->content;
}

// What the finder made of a content, against the code the message holds;
// empty when they agree.
std::string disagreement(const Text& content, const SampleMessage& message) {
  const std::optional<VerificationCode> found = find_verification_code(content);
  const std::string got = found ? found->code : "";
  if (got == message.code) {
    return {};
  }
  return "\"" + got + "\" instead of \"" + message.code + "\" in " + utf8(content);
}

TEST(SampleMessageCodes, FoundExactlyAsEveryInterfaceDeliversThem) {
  const std::vector<SampleMessage> messages = every_message(20240501);
  std::set<std::string> senders;
  std::set<bool> with_code;
  for (const SampleMessage& message : messages) {
    senders.insert(message.sender);
    with_code.insert(!message.code.empty());
  }
  ASSERT_EQ(senders.size(), MessageFeed::sender_count()) << "every kind of message is checked";
  ASSERT_EQ(with_code.size(), 2u) << "messages with and without a code";

  PageServer server;
  const SiteUrls urls = urls_at(server.base_url());
  for (int interface_number = 1; interface_number <= sample::kSiteCount; ++interface_number) {
    SCOPED_TRACE("interface " + std::to_string(interface_number));
    std::vector<std::string> wrong;
    for (const SampleMessage& message : messages) {
      serve(server, interface_number, message);
      const Text content = delivered_content(interface_number, urls);
      // Every run delivers the content with its spaces removed.
      ASSERT_EQ(utf8(content), utf8(remove_spaces(gbk(message.content))));
      if (std::string why = disagreement(content, message); !why.empty()) {
        wrong.push_back(std::move(why));
      }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
  }
}

TEST(SampleMessageCodes, FoundExactlyAsWrittenForManyFeeds) {
  // Each feed draws other codes into the same messages.
  std::vector<std::string> wrong;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    for (const SampleMessage& message : every_message(seed)) {
      const Text content = gbk(message.content);
      for (const Text& form : {content, remove_spaces(content)}) {
        if (std::string why = disagreement(form, message); !why.empty()) {
          wrong.push_back(std::move(why));
        }
      }
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

}  // namespace
}  // namespace sms::test
