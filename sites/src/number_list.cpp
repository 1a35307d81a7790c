// The number lists of every interface: the pieces between two markers, in
// page order, become the rows top to bottom.

#include <utility>

#include "site_interfaces.h"
#include "text/extract.h"
#include "text/primitives.h"

namespace sms::detail {

ParsedNumbers parse_number_list(const NumberListShape& shape, const Text& page) {
  BoundedPieces numbers = extract_all_between_bounded(page, shape.left_marker, shape.right_marker,
                                                      kMaxListRows, kMaxListBytes);
  BoundedPieces codes;
  if (shape.country_markers) {
    codes = extract_all_between_bounded(page, shape.country_markers->first,
                                        shape.country_markers->second, kMaxListRows, kMaxListBytes);
  }
  // A cut list of codes could pair the wrong codes from the end; it goes
  // with a cut list of numbers, which the pairing then no longer promises.
  ParsedNumbers list;
  list.cut = numbers.cut || codes.cut;

  // Codes pair with numbers from the end of the page: the last number gets
  // the last code. Surplus codes at the front are never shown; rows left
  // without a code get an empty country.
  const std::size_t count = numbers.pieces.size();
  const std::size_t code_count = codes.pieces.size();
  const std::size_t code_offset = code_count >= count ? code_count - count : 0;
  const std::size_t first_coded_row = code_count >= count ? 0 : count - code_count;

  list.rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Text country = shape.country;
    if (shape.country_markers) {
      country = i >= first_coded_row ? std::move(codes.pieces[code_offset + i - first_coded_row])
                                     : Text{};
    }
    list.rows.push_back(NumberRow{number_to_text(static_cast<double>(i + 1)), std::move(country),
                                  trim_spaces(numbers.pieces[i])});
    Text().swap(numbers.pieces[i]);  // each piece is held once: as its row
  }
  return list;
}

}  // namespace sms::detail
