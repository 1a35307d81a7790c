#pragma once

// sms-fetch sites: every site the program knows, and the definition of one.

#include <iosfwd>

#include "arguments.h"
#include "site_settings.h"

namespace sms::cli {

// One line per site (or one JSON array): id, name, slot, where it is
// defined, base URL and where that comes from. Exit status 0.
int run_sites(const Arguments& arguments, const LoadedSites& sites, std::ostream& out);

// The definition of arguments.site in force, as its TOML with a comment on
// top saying where it comes from; 2 when no site has the id.
int run_sites_show(const Arguments& arguments, const LoadedSites& sites, std::ostream& out,
                   std::ostream& err);

}  // namespace sms::cli
