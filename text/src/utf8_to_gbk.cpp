#include "utf8_to_gbk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gbk_table.h"
#include "icu_converters.h"
#include "icu_runtime.h"
#include "percent_escape.h"
#include "text/codepage.h"

namespace sms::detail {

namespace {

// Converted bytes gather here and are appended to the result a piece at a
// time: the result is never filled with zeros first, and the piece stays in
// the cache.
constexpr std::size_t kStagingSize = 16 * 1024;
// Room past the staging size: a sixteen-byte store, or a character, always
// fits once the piece has been checked for being full.
constexpr std::size_t kStagingSlack = 64;
// The most decoded bytes handed to ICU in one call.
constexpr std::size_t kSpanLimit = 16 * 1024;

// A page of megabytes is converted into fresh memory, whose first touch of
// every 4 KB costs the system a fault, more than converting the bytes does.
// The buffer is asked for large pages, and mapped a few megabytes at a time
// just ahead of the writes: a few faults in all, and the memory still grows
// only with what is written.
class PreparedAhead {
 public:
  void begin([[maybe_unused]] const char* data, [[maybe_unused]] std::size_t capacity) {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
    if (capacity < kLargeBuffer) {
      return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t large_begin = round_up(start, kLargePage);
    const std::uintptr_t large_end = round_down(start + capacity, kLargePage);
    if (large_end > large_begin) {
      madvise(reinterpret_cast<void*>(large_begin), large_end - large_begin, MADV_HUGEPAGE);
    }
    // Only whole pages of the buffer: the page it starts in may hold other
    // data.
    next_ = round_up(start, kPage);
    end_ = round_down(start + capacity, kPage);
#endif
  }

  // Maps what lies up to a step beyond written_end, if not done yet.
  void ahead_of([[maybe_unused]] const char* written_end) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto wanted = reinterpret_cast<std::uintptr_t>(written_end) + kStep;
    while (next_ < end_ && next_ < wanted) {
      const std::uintptr_t until = std::min(next_ + kStep, end_);
      madvise(reinterpret_cast<void*>(next_), until - next_, MADV_POPULATE_WRITE);
      next_ = until;
    }
#endif
  }

 private:
  static constexpr std::uintptr_t kLargeBuffer = 1024 * 1024;
  static constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
  static constexpr std::uintptr_t kPage = 4096;
  static constexpr std::uintptr_t kStep = kLargePage;

  static std::uintptr_t round_up(std::uintptr_t at, std::uintptr_t unit) {
    return (at + unit - 1) & ~(unit - 1);
  }
  static std::uintptr_t round_down(std::uintptr_t at, std::uintptr_t unit) {
    return at & ~(unit - 1);
  }

  std::uintptr_t next_ = 0;
  std::uintptr_t end_ = 0;  // nothing to map when next_ reaches it
};

// A byte that may start a character: after it, whatever sequence came before
// has ended, so a text cut there converts as it does whole.
bool starts_afresh(unsigned char byte) {
  return (byte & 0xC0) != 0x80;
}

template <bool kPercentDecoding>
class Converter {
 public:
  explicit Converter(std::string_view text) : text_(text) {
    // Every character takes at least as many bytes in UTF-8 (or escaped) as
    // in the code page, and every invalid sequence becomes one "?".
    result_.reserve(text.size());
    prepared_.begin(result_.data(), result_.capacity());
  }

  Text run() {
    std::size_t i = 0;
    for (;;) {
      i = copy_plain(i);
      if (i >= text_.size()) {
        break;
      }
      if (const std::size_t after = convert_common(i); after != i) {
        i = after;
        continue;
      }
      make_room();
      std::size_t next = i;
      unsigned char lead = 0;
      if (!next_byte(next, lead)) {
        break;  // a zero in the text ends it
      }
      if (lead < 0x80) {
        *out_++ = static_cast<char>(lead);
        i = next;
      } else if (put_character(lead, next)) {
        i = next;
      } else {
        i = convert_span(i);
      }
    }
    append_staged();
    return std::move(result_);
  }

 private:
  static bool is_plain(char c) {
    return static_cast<unsigned char>(c) < 0x80 && c != '\0' && (!kPercentDecoding || c != '%');
  }

