#pragma once

// The character-aware scan shared by the search, replace and split operations.
//
// A scan starts at a given byte and treats that byte as a character boundary;
// from there it steps two bytes over a lead byte (>= 0x80) and one byte over
// anything else. Matches only count on the boundaries of that grid.
//
// The searches never walk the grid byte by byte. They let memchr find the
// candidates and then ask the grid whether a candidate lies on it, which
// only needs the bytes just before the candidate: the byte after any byte
// below 0x80 is always a boundary (that byte is either a character of its own
// or the trail of a character that ends with it), so the boundaries between
// such a byte and the candidate follow from the count of lead bytes between
// them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sms::scan {

inline constexpr std::size_t npos = std::string_view::npos;

inline bool is_lead_byte(char byte) {
  return static_cast<unsigned char>(byte) >= 0x80;
}

// Bytes taken by the character at index i (a dangling lead byte still counts
// two, which moves the cursor past the end and so ends the scan).
inline std::size_t char_width(std::string_view text, std::size_t i) {
  return is_lead_byte(text[i]) ? 2 : 1;
}

inline constexpr std::array<unsigned char, 256> kFoldTable = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  }
  return table;
}();

// Folds only the ASCII letters; every other byte value stays itself.
inline unsigned char fold(char byte) {
  return kFoldTable[static_cast<unsigned char>(byte)];
}

// Whether sought matches the bytes of text at index i (the caller makes sure
// they fit).
inline bool matches_at(std::string_view text, std::size_t i, std::string_view sought,
                       bool ignore_case) {
  if (!ignore_case) {
    return std::memcmp(text.data() + i, sought.data(), sought.size()) == 0;
  }
  for (std::size_t k = 0; k < sought.size(); ++k) {
    if (fold(text[i + k]) != fold(sought[k])) {
      return false;
    }
  }
  return true;
}

// The boundaries of the grid that starts at `origin`, asked about in rising
// order of index. Each question looks back from the index to the nearest byte
// below 0x80 or to the last boundary already known, whichever comes first,
// so a whole run of questions costs no more than one walk over the text.
class Grid {
 public:
  Grid(std::string_view text, std::size_t origin) : text_(text), known_(origin) {}

  // Whether index (not below the origin nor below an index asked before) is a
  // boundary of the grid.
  bool is_boundary(std::size_t index) {
    std::size_t sync = known_;
    for (std::size_t k = index; k > known_; --k) {
      if (!is_lead_byte(text_[k - 1])) {
        sync = k;
        break;
      }
    }
    // Every byte from sync up to index is a lead byte for the scan, and the
    // scan reaches sync, so it steps over them two by two.
    const bool boundary = (index - sync) % 2 == 0;
    known_ = boundary ? index : index - 1;
    return boundary;
  }

 private:
  std::string_view text_;
  std::size_t known_;
};

// The next index at or after `from` whose byte folds to the same letter as
// `byte` (or equals it, for anything but a letter), or npos. Two memchr
// cursors, one per case, each only ever moving forward.
class FoldedByteFinder {
 public:
  FoldedByteFinder(std::string_view text, char byte)
      : text_(text),
        lower_(static_cast<char>(fold(byte))),
        upper_(lower_ >= 'a' && lower_ <= 'z' ? static_cast<char>(lower_ - ('a' - 'A')) : lower_) {}

  std::size_t next(std::size_t from) {
    const std::size_t lower = advance(lower_at_, lower_, from);
    if (upper_ == lower_) {
      return lower;
    }
    const std::size_t upper = advance(upper_at_, upper_, from);
    return lower < upper ? lower : upper;
  }

 private:
  // Moves one cursor to the first occurrence at or after from.
  std::size_t advance(std::size_t& at, char wanted, std::size_t from) {
    if (at != npos && (at == kUnset || at < from)) {
      at = from < text_.size() ? text_.find(wanted, from) : npos;
    }
    return at;
  }

  static constexpr std::size_t kUnset = npos - 1;
  std::string_view text_;
  char lower_;
  char upper_;
  std::size_t lower_at_ = kUnset;
  std::size_t upper_at_ = kUnset;
};

// The first boundary at or after `from` (itself a boundary) where a non-empty
// sought text matches completely inside text, or npos.
//
// The candidates come from string_view::find (memchr and memcmp underneath),
// or, ignoring case, from a memchr for each case of the first byte; each
// candidate is then checked against the grid.
inline std::size_t find_on_boundary(std::string_view text, std::string_view sought,
                                    std::size_t from, bool ignore_case) {
  const std::size_t n = text.size();
  const std::size_t m = sought.size();
  if (from >= n || m > n - from) {
    return npos;
  }
  const std::size_t last_start = n - m;
  Grid grid(text, from);
  if (!ignore_case) {
    for (std::size_t cursor = from;;) {
      const std::size_t candidate = text.find(sought, cursor);
      if (candidate == npos) {
        return npos;
      }
      if (grid.is_boundary(candidate)) {
        return candidate;
      }
      cursor = candidate + 1;
    }
  }
  FoldedByteFinder first_bytes(text, sought[0]);
  for (std::size_t cursor = from;;) {
    const std::size_t candidate = first_bytes.next(cursor);
    if (candidate == npos || candidate > last_start) {
      return npos;
    }
    if (matches_at(text, candidate, sought, true) && grid.is_boundary(candidate)) {
      return candidate;
    }
    cursor = candidate + 1;
  }
}

// Where a scan from `from` ends: the first boundary at or past n - 1. It is
// n - 1 exactly when the text ends in a byte the scan sees as a lone
// character or a dangling lead byte.
inline std::size_t last_boundary(std::string_view text, std::size_t from) {
  if (from + 1 >= text.size()) {
    return from;
  }
  Grid grid(text, from);
  return grid.is_boundary(text.size() - 1) ? text.size() - 1 : text.size();
}

}  // namespace sms::scan
