/*
 * Folds ANSI text to UTF-16 in which case and full or half width no longer differ, and searches in
 * that form. Both sides of a search take the same path: decoding from the code page, then ICU's
 * normalizer.
 */
#include "text/folding.h"

#include <stdexcept>

#include "icu_runtime.h"
#include "text/codepage.h"

namespace sms {

namespace {

// Unicode's own folding for matching: compatibility decomposition, case
// folding and composition in one step (NFKC_Casefold).
const UNormalizer2* case_and_width_folding() {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* folding = icu::api().nfkc_casefold_instance(&status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU has no NFKC_Casefold data: ") +
                             icu::api().error_name(status));
  }
  return folding;
}

}  // namespace

std::u16string fold_case_and_width(std::string_view ansi) {
  // Looked up once for all threads; if the lookup throws, the static stays unset and the next call
  // tries again.
  static const UNormalizer2* const folding = case_and_width_folding();
  const std::u16string text = ansi_to_utf16(ansi);
  if (text.empty()) {
    return text;
  }
  // Folding can lengthen a text, so there is room to spare: 10 units get 10 + 5 + 4 = 19.
  std::u16string folded(text.size() + text.size() / 2 + 4, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        icu::api().normalize(folding, text.data(), static_cast<int32_t>(text.size()), folded.data(),
                             static_cast<int32_t>(folded.size()), &status);
    // On overflow ICU still returns the full length needed, so the second attempt has room for it.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("case folding failed: ") +
                               icu::api().error_name(status));
    }
    folded.resize(static_cast<std::size_t>(length));
    return folded;
  }
  throw std::runtime_error("case folding did not settle on a size");
}

bool contains_folded(std::string_view text, std::string_view wanted) {
  if (wanted.empty()) {
    return true;
  }
  return fold_case_and_width(text).find(fold_case_and_width(wanted)) != std::u16string::npos;
}

}  // namespace sms
