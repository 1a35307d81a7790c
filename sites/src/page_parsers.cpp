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

// The text after the last occurrence of marker, or nothing when it does not
// occur.
std::optional<Text> after_last(const Text& text, const Text& marker) {
  const int found = find_text_reverse(text, marker);
  if (found == -1) {
    return std::nullopt;
  }
  return text.substr(static_cast<std::size_t>(found - 1) + marker.size());
}

// The field a cut gives, or nothing when one of its markers is not where it
// is looked for. Markers are matched exactly, with the character-aware scan.
std::optional<Text> apply_cut(const TextCut& cut, const Text& scope, std::string_view place,
                              MissingMarkers& missing) {
  std::optional<Text> rest;
  if (!cut.search_after_last.empty()) {
    rest = after_last(scope, cut.search_after_last);
    if (!rest) {
      missing.add(place, "search_after_last", cut.search_after_last);
      return std::nullopt;
    }
  }
  const Text& area = rest ? *rest : scope;
  const int left = find_text(area, cut.between.left);
  if (left == -1) {
    missing.add(place, "left", cut.between.left);
    return std::nullopt;
  }
  const int start = left + text_length(cut.between.left);
  const int right = find_text(area, cut.between.right, start);
  if (right == -1) {
    missing.add(place, "right", cut.between.right);
    return std::nullopt;
  }
  Text piece = text_mid(area, start, right - start);
  if (!cut.keep_after_last.empty()) {
    std::optional<Text> kept = after_last(piece, cut.keep_after_last);
    if (!kept) {
      missing.add(place, "keep_after_last", cut.keep_after_last);
    }
    return kept;
  }
  return piece;
}

// The text the fields are cut from: the answer, its escapes decoded when the
// layout asks, or the first block of it. Holds a text of its own only when
// it had to make one.
class MessageScope {
 public:
  MessageScope(const MessageLayout& layout, const Text& page, MissingMarkers& missing) {
    if (layout.decode_escapes) {
      unescaped_ = unicode_unescape(page);
    }
    const Text& answer = unescaped_ ? *unescaped_ : page;
    if (!layout.block) {
      text_ = &answer;
      return;
    }
    block_ = apply_cut(*layout.block, answer, "message.block", missing);
    unescaped_.reset();  // the block is the one kept
    text_ = block_ ? &*block_ : nullptr;
  }

  // nullptr when the layout has a block and the answer none: no field.
  const Text* text() const { return text_; }

 private:
  std::optional<Text> unescaped_;
  std::optional<Text> block_;
  const Text* text_ = nullptr;
};

struct FieldsRead {
  Message message;
  FoundFields found;
};

FieldsRead fields_of(const std::optional<Text>& sender, const std::optional<Text>& content,
                     const std::optional<Text>& time) {
  return {Message{remove_spaces(sender.value_or(Text())), remove_spaces(content.value_or(Text())),
                  trim_spaces(time.value_or(Text()))},
          FoundFields{sender.has_value(), content.has_value(), time.has_value()}};
}

// The first message: each field from its first occurrence in the scope.
FieldsRead read_first_message(const MessageLayout& layout, const Text& scope,
                              MissingMarkers& missing) {
  const std::optional<Text> sender = apply_cut(layout.sender, scope, "message.sender", missing);
  const std::optional<Text> content = apply_cut(layout.content, scope, "message.content", missing);
  const std::optional<Text> time = apply_cut(layout.time, scope, "message.time", missing);
  return fields_of(sender, content, time);
}

// A field of one record. A record holds no more than one message, so
// search_after_last marks what may stand in the record beside it (an
// advertising row in a table): the field is looked for ahead of the
// record's first occurrence of that text, and only when it is not there,
// after the last occurrence.
std::optional<Text> apply_record_cut(const TextCut& cut, const Text& record) {
  MissingMarkers nobody(nullptr);
  if (cut.search_after_last.empty()) {
    return apply_cut(cut, record, "", nobody);
  }
  TextCut within = cut;
  within.search_after_last.clear();
  const int first = find_text(record, cut.search_after_last);
  if (first == -1) {
    return apply_cut(within, record, "", nobody);
  }
  if (std::optional<Text> ahead =
          apply_cut(within, record.substr(0, static_cast<std::size_t>(first - 1)), "", nobody)) {
    return ahead;
  }
  const std::optional<Text> rest = after_last(record, cut.search_after_last);
  return rest ? apply_cut(within, *rest, "", nobody) : std::nullopt;
}

FieldsRead read_record(const MessageLayout& layout, const Text& record) {
  return fields_of(apply_record_cut(layout.sender, record),
                   apply_record_cut(layout.content, record), apply_record_cut(layout.time, record));
}

// Every record of the scope, in one pass: a record runs from an occurrence
// of the marker to the next one, and each is read on its own, so the work is
// in proportion to the scope however many records it holds. incomplete, when
// given, gets the records that lack a field.
ParsedRecords read_records(const MessageLayout& layout, const Text& scope,
                           std::vector<IncompleteRecord>* incomplete) {
  ParsedRecords parsed;
  const Text& marker = layout.records.empty() ? layout.sender.between.left : layout.records;
  if (marker.empty()) {
    return parsed;  // no definition the loader takes; nothing marks a record
  }
  const int marker_length = text_length(marker);
  for (int at = find_text(scope, marker); at != -1;) {
    const int next = find_text(scope, marker, at + marker_length);
    const std::size_t begin = static_cast<std::size_t>(at - 1);
    const std::size_t end = next == -1 ? scope.size() : static_cast<std::size_t>(next - 1);
    FieldsRead record = read_record(layout, scope.substr(begin, end - begin));
    at = next;
    if (!record.found.any()) {
      continue;  // a wrapper before the first record, an empty row: no message
    }
    if (parsed.records.size() == kMaxPageRecords) {
      parsed.cut = true;
      break;
    }
    parsed.records.push_back(std::move(record.message));
    if (incomplete != nullptr && !record.found.all()) {
      incomplete->push_back({parsed.records.size(), record.found});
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
  if (scope.text() == nullptr) {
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
      country = i >= first_coded_row ? std::move(codes.pieces[code_offset + i - first_coded_row])
                                     : Text{};
    }
    list.rows.push_back(NumberRow{number_to_text(static_cast<double>(i + 1)), std::move(country),
                                  trim_spaces(numbers.pieces[i])});
    Text().swap(numbers.pieces[i]);  // each piece is held once: as its row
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
  return scope.text() == nullptr
             ? Message{}
             : read_first_message(site.message_layout, *scope.text(), nobody).message;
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
  return scope.text() == nullptr ? ParsedRecords{}
                                 : read_records(site.message_layout, *scope.text(), nullptr);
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
