#include "sites/page_parsers.h"

#include <string_view>

#include "site_interfaces.h"
#include "text/codepage.h"

namespace sms {

Text decode_page(const Bytes& body) {
  // The body read as text ends at its first zero byte.
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  return url_decode_view(text.substr(0, text.find('\0')), true);
}

ParsedNumbers parse_numbers(int interface_number, const Text& page) {
  return detail::parse_number_list(detail::site_interface(interface_number).numbers, page);
}

Message parse_message(int interface_number, const Text& page) {
  return detail::site_interface(interface_number).parse_message(page);
}

}  // namespace sms
