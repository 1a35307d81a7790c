#pragma once

// sms-fetch scan: which of a site's numbers are worth trying.

#include <iosfwd>
#include <stop_token>

#include "arguments.h"
#include "site_settings.h"

namespace sms::cli {

// Fetches the site's list, then every listed number's page (sites/
// number_scan.h), and prints one line per number, newest message first,
// those --unused-by and --active-within leave out left out; a number whose
// page brought none is printed whatever they say. progress: a terminal is
// there to show how far it has come on err. Returns 1 when the list did not
// answer, else 0; a stop ends the pages under way and prints what was read.
int run_scan(const Arguments& arguments, const FetchSetup& setup, std::ostream& out,
             std::ostream& err, std::stop_token stop, bool progress);

}  // namespace sms::cli
