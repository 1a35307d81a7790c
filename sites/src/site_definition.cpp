/*
 * Converts between site ids and slot numbers 1 to 4, with 0 for any other id.
 */
#include "sites/site_definition.h"

#include <string_view>

namespace sms {

namespace {

constexpr std::string_view kSlotPrefix = "interface";
constexpr int kSlotCount = 4;

}  // namespace

int slot_of_id(std::string_view id) {
  if (id.size() != kSlotPrefix.size() + 1 || id.substr(0, kSlotPrefix.size()) != kSlotPrefix) {
    return 0;
  }
  // The last byte may be anything: "interface7" gives 7, which the range check turns into 0.
  const int slot = id.back() - '0';
  return slot >= 1 && slot <= kSlotCount ? slot : 0;
}

std::string slot_id(int slot) {
  return std::string(kSlotPrefix) + std::to_string(slot);
}

int SiteDefinition::slot() const {
  return slot_of_id(id);
}

}  // namespace sms
