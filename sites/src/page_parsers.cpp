// The one reader of number pages and the one reader of message pages, each
// driven by a site's definition.

#include "sites/page_parsers.h"

#include <optional>
#include <string_view>
#include <utility>

#include "sites/built_in_sites.h"
#include "text/codepage.h"
#include "text/extract.h"
#include "text/primitives.h"
#include "text/unescape.h"

namespace sms {

namespace {

// Says which marker was not found, when someone asks.
class MissingMarkers {
 public:
  explicit MissingMarkers(std::vector<MissingMarker>* markers) : markers_(markers) {}

  void add(std::string_view place, std::string_view key, const Text& marker) {
    if (markers_ != nullptr) {
      markers_->push_back({std::string(place) + "." + std::string(key), marker});
    }
  }

 private:
  std::vector<MissingMarker>* markers_;
};

// The markers of a pair that a text lacks: the left one, or the right one
// after the first left one.
void add_missing_pair(const MarkerPair& pair, const Text& text, std::string_view place,
                      MissingMarkers& missing) {
  const int left = find_text(text, pair.left);
  if (left == -1) {
    missing.add(place, "left", pair.left);
  } else if (find_text(text, pair.right, left + text_length(pair.left)) == -1) {
    missing.add(place, "right", pair.right);
  }
}

// A message page is read through views of its text: a record or a field is
// copied only once it is known to be one.
using View = std::string_view;

// The text after the last occurrence of marker, or nothing when it does not
// occur.
std::optional<View> after_last(View text, View marker) {
  const std::size_t found = find_last_in(text, marker);
  if (found == kNotFound) {
    return std::nullopt;
  }
  return text.substr(found + marker.size());
}

// The field a cut gives, or nothing when one of its markers is not where it
// is looked for. Markers are matched exactly, with the character-aware scan.
std::optional<View> apply_cut(const TextCut& cut, View scope, std::string_view place,
                              MissingMarkers& missing) {
  View area = scope;
  if (!cut.search_after_last.empty()) {
    const std::optional<View> rest = after_last(scope, cut.search_after_last);
    if (!rest) {
      missing.add(place, "search_after_last", cut.search_after_last);
      return std::nullopt;
    }
    area = *rest;
  }
  const std::size_t left = find_in(area, cut.between.left);
  if (left == kNotFound) {
    missing.add(place, "left", cut.between.left);
    return std::nullopt;
  }
  const std::size_t start = left + cut.between.left.size();
  const std::size_t right = find_in(area, cut.between.right, start);
  if (right == kNotFound) {
    missing.add(place, "right", cut.between.right);
    return std::nullopt;
  }
  const View piece = area.substr(start, right - start);
  if (cut.keep_after_last.empty()) {
    return piece;
  }
  const std::optional<View> kept = after_last(piece, cut.keep_after_last);
  if (!kept) {
    missing.add(place, "keep_after_last", cut.keep_after_last);
  }
  return kept;
}

// The text the fields are cut from: the answer, its escapes decoded when the
// layout asks, or the first block of it. Holds a text of its own only when
// the escapes had to be decoded.
class MessageScope {
 public:
  MessageScope(const MessageLayout& layout, const Text& page, MissingMarkers& missing) {
    if (layout.decode_escapes) {
      unescaped_ = unicode_unescape(page);
    }
    const View answer = unescaped_ ? View(*unescaped_) : View(page);
    text_ = layout.block ? apply_cut(*layout.block, answer, "message.block", missing) : answer;
  }

  // None when the layout has a block and the answer none: no field.
  const std::optional<View>& text() const { return text_; }

