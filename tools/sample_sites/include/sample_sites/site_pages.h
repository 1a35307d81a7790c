#pragma once

// The pages of the four sample sites, UTF-8, shaped like the real sites'
// pages around the places the scrapers cut.

#include <string>

#include "sample_sites/message_feed.h"

namespace sms::sample {

struct Page {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
};

// How many messages a number's page lists.
inline constexpr std::size_t kMessagesPerPage = 10;

// Interface 1: home page with "+86 …</h3>" blocks; message pages between two
// "<!--End Share-->" comments.
Page site1_home(const MessageFeed& feed);
Page site1_messages(const MessageFeed& feed, const std::string& number);

// Interface 2: home page carrying its list as JSON; the message script answers
// JSON with every non-ASCII character as a \uXXXX escape.
Page site2_home(const MessageFeed& feed);
Page site2_messages(const MessageFeed& feed, const std::string& number);
// The answer for a known number holding these messages.
Page site2_message_answer(const std::string& number, const std::vector<SampleMessage>& messages);

// Interface 3: home page with "+86 …<" entries; message pages with advertising
// rows and labelled table cells.
Page site3_home(const MessageFeed& feed);
Page site3_messages(const MessageFeed& feed, const std::string& number);
// The page of a known number holding these messages.
Page site3_message_page(const std::string& number, const std::vector<SampleMessage>& messages);

// Interface 4: index pages 1..kIndexPageCount; message pages laid out like
// interface 1's.
Page site4_index(const MessageFeed& feed, int page_number);
Page site4_messages(const MessageFeed& feed, const std::string& number);

// The same message page layout serves interfaces 1 and 4.
Page chat_message_page(const std::string& site_name, const std::string& site_host,
                       const std::string& number, const std::vector<SampleMessage>& messages);

// The name each sample site shows in its titles.
const char* site_name(int interface_number);

// A plain 404 page.
Page not_found_page(const std::string& site_name);

}  // namespace sms::sample
