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

MessagePageReading read_message(const MessageLayout& layout, const Text& page,
                                std::vector<MissingMarker>* missing_markers) {
  MissingMarkers missing(missing_markers);
  std::optional<Text> unescaped;
  if (layout.decode_escapes) {
    unescaped = unicode_unescape(page);
  }
  const Text& answer = unescaped ? *unescaped : page;

  std::optional<Text> block;
  if (layout.block) {
    block = apply_cut(*layout.block, answer, "message.block", missing);
    if (!block) {
      return {};  // no block: no field
    }
  }
  const Text& scope = block ? *block : answer;
  const std::optional<Text> sender = apply_cut(layout.sender, scope, "message.sender", missing);
  const std::optional<Text> content = apply_cut(layout.content, scope, "message.content", missing);
  const std::optional<Text> time = apply_cut(layout.time, scope, "message.time", missing);

  MessagePageReading reading;
  reading.message =
      Message{remove_spaces(sender.value_or(Text())), remove_spaces(content.value_or(Text())),
              trim_spaces(time.value_or(Text()))};
  reading.sender_found = sender.has_value();
  reading.content_found = content.has_value();
  reading.time_found = time.has_value();
  return reading;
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
  // The body read as text ends at its first zero byte.
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  text = text.substr(0, text.find('\0'));
  return charset == PageCharset::gbk ? gbk_to_ansi(text, true) : url_decode_view(text, true);
}

ParsedNumbers parse_numbers(const SiteDefinition& site, const Text& page) {
  return read_numbers(site.numbers, page);
}

ParsedNumbers parse_numbers(int interface_number, const Text& page) {
  return parse_numbers(built_in_definition(interface_number), page);
}

Message parse_message(const SiteDefinition& site, const Text& page) {
  return read_message(site.message_layout, page, nullptr).message;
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

MessagePageReading read_message_page(const SiteDefinition& site, const Text& page) {
  std::vector<MissingMarker> missing;
  MessagePageReading reading = read_message(site.message_layout, page, &missing);
  reading.missing = std::move(missing);
  return reading;
}

}  // namespace sms
