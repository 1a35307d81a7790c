#pragma once

// A fifth site of the tests' own, laid out unlike the four: its numbers in
// data attributes over two pages (one number split across the joint), its
// messages behind a query, the fields of the newest one in a JSON-like block
// after older ones. Its definition is a user's file.

#include <string>
#include <vector>

#include "support/page_server.h"

namespace sms::test {

class FifthSite {
 public:
  FifthSite();

  // The definition a user would write for it, base URL included unless
  // told otherwise (a file in a slot takes its base URL from elsewhere).
  std::string definition(bool with_base_url = true) const;

  // The numbers it lists, in page order.
  static std::vector<std::string> numbers();
  // The first message on the page of any number, as the log holds it
  // (UTF-8; spaces removed from sender and content, the time trimmed).
  static std::string sender();
  static std::string content();
  static std::string time();
  // The path asked for a number's messages, percent-encoded as sent.
  static std::string message_target(const std::string& encoded_number);

  PageServer& server() { return server_; }
  std::string base_url() const { return server_.base_url(); }

 private:
  PageServer server_;
};

}  // namespace sms::test
