#pragma once

// Code page 936 bytes of every character of the Basic Multilingual Plane, as
// ICU's converter writes them, for converting without a call into ICU per
// character. Blocks of 256 characters are filled from the converter the
// first time one of theirs is asked for, so a page that uses a few scripts
// costs a few blocks, and an ASCII one none.

#include <array>
#include <atomic>
#include <cstdint>

namespace sms::detail {

// An entry below 0x100 is one byte; one of 0x8100 and above is two bytes,
// high byte first; kConvertWithIcu marks a character the table does not
// hold, which goes through ICU itself (none does with ICU's data as it is).
inline constexpr std::uint16_t kConvertWithIcu = 0x100;

class GbkTable {
 public:
  std::uint16_t operator[](unsigned code_point) const {
    const unsigned block = code_point >> kBlockBits;
    if (!filled_[block].load(std::memory_order_acquire)) {
      fill(block);
    }
    return entries_[code_point];
  }

 private:
  static constexpr unsigned kBlockBits = 8;
  static constexpr unsigned kBlocks = 0x10000 >> kBlockBits;

  void fill(unsigned block) const;

  // Written once per block, under the lock of fill, before the block's flag
  // is set; read only after it is seen set. Left uninitialised until then,
  // so the blocks never used never take memory.
  mutable std::array<std::uint16_t, 0x10000> entries_;
  mutable std::array<std::atomic<bool>, kBlocks> filled_{};
};

// The table of the process, the same for every thread; it goes to ICU with
// the converter's settings ("?" for what the code page lacks, no fallbacks).
const GbkTable& gbk_table();

}  // namespace sms::detail
