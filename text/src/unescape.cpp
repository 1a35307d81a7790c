#include "text/unescape.h"

#include <optional>
#include <string>
#include <string_view>

#include "icu_converters.h"
#include "icu_runtime.h"
#include "text/codepage.h"
#include "unescape_pieces.h"
#include "unescape_placeholders.h"
#include "unescape_script.h"

namespace sms {
namespace detail {
namespace {

// The text goes through the script a piece at a time, so a page of tens of
// megabytes is held once, with its result, and never as UTF-16.
constexpr std::size_t kPieceSize = 16 * 1024;

// ICU takes no null pointer, not even for an empty piece.
template <typename Unit>
const Unit* data_or_empty(std::basic_string_view<Unit> units) {
  static constexpr Unit kNothing[1] = {};
  return units.empty() ? kNothing : units.data();
}

// Appends the UTF-16 units of the next code page 936 bytes (a character cut
// by the end of the bytes waits in the converter for the next ones).
void decode_piece(UConverter* gbk, std::string_view bytes, bool last, std::u16string& units) {
  const char* source = data_or_empty(bytes);
  const char* const source_end = source + bytes.size();
  std::size_t written = units.size();
  // One byte never makes more than one unit; the loop covers what a
  // character held back from the piece before adds.
  units.resize(written + bytes.size() + 2);
  while (true) {
    UChar* target = units.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    icu::api().to_unicode(gbk, &target, units.data() + units.size(), &source, source_end, nullptr,
                          last, &status);
    written = static_cast<std::size_t>(target - units.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) {
      break;
    }
    units.resize(units.size() * 2);
  }
  units.resize(written);
}

// Appends the code page 936 bytes of the next UTF-16 units, "?" for what the
// code page lacks (a surrogate cut by the end of the units waits in the
// converter for the next ones).
void encode_piece(UConverter* gbk, std::u16string_view units, bool last, std::string& bytes) {
  const UChar* source = data_or_empty(units);
  const UChar* const source_end = source + units.size();
  std::size_t written = bytes.size();
  bytes.resize(written +
               UCNV_GET_MAX_BYTES_FOR_STRING(units.size() + 1, icu::api().max_char_size(gbk)));
  while (true) {
    char* target = bytes.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    icu::api().from_unicode(gbk, &target, bytes.data() + bytes.size(), &source, source_end, nullptr,
                            last, &status);
    written = static_cast<std::size_t>(target - bytes.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) {
      break;
    }
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(written);
}

// The script's value in code page 936 with the placeholders put back, or
// nullopt when the literal does not compile. The value ends at its first
// U+0000, as a text that comes back from the script side does.
std::optional<Text> script_result(std::string_view text, std::size_t piece_size) {
  // One converter for both directions: ICU keeps their states apart.
  UConverter* const gbk = icu::cached_converter(kCodePageGbk);
  LiteralBodyWriter body(text, piece_size);
  LiteralReader literal;
  Unescaper unescaper;
  Text result;
  PlaceholderRestorer restorer(result);
  std::string piece;
  std::u16string units;
  std::u16string literal_units;
  std::u16string value_units;
  std::string encoded;
  bool value_ended = false;
  bool last = false;
  while (!last) {
    body.next(piece);
    last = body.done();
    units.clear();
    decode_piece(gbk, piece, last, units);
    literal_units.clear();
    if (!literal.read(units, last, literal_units)) {
      return std::nullopt;
    }
    if (value_ended) {
      continue;  // the rest of the literal only has to compile
    }
    value_units.clear();
    unescaper.write(literal_units, last, value_units);
    if (const std::size_t zero = value_units.find(u'\0'); zero != std::u16string::npos) {
      value_units.resize(zero);
      value_ended = true;
    }
    encoded.clear();
    encode_piece(gbk, value_units, last || value_ended, encoded);
    restorer.write(encoded, last || value_ended);
  }
  return result;
}

// The fallback when the script gives nothing: the prepared text's bytes read
// as UTF-16 little-endian units (an odd last byte makes none) up to the first
// U+0000, in code page 936, with the placeholders put back.
Text prepared_bytes_as_utf16(std::string_view text, std::size_t piece_size) {
  UConverter* const gbk = icu::cached_converter(kCodePageGbk);
  LiteralBodyWriter body(text, piece_size);
  Text result;
  PlaceholderRestorer restorer(result);
  std::string piece;
  std::u16string units;
  std::string encoded;
  int odd_byte = -1;  // the first byte of a unit cut by the end of a piece
  bool ended = false;
  while (!ended) {
    body.next(piece);
    ended = body.done();
    units.clear();
    for (const char byte : piece) {
      const auto value = static_cast<unsigned char>(byte);
      if (odd_byte < 0) {
        odd_byte = value;
        continue;
      }
      const auto unit = static_cast<char16_t>(odd_byte | (value << 8));
      odd_byte = -1;
      if (unit == u'\0') {
        ended = true;
        break;
      }
      units += unit;
    }
    encoded.clear();
    encode_piece(gbk, units, ended, encoded);
    restorer.write(encoded, ended);
  }
  return result;
}

}  // namespace

Text unicode_unescape_in_pieces(std::string_view text, std::size_t piece_size) {
  if (std::optional<Text> result = script_result(text, piece_size); result && !result->empty()) {
    return std::move(*result);
  }
  // The literal did not compile or denotes nothing.
  return prepared_bytes_as_utf16(text, piece_size);
}

}  // namespace detail

Text unicode_unescape(std::string_view text) {
  return detail::unicode_unescape_in_pieces(text, detail::kPieceSize);
}

Text bytes_to_text_by_charset(const Bytes& bytes) {
  // The bytes taken as UTF-16LE code units (an odd last byte makes none), up to
  // the first U+0000, in code page 936.
  return wide_to_multibyte(bytes, kCodePageGbk, true);
}

}  // namespace sms
