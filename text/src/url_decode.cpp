#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "percent_escape.h"
#include "text/codepage.h"
#include "utf8_to_gbk.h"

namespace sms {

namespace {

// Decodes a text piece by piece into a caller's buffer: the runs between
// escapes go over with memcpy, each escape becomes its one byte.
class PercentDecoder {
 public:
  explicit PercentDecoder(std::string_view text) : text_(text) {}

  bool done() const { return next_ >= text_.size(); }

  // Decodes as much as fits into [out, out_end) and returns the end of what
  // was written; at least one byte of the text is used up when out_end is
  // beyond out.
  char* fill(char* out, char* const out_end) {
    const std::size_t n = text_.size();
    while (next_ < n && out < out_end) {
      const std::size_t room = static_cast<std::size_t>(out_end - out);
      const std::size_t run_end = n - next_ < room ? n : next_ + room;
      // Escapes come in runs (a character's UTF-8 bytes), so the next one is
      // looked for right here before memchr is asked.
      const void* const percent = text_[next_] == '%'
                                      ? text_.data() + next_
                                      : std::memchr(text_.data() + next_, '%', run_end - next_);
      if (percent == nullptr) {
        std::memcpy(out, text_.data() + next_, run_end - next_);
        out += run_end - next_;
        next_ = run_end;
        continue;
      }
      const auto at = static_cast<std::size_t>(static_cast<const char*>(percent) - text_.data());
      std::memcpy(out, text_.data() + next_, at - next_);
      out += at - next_;  // the run was shorter than the room: one byte is left
      // A decoded zero adds nothing.
      const unsigned char byte = detail::escaped_byte(text_, at);
      if (byte != 0) {
        *out++ = static_cast<char>(byte);
      }
      next_ = at + 3;
    }
    return out;
  }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
};

// Decoded bytes are appended in pieces of this size.
constexpr std::size_t kPieceSize = 16 * 1024;

}  // namespace

Text url_decode(const Text& text, bool convert_utf8) {
  return url_decode_view(text, convert_utf8);
}

Text url_decode_view(std::string_view text, bool convert_utf8) {
  if (convert_utf8) {
    return detail::utf8_to_gbk(text, true);
  }
  PercentDecoder decoder(text);
  std::array<char, kPieceSize> piece;
  Text result;
  result.reserve(text.size());
  while (!decoder.done()) {
    const char* const end = decoder.fill(piece.data(), piece.data() + piece.size());
    result.append(piece.data(), static_cast<std::size_t>(end - piece.data()));
  }
  return result;
}

}  // namespace sms