 private:
  std::optional<Text> unescaped_;
  std::optional<View> text_;
};

struct FieldsRead {
  Message message;
  FoundFields found;
};

FieldsRead fields_of(const std::optional<View>& sender, const std::optional<View>& content,
                     const std::optional<View>& time) {
  return {Message{remove_spaces(Text(sender.value_or(View()))),
                  remove_spaces(Text(content.value_or(View()))),
                  trim_spaces(Text(time.value_or(View())))},
          FoundFields{sender.has_value(), content.has_value(), time.has_value()}};
}

// The first message: each field from its first occurrence in the scope.
FieldsRead read_first_message(const MessageLayout& layout, View scope, MissingMarkers& missing) {
  const std::optional<View> sender = apply_cut(layout.sender, scope, "message.sender", missing);
  const std::optional<View> content = apply_cut(layout.content, scope, "message.content", missing);
  const std::optional<View> time = apply_cut(layout.time, scope, "message.time", missing);
  return fields_of(sender, content, time);
}

// A field of one record. A record holds no more than one message, so
// search_after_last marks what may stand in the record beside it (an
// advertising row in a table): the field is looked for ahead of the
// record's first occurrence of that text, and only when it is not there,
// after the last occurrence.
std::optional<View> apply_record_cut(const TextCut& cut, View record) {
  MissingMarkers nobody(nullptr);
  if (cut.search_after_last.empty()) {
    return apply_cut(cut, record, "", nobody);
  }
  TextCut within = cut;
  within.search_after_last.clear();
  const std::size_t first = find_in(record, cut.search_after_last);
  if (first == kNotFound) {
    return apply_cut(within, record, "", nobody);
  }
  if (std::optional<View> ahead = apply_cut(within, record.substr(0, first), "", nobody)) {
    return ahead;
  }
  const std::optional<View> rest = after_last(record, cut.search_after_last);
  return rest ? apply_cut(within, *rest, "", nobody) : std::nullopt;
}

// Whether a field could be found in the records of a scope, asked of one
// record after another in page order: a field is found in a record only when
// its left marker stands in it with its right marker after it. Both are
// looked for ahead of the record, and a found place is kept while records
// pass below it, so the questions of a whole page cost one walk over it.
class FieldPossible {
 public:
  FieldPossible(View scope, const TextCut& cut) : scope_(scope), cut_(cut) {}

  bool in(std::size_t begin, std::size_t end) {
    const std::size_t left_size = cut_.between.left.size();
    if (!looked_ || (left_ != kNotFound && left_ < begin)) {
      left_ = find_in(scope_, cut_.between.left, begin);
    }
    // A right marker found before stays good while it lies behind the left
    // one; none found after some place means none after any later one.
    if (left_ != kNotFound && (!looked_ || (right_ != kNotFound && right_ < left_ + left_size))) {
      right_ = find_in(scope_, cut_.between.right, left_ + left_size);
    }
    looked_ = true;
    return left_ != kNotFound && right_ != kNotFound && left_ < end &&
           right_ + cut_.between.right.size() <= end;
  }

 private:
  View scope_;
  const TextCut& cut_;
  // The first left marker at or after a record asked about, and the first
  // right marker after it; kNotFound when there is none, which stays so for
  // every later record.
  bool looked_ = false;
  std::size_t left_ = kNotFound;
  std::size_t right_ = kNotFound;
};

// Every record of the scope, in one pass: a record runs from an occurrence
// of the marker to the next one, and each is read on its own, so the work is
// in proportion to the scope however many records it holds. incomplete, when
// given, gets the records that lack a field.
ParsedRecords read_records(const MessageLayout& layout, View scope,
                           std::vector<IncompleteRecord>* incomplete) {
  ParsedRecords parsed;
  const Text& marker = layout.records.empty() ? layout.sender.between.left : layout.records;
  if (marker.empty()) {
    return parsed;  // no definition the loader takes; nothing marks a record
  }
  FieldPossible sender(scope, layout.sender);
  FieldPossible content(scope, layout.content);
  FieldPossible time(scope, layout.time);
  for (std::size_t at = find_in(scope, marker); at != kNotFound;) {
    const std::size_t next = find_in(scope, marker, at + marker.size());
    const std::size_t end = next == kNotFound ? scope.size() : next;
    const std::size_t begin = at;
    at = next;
    // Three checks keep a page of empty records from costing a reading each.
    const bool maybe_sender = sender.in(begin, end);
    const bool maybe_content = content.in(begin, end);
    const bool maybe_time = time.in(begin, end);
    if (!maybe_sender && !maybe_content && !maybe_time) {
      continue;
    }
    const View record = scope.substr(begin, end - begin);
    const FieldsRead read =
        fields_of(maybe_sender ? apply_record_cut(layout.sender, record) : std::nullopt,
                  maybe_content ? apply_record_cut(layout.content, record) : std::nullopt,
                  maybe_time ? apply_record_cut(layout.time, record) : std::nullopt);
    if (!read.found.any()) {
      continue;  // a wrapper before the first record, an empty row: no message
    }
    if (parsed.records.size() == kMaxPageRecords) {
      parsed.cut = true;
      break;
    }
    parsed.records.push_back(read.message);
    if (incomplete != nullptr && !read.found.all()) {
      incomplete->push_back({parsed.records.size(), read.found});
    }
  }
  return parsed;
}

struct MessagePageParts {
  MessagePageReading reading;
  ParsedRecords records;
};

// Both readings of a page; the markers missing from the first message, and
// the records lacking a field, only when asked for.
MessagePageParts read_message(const MessageLayout& layout, const Text& page, bool explain) {
  MessagePageParts parts;
  MessagePageReading& reading = parts.reading;
  MissingMarkers missing(explain ? &reading.missing : nullptr);
  const MessageScope scope(layout, page, missing);
  if (!scope.text()) {
    return parts;  // no block: no field
  }
  const FieldsRead first = read_first_message(layout, *scope.text(), missing);
  reading.message = first.message;
  reading.sender_found = first.found.sender;
  reading.content_found = first.found.content;
  reading.time_found = first.found.time;
  parts.records =
      read_records(layout, *scope.text(), explain ? &reading.incomplete_records : nullptr);
  reading.record_count = parts.records.records.size();
  reading.records_cut = parts.records.cut;
  return parts;
}

// Rows top to bottom, numbered from 1, each number trimmed, within the
// bounds of a list.
ParsedNumbers read_numbers(const NumberListShape& shape, const Text& page) {
  BoundedPieces numbers = extract_all_between_bounded(page, shape.number.left, shape.number.right,
                                                      kMaxListRows, kMaxListBytes);
  BoundedPieces codes;
  if (shape.country_codes) {
    codes = extract_all_between_bounded(page, shape.country_codes->left, shape.country_codes->right,
                                        kMaxListRows, kMaxListBytes);
  }
  // A cut list of codes could pair the wrong codes from the end; it goes
  // with a cut list of numbers, which the pairing then no longer promises.
  ParsedNumbers list;
  list.cut = numbers.cut || codes.cut;

  // Codes pair with numbers from the end of the page: the last number gets
  // the last code. Surplus codes at the front are never shown; rows left
  // without a code get an empty country.
  const std::size_t count = numbers.pieces.size();
  const std::size_t code_count = codes.pieces.size();
  const std::size_t code_offset = code_count >= count ? code_count - count : 0;
  const std::size_t first_coded_row = code_count >= count ? 0 : count - code_count;

  list.rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Text country = shape.country;
    if (shape.country_codes) {
      country =
          i >= first_coded_row ? Text(codes.pieces[code_offset + i - first_coded_row]) : Text{};
    }
    list.rows.push_back(NumberRow{number_to_text(static_cast<double>(i + 1)), std::move(country),
                                  trim_spaces(Text(numbers.pieces[i]))});
  }
  return list;
}

}  // namespace

