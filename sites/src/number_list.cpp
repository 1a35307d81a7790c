// The number lists of every interface: the pieces between two markers, in
// page order, become the rows top to bottom.

#include "site_interfaces.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace sms::detail {

std::vector<NumberRow> parse_number_list(const NumberListShape& shape, const Text& page) {
  TextArray numbers;
  extract_all_between(page, shape.left_marker, shape.right_marker, numbers);
  TextArray codes;
  if (shape.country_markers) {
    extract_all_between(page, shape.country_markers->first, shape.country_markers->second, codes);
  }

  // Codes pair with numbers from the end of the page: the last number gets
  // the last code. Surplus codes at the front are never shown; rows left
  // without a code get an empty country.
  const std::size_t count = numbers.size();
  const std::size_t code_offset = codes.size() >= count ? codes.size() - count : 0;
  const std::size_t first_coded_row = codes.size() >= count ? 0 : count - codes.size();

  std::vector<NumberRow> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Text country = shape.country;
    if (shape.country_markers) {
      country = i >= first_coded_row ? codes[code_offset + i - first_coded_row] : Text{};
    }
    rows.push_back(NumberRow{number_to_text(static_cast<double>(i + 1)), std::move(country),
                             trim_spaces(numbers[i])});
  }
  return rows;
}

}  // namespace sms::detail
