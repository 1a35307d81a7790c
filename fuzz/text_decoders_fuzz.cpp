// The decoders and code page conversions on arbitrary bytes: no crash, no
// zero byte in a text, the same bytes as the step-by-step reference, and the
// round trips that must hold; pages in GBK read as whole characters.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/base64.h"
#include "text/codepage.h"
#include "text/primitives.h"
#include "text/reference.h"

namespace {

using sms::Text;

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool holds_no_zero(const Text& text) {
  return text.find('\0') == Text::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const sms::Bytes raw(bytes, bytes + size);
  const Text text = sms::bytes_to_text(raw);

  const Text decoded = sms::url_decode(text);
  check(holds_no_zero(decoded) && decoded.size() <= text.size());
  const Text converted = sms::url_decode(text, true);
  check(holds_no_zero(converted));
  check(converted == sms::utf8_to_ansi(decoded));
  check(decoded == sms::reference::url_decode(text));
  check(converted == sms::reference::url_decode(text, true));
  check(sms::utf8_to_ansi(text) == sms::reference::utf8_to_ansi(text));
  check(sms::ansi_to_utf8(text) == sms::reference::ansi_to_utf8(text));

  // Handed a string that does hold zero bytes, the decoders still agree with
  // the reference (a raw zero ends the converted text).
  const std::string with_zeros(raw.begin(), raw.end());
  check(sms::url_decode(with_zeros) == sms::reference::url_decode(with_zeros));
  check(sms::url_decode(with_zeros, true) == sms::reference::url_decode(with_zeros, true));
  check(sms::utf8_to_ansi(with_zeros) == sms::reference::utf8_to_ansi(with_zeros));

  // Whatever the bytes, one pass through UTF-16 leaves valid code page 936
  // text that further passes keep as it is.
  const Text once = sms::utf16_to_ansi(sms::ansi_to_utf16(text));
  check(holds_no_zero(once));
  check(sms::utf16_to_ansi(sms::ansi_to_utf16(once)) == once);
  check(sms::utf8_to_ansi(sms::ansi_to_utf8(once)) == once);
  check(sms::wide_to_multibyte(sms::multibyte_to_wide(once, sms::kCodePageGbk, true),
                               sms::kCodePageGbk, true) == once);

  // A page in GBK: whole characters of the code page only, which read the
  // same through UTF-8 and back and pass a second time unchanged; no longer
  // than its bytes (percent escapes decoded first: as url_decode decodes).
  const Text gbk = sms::gbk_to_ansi(with_zeros);
  check(holds_no_zero(gbk) && gbk.size() <= text.size());
  check(sms::gbk_to_ansi(gbk) == gbk);
  check(sms::utf8_to_ansi(sms::ansi_to_utf8(gbk)) == gbk);
  check(sms::gbk_to_ansi(with_zeros, true) == sms::gbk_to_ansi(sms::url_decode(text)));

  const sms::Bytes base64 = sms::base64_decode(text, size % 2 == 1);
  check(base64.size() <= (text.size() + 3) / 4 * 3);
  check(sms::base64_decode(sms::base64_encode(raw)) == raw);
  return 0;
}