Text decode_page(const Bytes& body, PageCharset charset) {
  return decode_page(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                     charset);
}

Text decode_page(std::string_view body, PageCharset charset) {
  // The body read as text ends at its first zero byte.
  body = body.substr(0, body.find('\0'));
  return charset == PageCharset::gbk ? gbk_to_ansi(body, true) : url_decode_view(body, true);
}

ParsedNumbers parse_numbers(const SiteDefinition& site, const Text& page) {
  return read_numbers(site.numbers, page);
}

ParsedNumbers parse_numbers(int interface_number, const Text& page) {
  return parse_numbers(built_in_definition(interface_number), page);
}

Message parse_message(const SiteDefinition& site, const Text& page) {
  MissingMarkers nobody(nullptr);
  const MessageScope scope(site.message_layout, page, nobody);
  return scope.text() ? read_first_message(site.message_layout, *scope.text(), nobody).message
                      : Message{};
}

Message parse_message(int interface_number, const Text& page) {
  return parse_message(built_in_definition(interface_number), page);
}

NumberPageReading read_number_page(const SiteDefinition& site, const Text& page) {
  NumberPageReading reading{read_numbers(site.numbers, page), {}};
  MissingMarkers missing(&reading.missing);
  if (reading.list.rows.empty()) {
    add_missing_pair(site.numbers.number, page, "numbers.number", missing);
  } else if (site.numbers.country_codes) {
    add_missing_pair(*site.numbers.country_codes, page, "numbers.country_codes", missing);
  }
  return reading;
}

ParsedRecords parse_records(const SiteDefinition& site, const Text& page) {
  MissingMarkers nobody(nullptr);
  const MessageScope scope(site.message_layout, page, nobody);
  return scope.text() ? read_records(site.message_layout, *scope.text(), nullptr) : ParsedRecords{};
}

ParsedRecords parse_records(int interface_number, const Text& page) {
  return parse_records(built_in_definition(interface_number), page);
}

ParsedMessagePage parse_message_page(const SiteDefinition& site, const Text& page) {
  MessagePageParts parts = read_message(site.message_layout, page, false);
  return {std::move(parts.reading.message), std::move(parts.records)};
}

MessagePageReading read_message_page(const SiteDefinition& site, const Text& page) {
  return read_message(site.message_layout, page, true).reading;
}

}  // namespace sms
