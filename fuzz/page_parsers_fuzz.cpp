// The page parsers of the four interfaces. Every input is read twice:
//
// - as a response body: decode_page, then the number list and the message of
//   every interface, which must keep the shape the parsers promise whatever
//   the page holds (rows numbered 1..N, numbers trimmed, the interface's
//   country text, message fields without the spaces and markers their cuts
//   exclude);
// - as the recipe of a page built the way each site lays its pages out, with
//   fuzzer-chosen numbers, codes, fields, spaces and filler, sent through
//   UTF-8 and percent escapes: the parsers must give back exactly what was
//   put in, the first message and every record alike.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sites/built_in_sites.h"
#include "sites/page_parsers.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace {

using sms::Bytes;
using sms::Message;
using sms::NumberRow;
using sms::Text;
using sms::fuzz::check;
using sms::fuzz::holds;
using sms::fuzz::some_spaces;
using sms::fuzz::whole_text;
using namespace sms::literals;

constexpr std::size_t kFieldBytes = 40;
constexpr std::size_t kFillerBytes = 80;

struct ListMarkers {
  Text left;
  Text right;
};

ListMarkers list_markers(int interface_number) {
  switch (interface_number) {
    case 1:
      return {"+86", "</h3>"};
    case 2:
      return {"PhoNum\":\"", "\""};
    default:
      return {"+86", "<"};
  }
}

bool is_trimmed(const Text& text) {
  return sms::trim_spaces(text) == text;
}

bool has_no_space(const Text& text) {
  return sms::remove_spaces(text) == text;
}

// ---- any page ---------------------------------------------------------------

void check_decoded_page(const Bytes& body, const Text& page) {
  check(page.find('\0') == Text::npos, "a page text holds no zero byte");
  bool plain_ascii = true;
  for (const std::uint8_t byte : body) {
    plain_ascii = plain_ascii && byte != 0 && byte < 0x80 && byte != '%';
  }
  if (plain_ascii) {
    check(page == Text(body.begin(), body.end()),
          "plain ASCII without escapes is its own page text");
  }
}

void check_rows(int interface_number, const Text& page, const std::vector<NumberRow>& rows) {
  const ListMarkers markers = list_markers(interface_number);
  check(rows.size() <= sms::fuzz::byte_occurrences(page, markers.left),
        "no more rows than left markers on the page");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NumberRow& row = rows[i];
    check(row.sequence == std::to_string(i + 1), "rows are numbered 1..N top to bottom");
    check(is_trimmed(row.number), "numbers are trimmed");
    check(!holds(row.number, markers.right), "a number stops at its right marker");
    check(page.find(row.number) != Text::npos, "a number is cut from the page");
    switch (interface_number) {
      case 1:
        check(row.country == "+86", "interface 1 lists +86");
        break;
      case 2:
        check(!holds(row.country, "\""), "a code stops at its quote");
        check(row.country.empty() || page.find("code\":\"" + row.country + "\"") != Text::npos,
              "a code is cut from between its markers");
        break;
      default:
        check(row.country == " +86", "interfaces 3 and 4 list \" +86\"");
        break;
    }
  }
}

// as_record: a message cut from its record, whose content interface 3 may
// find without an advertising label before it.
void check_message(int interface_number, const Text& page, const Message& message,
                   bool as_record = false) {
  check(has_no_space(message.source), "a sender holds no space");
  check(has_no_space(message.content), "a content holds no space");
  check(is_trimmed(message.time), "a time is trimmed");
  switch (interface_number) {
    case 2:
      for (const Text* field : {&message.source, &message.content, &message.time}) {
        check(!holds(*field, "\""), "an answer's field stops at its quote");
      }
      break;
    case 3:
      for (const Text* field : {&message.source, &message.content}) {
        check(!holds(*field, "<") && !holds(*field, ">"), "a labelled field is a tag's text");
      }
      check(!holds(message.time, "\""), "a time stops at its quote");
      if (!as_record && page.find("链接广告"_gbk) == Text::npos) {
        check(message.content.empty(), "no content without an advertising label");
      }
      break;
    default:
      for (const Text* field : {&message.source, &message.content, &message.time}) {
        check(!holds(*field, "<"), "a block's field is a tag's text");
      }
      if (sms::fuzz::byte_occurrences(page, "<!--End Share-->") < 2) {
        check(message == Message{}, "no message without a block between two comments");
      }
      break;
  }
}

