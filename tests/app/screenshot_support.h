#pragma once

// What the screenshot programs share: the window on the sample sites, shown
// with a list of numbers in it.

#include "app/main_window.h"
#include "sample_sites/sample_sites.h"
#include "sites/site_urls.h"

namespace sms::screenshot {

// The four interfaces at the sample sites.
SiteUrls urls_of(const SampleSites& sites);

// Shows the window, clicks 按钮2 and waits for the list's first rows; false,
// said on stderr under the program's name, when they do not come.
bool show_with_numbers(MainWindow& window, const char* program);

}  // namespace sms::screenshot
