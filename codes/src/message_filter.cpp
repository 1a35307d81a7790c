#include "codes/message_filter.h"

#include <string>

#include "text/folding.h"

namespace sms {

bool message_is_from(const Text& wanted, const Text& source, const Text& content) {
  if (wanted.empty()) {
    return true;
  }
  const std::u16string folded = fold_case_and_width(wanted);
  if (folded.empty()) {
    return true;  // nothing but characters that fold away
  }
  // The service is read from the content's own words, so a content that does
  // not hold wanted has no service that does.
  return fold_case_and_width(source).find(folded) != std::u16string::npos ||
         fold_case_and_width(content).find(folded) != std::u16string::npos;
}

}  // namespace sms