// Every record of a page keeps the shape of a message, none holds no field
// at all, and the page's first message is read the same either way.
void check_records(int interface_number, const Text& page) {
  const sms::ParsedRecords records = sms::parse_records(interface_number, page);
  check(records.records.size() <= sms::kMaxPageRecords, "at most the bound of records");
  check(!records.cut || records.records.size() == sms::kMaxPageRecords,
        "a cut page keeps as many records as the bound");
  for (const Message& record : records.records) {
    check_message(interface_number, page, record, true);
  }
  const sms::ParsedMessagePage both =
      sms::parse_message_page(sms::built_in_definition(interface_number), page);
  check(both.first == sms::parse_message(interface_number, page),
        "the first message is the same read with the records");
  check(both.records.records == records.records && both.records.cut == records.cut,
        "the records are the same read with the first message");
}

// ---- pages built like the sites' ----------------------------------------------

// The page as a site sends it: UTF-8, every "%" escaped and, as the fuzzer
// picks, other bytes too, with either case of hex digits.
Bytes as_body(FuzzedDataProvider& data, const Text& page) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  std::uint32_t choice = data.ConsumeIntegral<std::uint32_t>() | 1U;
  const std::string utf8 = sms::ansi_to_utf8(page);
  std::string body;
  for (const char c : utf8) {
    choice ^= choice << 13;
    choice ^= choice >> 17;
    choice ^= choice << 5;
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '%' || choice % 8 == 0) {
      const char* digits = choice % 16 == 0 ? kLower : kUpper;
      body += '%';
      body += digits[byte >> 4];
      body += digits[byte & 0x0F];
    } else {
      body += c;
    }
  }
  return Bytes(body.begin(), body.end());
}

Text decoded(FuzzedDataProvider& data, const Text& page) {
  const Text text = sms::decode_page(as_body(data, page));
  check(text == page, "a page survives UTF-8 and percent escapes");
  return text;
}

void check_built_number_page(FuzzedDataProvider& data) {
  const int interface_number = data.ConsumeIntegralInRange(1, 4);
  const int count = data.ConsumeIntegralInRange(0, 12);
  // Interface 2 pairs codes with numbers from the end of the page: rows
  // without a code come first, or surplus codes stand before the first row.
  const int without_code = data.ConsumeIntegralInRange(0, count);
  const int surplus_codes = without_code > 0 ? 0 : data.ConsumeIntegralInRange(0, 2);
  const std::u16string_view kept_out_of_number = interface_number == 2 ? u"\"" : u"+<";
  const std::u16string_view kept_out_of_filler = interface_number == 2 ? u"\"" : u"+";

  Text page = whole_text(data, kFillerBytes, kept_out_of_filler);
  std::vector<NumberRow> expected;
  if (interface_number == 2) {
    page += "{\"data\":[";
    for (int i = 0; i < surplus_codes; ++i) {
      page += "{\"code\":\"" + whole_text(data, 8, u"\"") + "\"},";
    }
  }
  for (int i = 0; i < count; ++i) {
    const Text number = sms::trim_spaces(whole_text(data, kFieldBytes, kept_out_of_number));
    const Text padded = some_spaces(data) + number + some_spaces(data);
    Text country = interface_number == 1 ? "+86" : " +86";
    switch (interface_number) {
      case 1:
        page += "<div><h3>+86" + padded + "</h3><h4>" + whole_text(data, 16, u"+") + "</h4></div>";
        break;
      case 2:
        page += "{\"PhoNum\":\"" + padded + "\"";
        country.clear();
        if (i >= without_code) {
          country = whole_text(data, 8, u"\"");
          page += ",\"code\":\"" + country + "\"";
        }
        page += "},";
        break;
      default:
        page += "<li><span>+86" + padded + "</span></li>";
        break;
    }
    page += whole_text(data, 16, kept_out_of_filler);
    expected.push_back({std::to_string(i + 1), country, number});
  }
  if (interface_number == 2) {
    page += "]}";
  }
  page += whole_text(data, kFillerBytes, kept_out_of_filler);

  check(sms::parse_numbers(interface_number, decoded(data, page)).rows == expected,
        "a built list gives back its rows");
}

struct BuiltFields {
  Text source;
  Text content;
  Text time;
  bool has_source = false;
  bool has_content = false;
  bool has_time = false;
};

Message expected_message(const BuiltFields& fields) {
  return {fields.has_source ? sms::remove_spaces(fields.source) : Text{},
          fields.has_content ? sms::remove_spaces(fields.content) : Text{},
          fields.has_time ? sms::trim_spaces(fields.time) : Text{}};
}

