#include "unescape_placeholders.h"

#include "scan.h"

namespace sms::detail {
namespace {

constexpr std::string_view kLineBreakPlaceholder = "{$}";
constexpr std::string_view kApostropheSubstitute = "\xA1\xAF";  // U+2019 in code page 936

}  // namespace

LiteralBodyWriter::LiteralBodyWriter(std::string_view text, std::size_t piece_size)
    : text_(text), piece_size_(piece_size == 0 ? 1 : piece_size) {
  if (!text_.empty() && text_[0] == '\r' && !text_.starts_with("\r\n")) {
    // The lone CR is taken off the bytes, which are then read as a text
    // again: up to their first zero byte.
    text_.remove_prefix(1);
    text_ = text_.substr(0, text_.find('\0'));
  }
}

void LiteralBodyWriter::next(std::string& piece) {
  piece.clear();
  const std::size_t n = text_.size();
  std::size_t i = next_;
  std::size_t run_start = i;
  // Bytes that go over unchanged are copied a run at a time.
  const auto flush_run = [&] { piece.append(text_.substr(run_start, i - run_start)); };
  while (i < n && piece.size() + (i - run_start) < piece_size_) {
    const char byte = text_[i];
    if (scan::is_lead_byte(byte)) {
      if (i + 1 == n) {
        flush_run();
        run_start = i = n;  // a lead byte without its trail byte goes
        break;
      }
      i += 2;
      continue;
    }
    std::string_view replacement;
    std::size_t replaced = 1;
    if (byte == '\r' && i + 1 < n && text_[i + 1] == '\n') {
      replacement = kLineBreakPlaceholder;
      replaced = 2;
    } else if (byte == '\\' && i + 1 < n && text_[i + 1] == 'u') {
      replacement = "%u";
      replaced = 2;
    } else if (byte == '\'') {
      replacement = kApostropheSubstitute;
    }
    if (replacement.empty()) {
      ++i;
      continue;
    }
    flush_run();
    piece += replacement;
    i += replaced;
    run_start = i;
  }
  flush_run();
  next_ = i;
}

void PlaceholderRestorer::write(std::string_view bytes, bool last) {
  std::string joined;
  std::string_view text = bytes;
  if (!carry_.empty()) {
    joined = std::move(carry_);
    carry_.clear();
    joined += bytes;
    text = joined;
  }
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::size_t run_start = 0;
  while (i < n) {
    const char byte = text[i];
    std::string_view replacement;
    std::size_t replaced = 0;
    if (scan::is_lead_byte(byte)) {
      if (i + 1 == n) {
        if (!last) {
          break;  // its trail byte comes with the next piece
        }
        ++i;  // a lead byte that ends the text stays as it is
        continue;
      }
      if (text.substr(i, 2) == kApostropheSubstitute) {
        replacement = "'";
        replaced = 2;
      } else {
        i += 2;
        continue;
      }
    } else if (byte == '{') {
      if (!last && n - i < kLineBreakPlaceholder.size()) {
        break;  // "$}" may come with the next piece
      }
      if (text.substr(i, kLineBreakPlaceholder.size()) == kLineBreakPlaceholder) {
        replacement = "\r\n";
        replaced = kLineBreakPlaceholder.size();
      }
    }
    if (replaced == 0) {
      ++i;
      continue;
    }
    out_.append(text.substr(run_start, i - run_start));
    out_ += replacement;
    i += replaced;
    run_start = i;
  }
  out_.append(text.substr(run_start, i - run_start));
  carry_.assign(text.substr(i));
}

}  // namespace sms::detail
