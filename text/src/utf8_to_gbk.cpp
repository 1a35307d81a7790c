#include "utf8_to_gbk.h"

#include "icu_converters.h"
#include "text/codepage.h"

namespace sms {

namespace {

// Room for what ICU writes per call before it is appended to the result: big
// enough that the calls cost nothing, small enough to stay in the cache.
constexpr std::size_t kStagingSize = 16 * 1024;

}  // namespace

Utf8ToGbk::Utf8ToGbk(std::size_t expected_size)
    : from_(icu::cached_converter(kCodePageUtf8)),
      to_(icu::cached_converter(kCodePageGbk)),
      pivot_source_(pivot_.data()),
      pivot_target_(pivot_.data()) {
  // Every character becomes at most as many bytes as it takes in UTF-8, and
  // every invalid sequence one "?".
  result_.reserve(expected_size);
}

void Utf8ToGbk::write(std::string_view utf8) {
  convert(utf8, false);
}

Text Utf8ToGbk::finish() {
  convert({}, true);
  return std::move(result_);
}

void Utf8ToGbk::convert(std::string_view utf8, bool flush) {
  if (from_ == nullptr || to_ == nullptr) {
    return;
  }
  // ICU takes no null pointer, not even for an empty piece.
  const char* source = utf8.empty() ? "" : utf8.data();
  const char* const source_end = source + utf8.size();
  // Appending from a small buffer instead of letting ICU write into the
  // result keeps the result from ever being filled with zeros first.
  std::array<char, kStagingSize> staging;
  while (true) {
    char* target = staging.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(to_, from_, &target, staging.data() + staging.size(), &source, source_end,
                   pivot_.data(), &pivot_source_, &pivot_target_, pivot_.data() + pivot_.size(),
                   reset_, flush, &status);
    reset_ = false;
    result_.append(staging.data(), static_cast<std::size_t>(target - staging.data()));
    if (status != U_BUFFER_OVERFLOW_ERROR) {
      return;
    }
  }
}

}  // namespace sms
