#pragma once

// The base URL (scheme and host, no trailing slash) of each of the four sites.

#include <array>

#include "text/types.h"

namespace sms {

inline constexpr int kInterfaceCount = 4;

struct SiteUrls {
  // base[0] is interface 1 ("接口1"), ..., base[3] interface 4.
  std::array<Text, kInterfaceCount> base;

  const Text& of(int interface_number) const { return base.at(interface_number - 1); }
};

// The base URLs the program was built with (SMS_INTERFACE1_BASE_URL ...).
SiteUrls default_site_urls();

}  // namespace sms
