#include "sites/page_parsers.h"

#include "site_interfaces.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

Text decode_page(const Bytes& body) {
  return url_decode(bytes_to_text(body), true);
}

ParsedNumbers parse_numbers(int interface_number, const Text& page) {
  return detail::parse_number_list(detail::site_interface(interface_number).numbers, page);
}

Message parse_message(int interface_number, const Text& page) {
  return detail::site_interface(interface_number).parse_message(page);
}

}  // namespace sms
