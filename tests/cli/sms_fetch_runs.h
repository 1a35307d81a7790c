#pragma once

// What the tests of sms-fetch share: the program, sample sites that keep
// still, and the pages and files the tests hand it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sample_sites/message_feed.h"
#include "sample_sites/sample_sites.h"
#include "support/site_test_support.h"

namespace sms::test {

inline const std::string kSmsFetch = SMS_FETCH_PATH;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "output ends with a line break";
  return lines;
}

// A message entry as sms-fetch prints it: the window's log entry, UTF-8,
// every line ending in LF.
inline std::string printed_entry(const std::string& phone, const std::string& source,
                                 const std::string& content, const std::string& time) {
  return "手机号码：\n" + phone + "\n信息来源：\n" + source + "\n信息内容：\n" + content +
         "\n信息时间：\n" + time + "\n----------------\n\n";
}

// The four sample sites for a whole suite, made from a known seed so that a
// test can tell which code each message holds (feed()). With the default
// interval a number's messages stay put for the length of a test.
class SampleSitesSuite : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kSeed = 20240501;

  static void start_sites(std::chrono::milliseconds message_interval) {
    SampleSitesOptions options;
    options.message_interval = message_interval;
    options.seed = kSeed;
    sites_ = std::make_unique<SampleSites>(options);
    sites_->start();
    // Made after the sites' own feed, so it is never ahead of what they show.
    feed_ = std::make_unique<sample::MessageFeed>(kSeed, message_interval);
  }
  static void SetUpTestSuite() { start_sites(std::chrono::hours(1)); }
  static void TearDownTestSuite() {
    sites_.reset();
    feed_.reset();
  }

  static std::string base(int interface_number) { return sites_->base_url(interface_number); }
  static SampleSites& sites() { return *sites_; }
  static const sample::MessageFeed& feed() { return *feed_; }

 private:
  inline static std::unique_ptr<SampleSites> sites_;
  inline static std::unique_ptr<sample::MessageFeed> feed_;
};

// A message page of interface 1 holding one message.
inline std::string interface1_message_page(const std::string& source, const std::string& content,
                                           const std::string& time) {
  return "<html><body><!--End Share--><div class=\"header-phone\">" + source +
         "</div><div class=\"msg-body\">" + content + "</div><div class=\"header-time\">" + time +
         "</div><!--End Share--></body></html>";
}

}  // namespace sms::test
