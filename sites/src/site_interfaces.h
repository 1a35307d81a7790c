#pragma once

// The four interfaces described as data: which pages a run asks for, the
// markers their numbers stand between, the country text of the list, and
// which message layout their pages have. site_interface() is the one place
// where an interface number is checked.

#include <optional>
#include <string>
#include <vector>

#include "sites/results.h"
#include "text/types.h"

namespace sms::detail {

// A number list cut from between two markers. Each row's 国家 cell is the
// fixed country text, or, when country markers are given, the texts cut from
// between those, paired with the numbers from the end of the page.
struct NumberListShape {
  Text left_marker;
  Text right_marker;
  Text country;
  std::optional<std::pair<Text, Text>> country_markers;
};

// Where a number's messages are asked for: GET base + path_prefix + number +
// path_suffix, or, when form_field is set, a form POST of form_field=number
// to base + path_prefix.
struct MessageRequestShape {
  std::string path_prefix;
  std::string path_suffix;
  std::string form_field;
};

struct SiteInterface {
  // Fetched in this order; their page texts are joined end to end.
  std::vector<std::string> number_paths;
  NumberListShape numbers;
  MessageRequestShape message_request;
  Message (*parse_message)(const Text& page) = nullptr;
};

// Interface 1..4; std::out_of_range for any other number.
const SiteInterface& site_interface(int interface_number);

// The message layouts. Interface 1's pages (shared by interface 4): the first
// message block between the first two "<!--End Share-->". Interface 2: a JSON
// answer whose \u escapes are decoded first. Interface 3: fields after labels,
// the content only after the page's last advertising label.
Message parse_message_1(const Text& page);
Message parse_message_2(const Text& page);
Message parse_message_3(const Text& page);

// Rows top to bottom, numbered from 1, each number trimmed, within the
// bounds of a list.
ParsedNumbers parse_number_list(const NumberListShape& shape, const Text& page);

}  // namespace sms::detail
