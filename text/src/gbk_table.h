#pragma once

// Code page 936 bytes of every character of the Basic Multilingual Plane, and
// the character of every double-byte pair, as ICU's converter writes and
// reads them, for converting without a call into ICU per character. The
// tables are generated at build time from the same converter
// (tools/gbk_table_generator.cpp); they are read-only data, so only the parts
// a text's characters touch are ever loaded.

#include <cstdint>

namespace sms::detail {

// An entry below 0x100 is one byte; one of 0x8100 and above is two bytes,
// high byte first; kConvertWithIcu marks a character the table does not
// hold, which goes through ICU itself (none does with ICU's data as it is).
inline constexpr std::uint16_t kConvertWithIcu = 0x100;

extern const std::uint16_t kGbkTable[0x10000];

// A double-byte character: a lead byte 81 to FE, a trail byte 40 to FE.
inline constexpr unsigned kGbkFirstLead = 0x81;
inline constexpr unsigned kGbkLeadBytes = 0xFE - kGbkFirstLead + 1;
inline constexpr unsigned kGbkFirstTrail = 0x40;
inline constexpr unsigned kGbkTrailBytes = 0xFE - kGbkFirstTrail + 1;

// 0 for a pair that is not one plain character (unmapped, or not a pair).
extern const char16_t kGbkPairs[kGbkLeadBytes * kGbkTrailBytes];

inline std::uint16_t gbk_table_entry(unsigned code_point) {
  return kGbkTable[code_point & 0xFFFF];
}

// The character of the pair, or 0 when ICU must read the bytes.
inline char16_t gbk_pair_character(unsigned char lead, unsigned char trail) {
  if (lead < kGbkFirstLead || lead > 0xFE || trail < kGbkFirstTrail || trail > 0xFE) {
    return 0;
  }
  return kGbkPairs[(lead - kGbkFirstLead) * kGbkTrailBytes + (trail - kGbkFirstTrail)];
}

}  // namespace sms::detail
