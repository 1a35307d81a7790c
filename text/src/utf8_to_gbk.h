#pragma once

// UTF-8 to code page 936 in one pass, fed piece by piece.
//
// ICU converts straight from UTF-8 to the code page (ucnv_convertEx with a
// small pivot buffer that only characters off its fast path go through), so
// no UTF-16 copy of the text is ever made. A sequence cut between two pieces
// is carried over to the next one.

#include <unicode/ucnv.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "text/types.h"

namespace sms {

// Works with the calling thread's own converters: one conversion at a time
// per thread, begun and finished on that thread.
class Utf8ToGbk {
 public:
  // expected_size: about how many UTF-8 bytes will come. The result never
  // holds more bytes than went in, so that is the room it gets up front.
  explicit Utf8ToGbk(std::size_t expected_size);
  Utf8ToGbk(const Utf8ToGbk&) = delete;
  Utf8ToGbk& operator=(const Utf8ToGbk&) = delete;

  // Converts the next piece; an unfinished sequence at its end waits for the
  // next piece.
  void write(std::string_view utf8);

  // Converts what is left (an unfinished sequence becomes "?") and hands over
  // the text.
  Text finish();

 private:
  void convert(std::string_view utf8, bool flush);

  UConverter* from_;
  UConverter* to_;
  std::array<UChar, 512> pivot_;
  UChar* pivot_source_;
  UChar* pivot_target_;
  bool reset_ = true;
  Text result_;
};

}  // namespace sms
