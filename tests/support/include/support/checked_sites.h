#pragma once

// Four sites shaped as interface 1 for the check of sites: one working, one
// dead, one answering with an error page, and one whose message layout
// changed (its sender stands in another div).

#include <string>

#include "support/loopback_sockets.h"
#include "support/page_server.h"
#include "support/site_test_support.h"

namespace sms::test {

struct FourCheckedSites {
  FourCheckedSites() {
    working.set_page("/", kInterface1ListPage);
    working.set_page("/info/8617000000001.html", interface1_message_page("header-phone"));
    error_page.set_page("/", PageReply{"<html>503 Service Unavailable</html>", 503});
    changed.set_page("/", kInterface1ListPage);
    changed.set_page("/info/8617000000001.html", interface1_message_page("header-from"));
  }

  std::string dead_url() const { return refusing.url(""); }

  PageServer working;
  PageServer error_page;
  PageServer changed;
  RefusingPort refusing;  // held, so that nothing else takes its port
};

}  // namespace sms::test
