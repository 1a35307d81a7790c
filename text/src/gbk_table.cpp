#include "gbk_table.h"

#include <unicode/ucnv.h>

#include <array>
#include <cstddef>
#include <mutex>

#include "icu_converters.h"

namespace sms::detail {

namespace {

constexpr unsigned kBlockSize = 256;

bool is_surrogate(unsigned code_point) {
  return code_point >= 0xD800 && code_point <= 0xDFFF;
}

std::mutex& fill_lock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace

// The block's code points go through the converter in one call; the offsets
// tell which code point each byte came from. The converter has no state
// between characters, so each one converts here as it does anywhere in a
// text.
void GbkTable::fill(unsigned block) const {
  std::lock_guard lock(fill_lock());
  if (filled_[block].load(std::memory_order_relaxed)) {
    return;  // another thread filled it meanwhile
  }
  // Opened at the first block and kept, like the table, for the process.
  static UConverter* const converter =
      icu::open_required_converter(icu::kGbkConverterName).release();

  const unsigned first = block * kBlockSize;
  std::array<UChar, kBlockSize> code_points;
  std::size_t count = 0;
  for (unsigned code_point = first; code_point < first + kBlockSize; ++code_point) {
    entries_[code_point] = kConvertWithIcu;
    if (!is_surrogate(code_point)) {
      code_points[count++] = static_cast<UChar>(code_point);
    }
  }
  std::array<char, kBlockSize * 2> bytes;
  std::array<int32_t, kBlockSize * 2> offsets;
  char* target = bytes.data();
  const UChar* source = code_points.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(converter);
  ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &source,
                   code_points.data() + count, offsets.data(), true, &status);
  if (U_SUCCESS(status)) {
    std::array<std::uint8_t, kBlockSize> lengths{};
    std::array<std::uint16_t, kBlockSize> values{};
    const auto written = static_cast<std::size_t>(target - bytes.data());
    for (std::size_t i = 0; i < written; ++i) {
      const auto from = static_cast<std::size_t>(offsets[i]);
      ++lengths[from];
      values[from] =
          static_cast<std::uint16_t>(values[from] << 8 | static_cast<std::uint8_t>(bytes[i]));
    }
    for (std::size_t i = 0; i < count; ++i) {
      const bool single = lengths[i] == 1;
      const bool pair = lengths[i] == 2 && values[i] >= 0x8100;
      if (single || pair) {
        entries_[code_points[i]] = values[i];
      }
    }
  }
  // A block ICU could not convert keeps kConvertWithIcu: its characters
  // then go through ICU one span at a time.
  filled_[block].store(true, std::memory_order_release);
}

const GbkTable& gbk_table() {
  // Never destroyed: threads may still convert while the program exits.
  static const GbkTable* const table = new GbkTable;
  return *table;
}

}  // namespace sms::detail
