// Writes the code page 936 tables, both ways, as a C++ source, at build time,
// from the ICU converter the program converts with:
//   gbk_table_generator OUTPUT.cpp
// The program then converts a character with one load instead of a call into
// ICU, and pays nothing at run time to open a converter or build a table.

#include <unicode/ucnv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <ostream>
#include <vector>

#include "gbk_table.h"
#include "icu_converters.h"

namespace {

constexpr unsigned kBlockSize = 256;

bool is_surrogate(unsigned code_point) {
  return code_point >= 0xD800 && code_point <= 0xDFFF;
}

// One block of code points goes through the converter in one call; the
// offsets tell which code point each byte came from. The converter has no
// state between characters, so each converts here as it does in any text.
void fill_block(UConverter* converter, unsigned first, std::vector<std::uint16_t>& entries) {
  std::array<UChar, kBlockSize> code_points;
  std::size_t count = 0;
  for (unsigned code_point = first; code_point < first + kBlockSize; ++code_point) {
    entries[code_point] = sms::detail::kConvertWithIcu;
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
  if (U_FAILURE(status)) {
    return;  // the block's characters keep going through ICU itself
  }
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
      entries[code_points[i]] = values[i];
    }
  }
}

// The character of every double-byte pair, as the converter reads the pair
// alone; 0 where it reads anything but one character of the BMP (a pair it
// does not map, or bytes it does not take as a pair).
std::vector<char16_t> decoding_table(UConverter* converter) {
  using sms::detail::kGbkLeadBytes;
  using sms::detail::kGbkTrailBytes;
  std::vector<char16_t> entries(kGbkLeadBytes * kGbkTrailBytes);
  for (unsigned lead = 0; lead < kGbkLeadBytes; ++lead) {
    for (unsigned trail = 0; trail < kGbkTrailBytes; ++trail) {
      const char pair[2] = {static_cast<char>(sms::detail::kGbkFirstLead + lead),
                            static_cast<char>(sms::detail::kGbkFirstTrail + trail)};
      std::array<UChar, 4> units;
      UChar* target = units.data();
      const char* source = pair;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(converter);
      ucnv_toUnicode(converter, &target, units.data() + units.size(), &source, pair + 2, nullptr,
                     true, &status);
      const bool one_unit = U_SUCCESS(status) && target == units.data() + 1;
      const char16_t unit = units[0];
      const bool plain = unit != 0xFFFD && unit != 0x1A && (unit < 0xD800 || unit > 0xDFFF);
      entries[lead * kGbkTrailBytes + trail] = one_unit && plain ? unit : 0;
    }
  }
  return entries;
}

template <typename Entry>
void write_array(std::ostream& out, const char* declaration, const std::vector<Entry>& entries) {
  out << declaration << " = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    char item[16];
    std::snprintf(item, sizeof item, "0x%04X,", static_cast<unsigned>(entries[i]));
    out << item << ((i + 1) % 12 == 0 ? "\n" : "");
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gbk_table_generator OUTPUT.cpp\n");
    return 2;
  }
  try {
    const auto converter = sms::icu::open_required_converter(sms::icu::kGbkConverterName);
    std::vector<std::uint16_t> entries(0x10000);
    for (unsigned first = 0; first < 0x10000; first += kBlockSize) {
      fill_block(converter.get(), first, entries);
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated at build time by gbk_table_generator from ICU's "
        << sms::icu::kGbkConverterName << " converter (ICU " << U_ICU_VERSION
        << "). Do not edit.\n#include \"gbk_table.h\"\n\nnamespace sms::detail {\n\n";
    write_array(out, "const std::uint16_t kGbkTable[0x10000]", entries);
    write_array(out, "const char16_t kGbkPairs[kGbkLeadBytes * kGbkTrailBytes]",
                decoding_table(converter.get()));
    out << "}  // namespace sms::detail\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "gbk_table_generator: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gbk_table_generator: %s\n", error.what());
    return 1;
  }
  return 0;
}
