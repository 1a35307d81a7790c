#pragma once

// The two halves of the unescape script, fed a piece at a time so that a page
// of any size goes through them without a whole copy: the single-quoted
// literal read the way an ECMAScript 5 engine reads it outside strict mode,
// and the global unescape() applied to the string it denotes.
//
// Both work on UTF-16 code units, as the engine does: a lone surrogate is an
// ordinary code unit in the source and in the result. An escape cut between
// two pieces waits for the next one, so the pieces may be cut anywhere; the
// last piece (last = true) decides what an unfinished escape means.

#include <string>
#include <string_view>

namespace sms::detail {

// The body of  '<body>'  read as a string literal.
class LiteralReader {
 public:
  // Appends what the units denote to value. False once the body cannot be
  // one complete single-quoted literal (the script would not compile, or, for
  // a raw apostrophe, the rest of the body would be read as code, which is
  // never run here); from then on every call is false.
  bool read(std::u16string_view units, bool last, std::u16string& value);

 private:
  std::u16string pending_;  // the start of an escape not yet complete
  bool failed_ = false;
};

// unescape(): %uXXXX and %XX (either case of hex digits) become the code unit
// they spell; everything else, malformed escapes included, stays.
class Unescaper {
 public:
  // Appends the unescaped units to result.
  void write(std::u16string_view units, bool last, std::u16string& result);

 private:
  std::u16string pending_;  // the start of an escape not yet complete
};

}  // namespace sms::detail
