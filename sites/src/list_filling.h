#pragma once

// List filling shared by the number scrapers: row k (1..N, top to bottom)
// holds "k", a country text and the k-th number trimmed. Rows go in at the top
// from the last number to the first, each with its three cells together.

#include "sites/control_operations.h"
#include "text/types.h"

namespace sms {

// Every row with the same country text.
void fill_number_list(ControlOperations& controls, const TextArray& number_list,
                      const Text& country);

// Interface 2: numbers and codes paired from the end of the page, the last
// number with the last code. Rows left without a code get an empty country.
void fill_number_list_paired(ControlOperations& controls, const TextArray& number_list,
                             const TextArray& country_list);

}  // namespace sms
