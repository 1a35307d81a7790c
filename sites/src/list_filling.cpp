#include "list_filling.h"

#include "text/primitives.h"

namespace sms {
namespace {

// Pass i = 1..N fills the row numbered k = N - i + 1 at the top of the list.
template <typename CountryOfPass>
void fill(ControlOperations& controls, const TextArray& number_list,
          CountryOfPass country_of_pass) {
  const int count = array_size(number_list);
  for (int pass = 1; pass <= count; ++pass) {
    const int k = count - pass + 1;
    controls.insert_row(0, ListRow{number_to_text(k), country_of_pass(pass),
                                   trim_spaces(array_element(number_list, k))});
  }
}

}  // namespace

void fill_number_list(ControlOperations& controls, const TextArray& number_list,
                      const Text& country) {
  fill(controls, number_list, [&country](int) { return country; });
}

void fill_number_list_paired(ControlOperations& controls, const TextArray& number_list,
                             const TextArray& country_list) {
  const int code_count = array_size(country_list);
  fill(controls, number_list, [&](int pass) {
    const int code = code_count - pass + 1;
    return code >= 1 ? array_element(country_list, code) : Text{};
  });
}

}  // namespace sms
