#pragma once

// sms-fetch check: one line (or JSON object) per site saying whether it
// works and, if not, why: no answer, an error page, or a layout that no
// longer fits, naming the markers the pages lack.

#include <iosfwd>

#include "arguments.h"
#include "site_settings.h"

namespace sms::cli {

// The sites arguments.sites names (every site when none), probed at once.
// Exit status 0 when every one works, 1 otherwise, 2 for an unknown site.
int run_check(const Arguments& arguments, const LoadedSites& sites, std::ostream& out,
              std::ostream& err);

// check --page FILE --as numbers|message: the saved page read by the
// definition of the one site named, offline. Exit status 0 when it gave
// numbers (or all three fields), 1 otherwise, 2 when it cannot be read.
int run_check_page(const Arguments& arguments, const LoadedSites& sites, std::ostream& out,
                   std::ostream& err);

}  // namespace sms::cli