BuiltFields built_fields(FuzzedDataProvider& data, std::u16string_view kept_out_of_source,
                         std::u16string_view kept_out_of_content,
                         std::u16string_view kept_out_of_time) {
  BuiltFields fields;
  fields.has_source = data.ConsumeBool();
  fields.source = some_spaces(data) + whole_text(data, kFieldBytes, kept_out_of_source);
  fields.has_content = data.ConsumeBool();
  fields.content = whole_text(data, kFieldBytes, kept_out_of_content) + some_spaces(data);
  fields.has_time = data.ConsumeBool();
  fields.time = some_spaces(data) + whole_text(data, kFieldBytes, kept_out_of_time);
  return fields;
}

// Interfaces 1 and 4: the first block between two "<!--End Share-->", its
// fields in the order the sites use (sender, time, content), each ending at
// the next tag. No field holds a quote, so none shows another's marker (or
// an absent one's); anything may follow the second comment.
Text message_block(const BuiltFields& fields) {
  Text block;
  if (fields.has_source) {
    block += "<div class=\"header-phone\">" + fields.source + "</div>";
  }
  if (fields.has_time) {
    block += "<div class=\"header-time\">" + fields.time + "</div>";
  }
  if (fields.has_content) {
    block += "<div class=\"msg-body\">" + fields.content + "</div>";
  }
  return block;
}

Text block_page(FuzzedDataProvider& data, const BuiltFields& fields) {
  return whole_text(data, kFillerBytes, u"<") + "<!--End Share-->" +
         whole_text(data, kFillerBytes, u"<\"") + message_block(fields) + "<!--End Share-->" +
         whole_text(data, kFillerBytes);
}

// Interface 2: a JSON answer whose fields stand in any order, each character
// written as itself or as one of the escapes a script literal and unescape()
// read. Nothing on the page may end the literal early: no backslash or
// percent sign of its own, no lone line break.
std::u16string_view answer_kept_out() {
  return u"\"\\%$\r\n\u2019\u2028\u2029";
}

std::u16string_view record_kept_out() {
  return u"\"\\%$\r\n\u2019\u2028\u2029{";
}

Text escaped(FuzzedDataProvider& data, const Text& field) {
  static constexpr char kDigits[] = "0123456789abcdef0123456789ABCDEF";
  Text text;
  for (const char16_t unit : sms::ansi_to_utf16(field)) {
    const int form = data.ConsumeIntegralInRange(0, 3);
    if (form == 0) {
      text += sms::fuzz::whole_character(unit);
      continue;
    }
    const int upper = form == 3 ? 16 : 0;
    text += form == 1 ? "\\u" : "%u";
    for (int shift = 12; shift >= 0; shift -= 4) {
      text += kDigits[upper + ((unit >> shift) & 0xF)];
    }
  }
  return text;
}

// One answer object, or (whole) the answer around it.
Text answer_page(FuzzedDataProvider& data, const BuiltFields& fields, bool whole = true) {
  std::vector<Text> members;
  if (fields.has_source) {
    members.push_back("\"smsNumber\":\"" + escaped(data, fields.source) + "\"");
  }
  if (fields.has_content) {
    members.push_back("\"smsContent\":\"" + escaped(data, fields.content) + "\"");
  }
  if (fields.has_time) {
    members.push_back("\"smsDate\":\"" + escaped(data, fields.time) + "\"");
  }
  for (std::size_t i = members.size(); i > 1; --i) {
    std::swap(members[i - 1], members[data.ConsumeIntegralInRange<std::size_t>(0, i - 1)]);
  }
  const Text object = "{" + sms::fuzz::joined(members, ",") + "}";
  if (!whole) {
    return object;
  }
  return "{\"code\":\"200\",\"data\":[" + object + "]}" +
         whole_text(data, kFillerBytes, answer_kept_out());
}

// Interface 3: a table row with labelled cells after any number of
// advertising rows; the content counts only after the last of them. The
// labels' own characters, and the quote that opens the time, are kept out of
// everything else, so each field is found where it was put or not at all.
Text table_row(const BuiltFields& fields) {
  Text row = "<tr>";
  if (fields.has_source) {
    row += "<td data-label=\"电话号码:\">"_gbk + fields.source + "</td>";
  }
  if (fields.has_content) {
    row += "<td data-label=\"短信内容\">"_gbk + fields.content + "</td>";
  }
  if (fields.has_time) {
    row += "<td><script>diff_time(\"" + fields.time + "\")</script></td>";
  }
  return row + "</tr>";
}

Text table_page(FuzzedDataProvider& data, const BuiltFields& fields) {
  const Text ad = "<tr><td><span>链接广告</span><a href=\"/ad\">云服务器</a></td></tr>"_gbk;
  Text page = whole_text(data, kFillerBytes, u":\"\u94FE\u77ED");
  for (int ads = data.ConsumeIntegralInRange(0, 2); ads > 0; --ads) {
    page += ad + whole_text(data, 16, u":\"\u94FE\u77ED");
  }
  return page + table_row(fields) + whole_text(data, kFillerBytes, u":\"\u94FE\u77ED");
}

