#pragma once

// A first run says where sites come from. The build's base URLs point at the
// sample sites on loopback; when one of those gets no connection, the person
// has most likely not started them, and "the site did not answer" alone
// would not tell them what to do. The fronts say the hint once, after the
// failure line.

#include <filesystem>
#include <string>

#include "sites/site_catalog.h"
#include "text/types.h"
#include "web/http_failure.h"

namespace sms {

// Whether a run of site that failed so calls for the hint: its base URL is
// the build's own, on loopback, and nothing took the connection.
bool sample_sites_hint_applies(const ChosenSite& site, HttpFailure failure);

// The hint naming where sites are set: for the window's log (code page 936,
// ending in "\r\n") and for the command line (English, one line, no line
// break).
Text sample_sites_hint_line(const std::filesystem::path& settings_file,
                            const std::filesystem::path& sites_folder);
std::string sample_sites_hint_text(const std::filesystem::path& settings_file,
                                   const std::filesystem::path& sites_folder);

}  // namespace sms
