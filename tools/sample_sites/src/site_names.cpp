/*
 * Maps the site numbers 1 to kSiteCount to display names, and any other number to a general name
 * instead of reading outside the table.
 */
#include <array>

#include "sample_sites/site_pages.h"

namespace sms::sample {

const char* site_name(int interface_number) {
  static constexpr std::array<const char*, kSiteCount> kNames{"短信接收站", "临时号码网",
                                                              "免费短信平台", "号码驿站"};
  return interface_number >= 1 && interface_number <= kSiteCount
             ? kNames[static_cast<std::size_t>(interface_number - 1)]
             : "短信接收";
}

}  // namespace sms::sample