void check_built_message_page(FuzzedDataProvider& data) {
  const int interface_number = data.ConsumeIntegralInRange(1, 4);
  BuiltFields fields;
  Text page;
  switch (interface_number) {
    case 2:
      fields = built_fields(data, answer_kept_out(), answer_kept_out(), answer_kept_out());
      page = answer_page(data, fields);
      break;
    case 3:
      // The time stands after the other cells and may hold "<" and ">", so
      // it holds no ":" either: "电话号码:" in it would be a sender label.
      fields = built_fields(data, u"<>\"\u94FE\u77ED", u"<>\"\u94FE\u77ED", u":\"\u94FE\u77ED");
      page = table_page(data, fields);
      if (!holds(page, "链接广告"_gbk)) {
        fields.has_content = false;  // no advertising row: no content counts
      }
      break;
    default:
      fields = built_fields(data, u"<\"", u"<\"", u"<\"");
      page = block_page(data, fields);
      break;
  }
  check(sms::parse_message(interface_number, decoded(data, page)) == expected_message(fields),
        "a built message page gives back its fields");
}

// Several messages laid out as each site lists them, newest first: interface
// 1 and 4's blocks, interface 2's JSON objects with their members in any
// order, interface 3's table rows with advertising rows between them. Each
// comes back as a record of its own. A record begins at its sender (at its
// object for interface 2), so every message of the other sites has one.
void check_built_records_page(FuzzedDataProvider& data) {
  const int interface_number = data.ConsumeIntegralInRange(1, 4);
  const int count = data.ConsumeIntegralInRange(0, 6);
  const Text ad = "<tr><td><span>链接广告</span><a href=\"/ad\">云服务器</a></td></tr>"_gbk;
  std::vector<Message> expected;
  std::vector<Text> records;
  for (int i = 0; i < count; ++i) {
    BuiltFields fields;
    switch (interface_number) {
      case 2:
        // A value ending in "{" would make '{"' with its closing quote,
        // where a record begins: none of them holds one.
        fields = built_fields(data, record_kept_out(), record_kept_out(), record_kept_out());
        fields.has_time = fields.has_time || (!fields.has_source && !fields.has_content);
        records.push_back(answer_page(data, fields, false));
        break;
      case 3: {
        // No ":" in a field: "电话号码:" in one would begin a record.
        fields = built_fields(data, u"<>:\"\u94FE\u77ED", u"<>:\"\u94FE\u77ED", u":\"\u94FE\u77ED");
        fields.has_source = true;
        Text row = table_row(fields);
        for (int ads = data.ConsumeIntegralInRange(0, 2); ads > 0; --ads) {
          row += ad;
        }
        records.push_back(row);
        break;
      }
      default:
        fields = built_fields(data, u"<\"", u"<\"", u"<\"");
        fields.has_source = true;
        records.push_back(message_block(fields));
        break;
    }
    expected.push_back(expected_message(fields));
  }
  Text page;
  switch (interface_number) {
    case 2:
      page = "{\"code\":\"200\",\"data\":[" + sms::fuzz::joined(records, ",") + "]}" +
             whole_text(data, kFillerBytes, answer_kept_out());
      break;
    case 3:
      page = whole_text(data, kFillerBytes, u":\"\u94FE\u77ED") + ad + "<table>" +
             sms::fuzz::joined(records, "") + "</table>" +
             whole_text(data, kFillerBytes, u":\"\u94FE\u77ED");
      break;
    default:
      page = whole_text(data, kFillerBytes, u"<") + "<!--End Share-->" +
             whole_text(data, kFillerBytes, u"<\"") + sms::fuzz::joined(records, "") +
             "<!--End Share-->" + whole_text(data, kFillerBytes);
      break;
  }
  check(sms::parse_records(interface_number, decoded(data, page)).records == expected,
        "a built page gives back each of its messages as a record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Bytes body(bytes, bytes + size);
  const Text page = sms::decode_page(body);
  check_decoded_page(body, page);
  for (int interface_number = 1; interface_number <= 4; ++interface_number) {
    check_rows(interface_number, page, sms::parse_numbers(interface_number, page).rows);
    check_message(interface_number, page, sms::parse_message(interface_number, page));
    check_records(interface_number, page);
  }

  FuzzedDataProvider data(bytes, size);
  check_built_number_page(data);
  check_built_message_page(data);
  check_built_records_page(data);
  return 0;
}
