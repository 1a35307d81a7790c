/*
 * Builds one table of four interface descriptions on first use and hands out references into it.
 * Each entry joins list markers and a request shape with the parser for the page that request
 * brings.
 */
#include "site_interfaces.h"

#include <array>
#include <stdexcept>

#include "sites/site_urls.h"

namespace sms::detail {
namespace {

// Pages count from 1: a count of 2 gives "/index/1" and "/index/2".
std::vector<std::string> index_paths(int count) {
  std::vector<std::string> paths;
  for (int page = 1; page <= count; ++page) {
    paths.push_back("/index/" + std::to_string(page));
  }
  return paths;
}

std::array<SiteInterface, kInterfaceCount> make_interfaces() {
  // Number 13800000001 gives "/info/8613800000001.html".
  const MessageRequestShape info_page{"/info/86", ".html", ""};
  return {{
      // Interface 1.
      {{"/"}, {"+86", "</h3>", "+86", std::nullopt}, info_page, &parse_message_1},
      // Interface 2: codes paired with the numbers, messages by form POST.
      {{"/"},
       {"PhoNum\":\"", "\"", "", std::pair<Text, Text>{"code\":\"", "\""}},
       {"/admin/redis/smslistSB.php", "", "PhoNum"},
       &parse_message_2},
      // Interface 3.
      {{"/"},
       {"+86", "<", " +86", std::nullopt},
       {"/receive-freesms-86", ".html", ""},
       &parse_message_3},
      // Interface 4: ten index pages; the message pages have interface 1's
      // layout and path.
      {index_paths(10), {"+86", "<", " +86", std::nullopt}, info_page, &parse_message_1},
  }};
}

}  // namespace

const SiteInterface& site_interface(int interface_number) {
  // Built once, even when the first call then throws for its number.
  static const std::array<SiteInterface, kInterfaceCount> interfaces = make_interfaces();
  if (interface_number < 1 || interface_number > kInterfaceCount) {
    throw std::out_of_range("interface number must be 1..4, not " +
                            std::to_string(interface_number));
  }
  // Interface 1 sits at index 0, so the order in make_interfaces() is the numbering.
  return interfaces[static_cast<std::size_t>(interface_number - 1)];
}

}  // namespace sms::detail