  // Copies the plain ASCII from i on, 32 bytes at a time where the
  // processor allows, and returns where the first byte that needs more than
  // a copy stands (or the end).
  std::size_t copy_plain(std::size_t i) {
#if defined(__SSE2__)
    while (i + 32 <= text_.size()) {
      make_room();
      const auto* const in = reinterpret_cast<const __m128i*>(text_.data() + i);
      auto* const out = reinterpret_cast<__m128i*>(out_);
      const __m128i low = _mm_loadu_si128(in);
      const __m128i high = _mm_loadu_si128(in + 1);
      _mm_storeu_si128(out, low);
      _mm_storeu_si128(out + 1, high);
      const unsigned stops = stops_in(low) | stops_in(high) << 16;
      if (stops != 0) {
        const int plain = __builtin_ctz(stops);
        out_ += plain;
        return i + static_cast<std::size_t>(plain);
      }
      out_ += 32;
      i += 32;
    }
#endif
    while (i < text_.size() && is_plain(text_[i])) {
      make_room();
      *out_++ = text_[i++];
    }
    return i;
  }

#if defined(__SSE2__)
  // A bit for every byte of the sixteen that is not plain: 0x80 and above
  // (its top bit), a zero, or a "%" when escapes are decoded.
  static unsigned stops_in(__m128i bytes) {
    __m128i special = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    if constexpr (kPercentDecoding) {
      special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('%')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, special)));
  }
#endif

  static bool is_continuation(unsigned byte) {
    return (byte & 0xC0) == 0x80;
  }

  // Whether lead, second, third make a character of three bytes: no overlong
  // forms (E0 80..9F) and no surrogates (ED A0..BF).
  static bool is_three_byte_character(unsigned lead, unsigned second, unsigned third) {
    return lead >= 0xE0 && lead <= 0xEF && is_continuation(second) && is_continuation(third) &&
           (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second < 0xA0);
  }

  static unsigned three_byte_code_point(unsigned lead, unsigned second, unsigned third) {
    return (lead & 0x0FU) << 12 | (second & 0x3FU) << 6 | (third & 0x3FU);
  }

  static unsigned escape_at(const unsigned char* at) {
    return static_cast<unsigned>(kHexValue[at[1]] * 16 + kHexValue[at[2]]) & 0xFFU;
  }

  // Writes the table's bytes for the character; false, with nothing written,
  // when ICU must convert it.
  bool put_from_table(unsigned code_point) {
    const std::uint16_t entry = gbk_table_entry(code_point);
    if (entry < 0x100) {
      *out_++ = static_cast<char>(entry);
    } else if (entry == kConvertWithIcu) {
      return false;
    } else {
      out_[0] = static_cast<char>(entry >> 8);
      out_[1] = static_cast<char>(entry & 0xFF);
      out_ += 2;
    }
    return true;
  }

  // What pages are made of besides plain ASCII, one after the other from i
  // on: characters of two and three bytes as they stand, escaped ASCII, and
  // characters of three bytes escaped whole ("%E4%B8%AD"). Returns where the
  // first thing it leaves to the careful path stands (plain ASCII, the end,
  // anything unusual).
  std::size_t convert_common(std::size_t i) {
    const auto* const text = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    while (i < size) {
      make_room();
      const unsigned byte = text[i];
      if (byte >= 0x80) {
        if (i + 3 <= size && is_three_byte_character(byte, text[i + 1], text[i + 2])) {
          if (!put_from_table(three_byte_code_point(byte, text[i + 1], text[i + 2]))) {
            return i;
          }
          i += 3;
        } else if (byte >= 0xC2 && byte <= 0xDF && i + 2 <= size && is_continuation(text[i + 1])) {
          if (!put_from_table((byte & 0x1FU) << 6 | (text[i + 1] & 0x3FU))) {
            return i;
          }
          i += 2;
        } else {
          return i;
        }
      } else if (kPercentDecoding && byte == '%' && i + 3 <= size) {
        const unsigned decoded = escape_at(text + i);
        if (decoded != 0 && decoded < 0x80) {
          *out_++ = static_cast<char>(decoded);
          i += 3;
          continue;
        }
        if (i + 9 > size || text[i + 3] != '%' || text[i + 6] != '%') {
          return i;
        }
        const unsigned second = escape_at(text + i + 3);
        const unsigned third = escape_at(text + i + 6);
        if (!is_three_byte_character(decoded, second, third) ||
            !put_from_table(three_byte_code_point(decoded, second, third))) {
          return i;
        }
        i += 9;
      } else {
        return i;
      }
    }
    return i;
  }

