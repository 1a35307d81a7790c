#pragma once

// The placeholders that carry a text through the unescape script and back,
// a piece at a time: inside the literal a CR LF pair would end it and an
// apostrophe would close it, so both travel as placeholders ("{$}" and the
// right single quote, A1 AF in code page 936) and are put back at the end.
//
// Both sides match on the character grid of their whole text, as the text
// operations do (a byte of 0x80 or above and the byte after it are one
// character), so a piece boundary changes nothing.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/types.h"

namespace sms::detail {

// The text made ready to sit between the apostrophes of the literal: every
// CR LF becomes "{$}", a leading lone CR goes (the text then ends at its
// first zero byte), every "\u" becomes "%u" (which unescape() decodes), every
// apostrophe becomes the right single quote, and a lead byte that ends the
// text without its trail byte goes.
class LiteralBodyWriter {
 public:
  // text must outlive the writer.
  LiteralBodyWriter(std::string_view text, std::size_t piece_size);

  // The next piece of the prepared text, about piece_size bytes (never empty
  // unless the text was).
  void next(std::string& piece);
  bool done() const { return next_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t piece_size_;
  std::size_t next_ = 0;
};

// Puts back what LiteralBodyWriter stood in for, in the decoded text: the
// right single quote becomes an apostrophe, "{$}" becomes CR LF.
class PlaceholderRestorer {
 public:
  // Appends to out, which must outlive the restorer.
  explicit PlaceholderRestorer(Text& out) : out_(out) {}

  // The next bytes of the decoded text; with last, no more follow.
  void write(std::string_view bytes, bool last);

 private:
  Text& out_;
  std::string carry_;  // a character or "{$}" cut by the end of a piece
};

}  // namespace sms::detail