  // The decoded byte at i, moving i past it; false at the end of the text,
  // which a zero in it also marks.
  bool next_byte(std::size_t& i, unsigned char& byte) {
    while (i < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (kPercentDecoding && c == '%') {
        byte = escaped_byte(text_, i);
        i += 3;
        if (byte != 0) {
          return true;
        }
        continue;  // a decoded zero adds nothing
      }
      if (c == 0) {
        text_ = text_.substr(0, i);
        return false;
      }
      byte = c;
      ++i;
      return true;
    }
    return false;
  }

  bool continuation(std::size_t& i, unsigned char low, unsigned char high, unsigned char& byte) {
    std::size_t after = i;
    if (!next_byte(after, byte) || byte < low || byte > high) {
      return false;
    }
    i = after;
    return true;
  }

  // Writes the character that starts with lead when it is a well-formed one
  // of two or three bytes that the table holds, moving next past it; false,
  // with nothing written, otherwise.
  bool put_character(unsigned char lead, std::size_t& next) {
    std::size_t after = next;
    unsigned code_point = 0;
    unsigned char second = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (!continuation(after, 0x80, 0xBF, second)) {
        return false;
      }
      code_point = (lead & 0x1FU) << 6 | (second & 0x3FU);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      unsigned char third = 0;
      if (!continuation(after, low, high, second) || !continuation(after, 0x80, 0xBF, third)) {
        return false;
      }
      code_point = (lead & 0x0FU) << 12 | (second & 0x3FU) << 6 | (third & 0x3FU);
    } else {
      return false;
    }
    if (!put_from_table(code_point)) {
      return false;
    }
    next = after;
    return true;
  }

  // Hands ICU the decoded bytes from i up to the next ASCII one (or the end),
  // and returns where that one stands. The sequences of the span end inside
  // it, so ICU converts it as it would convert the whole text.
  std::size_t convert_span(std::size_t i) {
    span_.clear();
    for (;;) {
      std::size_t after = i;
      unsigned char byte = 0;
      if (!next_byte(after, byte) || byte < 0x80) {
        break;
      }
      span_.push_back(static_cast<char>(byte));
      i = after;
      if (span_.size() >= kSpanLimit) {
        // Cut where a character may start, so no sequence is split.
        std::size_t cut = span_.size();
        for (std::size_t back = 1; back <= 3; ++back) {
          if (starts_afresh(static_cast<unsigned char>(span_[span_.size() - back]))) {
            cut = span_.size() - back;
            break;
          }
        }
        convert_with_icu(std::string_view(span_).substr(0, cut));
        span_.erase(0, cut);
      }
    }
    convert_with_icu(span_);
    return i;
  }

  void convert_with_icu(std::string_view utf8) {
    if (utf8.empty()) {
      return;
    }
    UConverter* const from = icu::cached_converter(kCodePageUtf8);
    UConverter* const to = icu::cached_converter(kCodePageGbk);
    const char* source = utf8.data();
    const char* const source_end = source + utf8.size();
    std::array<UChar, 256> pivot;
    UChar* pivot_source = pivot.data();
    UChar* pivot_target = pivot.data();
    bool reset = true;
    for (;;) {
      make_room();
      char* target = out_;
      UErrorCode status = U_ZERO_ERROR;
      icu::api().convert_ex(to, from, &target, staging_.data() + staging_.size(), &source,
                            source_end, pivot.data(), &pivot_source, &pivot_target,
                            pivot.data() + pivot.size(), reset, true, &status);
      reset = false;
      out_ = target;
      if (status != U_BUFFER_OVERFLOW_ERROR) {
        return;
      }
      append_staged();
    }
  }

  void make_room() {
    if (out_ >= staging_.data() + kStagingSize) {
      append_staged();
    }
  }

  void append_staged() {
    const auto staged = static_cast<std::size_t>(out_ - staging_.data());
    // The result never outgrows the room reserved for it, so its bytes stay
    // where they were prepared.
    prepared_.ahead_of(result_.data() + result_.size() + staged);
    result_.append(staging_.data(), staged);
    out_ = staging_.data();
  }

  std::string_view text_;  // cut short at a zero once one is met
  Text result_;
  PreparedAhead prepared_;
  std::array<char, kStagingSize + kStagingSlack> staging_;
  char* out_ = staging_.data();
  std::string span_;
};

}  // namespace

Text utf8_to_gbk(std::string_view text, bool percent_decoding) {
  if (percent_decoding) {
    return Converter<true>(text).run();
  }
  return Converter<false>(text).run();
}

}  // namespace sms::detail
