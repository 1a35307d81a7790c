// Request header texts: default completion, re-casing of names and the
// name/value pairs sent. Every input is read twice: as a header text of any
// bytes, which must keep the promised shape, and as the recipe of a header
// text built line by line, whose pairs must come back exactly.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/primitives.h"
#include "web/headers.h"

namespace {

using sms::HeaderPair;
using sms::Text;
using sms::TextArray;
using sms::fuzz::check;
using sms::fuzz::holds;
using sms::fuzz::some_spaces;
using sms::fuzz::whole_text;

const Text kLineBreak = "\r\n";

bool is_trimmed(const Text& text) {
  return sms::trim_spaces(text) == text;
}

// ---- completion ---------------------------------------------------------------

struct DefaultHeader {
  Text marker;
  Text line;
};

std::vector<DefaultHeader> defaults_for(const Text& url, int method) {
  std::vector<DefaultHeader> defaults = {
      {"Accept:", "\r\nAccept: */*"},
      {"Referer:", "\r\nReferer: " + url},
      {"Accept-Language:", "\r\nAccept-Language: zh-cn"},
      {"User-Agent:", "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
  };
  if (method == 1) {
    defaults.push_back({"Content-Type:", "\r\nContent-Type: application/x-www-form-urlencoded"});
  }
  return defaults;
}

// Completion only appends, and what it appends is some of the defaults, each
// at most once and in table order: never one whose marker the text already
// holds, and afterwards every marker is there, so a second pass adds nothing.
void check_completion(const Text& header_text, const Text& url, int method) {
  const Text completed = sms::complete_default_headers(header_text, url, method);
  check(completed.compare(0, header_text.size(), header_text) == 0,
        "completion keeps the header text in front");
  const Text appended = completed.substr(header_text.size());
  const std::vector<DefaultHeader> defaults = defaults_for(url, method);

  // Different choices of defaults never spell the same text (each line
  // starts with its own name), so at most one choice matches.
  int chosen = -1;
  for (unsigned choice = 0; choice < (1U << defaults.size()) && chosen < 0; ++choice) {
    Text lines;
    for (std::size_t k = 0; k < defaults.size(); ++k) {
      if ((choice >> k) & 1U) {
        lines += defaults[k].line;
      }
    }
    if (lines == appended) {
      chosen = static_cast<int>(choice);
    }
  }
  check(chosen >= 0, "completion appends defaults only, each at most once, in order");
  for (std::size_t k = 0; k < defaults.size(); ++k) {
    if (holds(header_text, defaults[k].marker, true)) {
      check(((static_cast<unsigned>(chosen) >> k) & 1U) == 0,
            "a default the text already has is not added");
    }
    check(holds(completed, defaults[k].marker, true), "every default is there after completion");
  }
  check(sms::complete_default_headers(completed, url, method) == completed,
        "completion is idempotent");
}

// ---- re-casing ----------------------------------------------------------------

// The line with the first character of its name and each character right
// after a dash in the name upper-cased (ASCII letters only), stepping over
// double-byte characters as the scans do.
Text recased(const Text& line) {
  Text result = line;
  const auto colon = static_cast<std::size_t>(sms::find_text(line, ":") - 1);
  bool word_start = true;
  for (std::size_t i = 0; i < colon;) {
    const char c = line[i];
    if (word_start && c >= 'a' && c <= 'z') {
      result[i] = static_cast<char>(c - 'a' + 'A');
    }
    word_start = c == '-';
    i += static_cast<unsigned char>(c) >= 0x80 ? 2 : 1;
  }
  return result;
}

Text recased_lines(const TextArray& lines) {
  TextArray kept;
  for (const Text& line : lines) {
    if (holds(line, ":")) {
      kept.push_back(recased(line));
    }
  }
  return sms::fuzz::joined(kept, kLineBreak);
}

// ---- pairs --------------------------------------------------------------------

void check_pairs_shape(const Text& header_text, const std::vector<HeaderPair>& pairs) {
  if (!holds(header_text, kLineBreak)) {
    check(pairs.size() == 1, "a text without a line break is one header");
  } else {
    check(pairs.size() <= sms::split_text(header_text, kLineBreak).size(),
          "at most one header per line");
    for (const HeaderPair& pair : pairs) {
      check(!(pair.first == "Connection" && pair.second == "keep-alive"),
            "Connection: keep-alive is never sent among several lines");
    }
  }
  for (const HeaderPair& pair : pairs) {
    check(!holds(pair.first, ":"), "a name ends at the first colon");
    check(is_trimmed(pair.first) && is_trimmed(pair.second), "names and values are trimmed");
  }
}

// ---- header texts built line by line ------------------------------------------

Text built_name(FuzzedDataProvider& data) {
  static const std::array<Text, 4> kNames = {"Connection", "accept-language", "x-requested-with",
                                             "content-TYPE"};
  const int pick = data.ConsumeIntegralInRange(0, 4);
  if (pick < 4) {
    return kNames[static_cast<std::size_t>(pick)];
  }
  return sms::trim_spaces(whole_text(data, 20, u":\r\n"));
}

Text built_value(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return "keep-alive";
    case 1:
      return "Keep-Alive";
    default:
      return sms::trim_spaces(whole_text(data, 30, u"\r\n"));
  }
}

void check_built_headers(FuzzedDataProvider& data) {
  const int count = data.ConsumeIntegralInRange(1, 6);
  std::vector<HeaderPair> pairs;
  TextArray lines;
  Text header_text;
  for (int i = 0; i < count; ++i) {
    HeaderPair pair{built_name(data), built_value(data)};
    const Text line = (data.ConsumeBool() ? some_spaces(data) : Text{}) + pair.first +
                      some_spaces(data) + ":" + some_spaces(data) + pair.second + some_spaces(data);
    if (i > 0) {
      header_text += kLineBreak;
      if (data.ConsumeBool()) {
        header_text += kLineBreak;  // an empty line
      }
    }
    header_text += line;
    lines.push_back(line);
    pairs.push_back(std::move(pair));
  }
  if (data.ConsumeBool()) {
    header_text += kLineBreak;
  }

  std::vector<HeaderPair> expected;
  if (header_text.find(kLineBreak) == Text::npos) {
    expected = pairs;  // one line goes out as it stands
  } else {
    for (const HeaderPair& pair : pairs) {
      if (!(pair.first == "Connection" && pair.second == "keep-alive")) {
        expected.push_back(pair);
      }
    }
  }
  check(sms::header_pairs_to_send(header_text) == expected, "a built header text gives its pairs");
  check(sms::capitalize_header_names(header_text) == recased_lines(lines),
        "re-casing a built header text changes its names' first letters only");

  const Text url = whole_text(data, 40);
  check_completion(header_text, url, data.ConsumeIntegralInRange(0, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Text header_text = sms::bytes_to_text(sms::Bytes(bytes, bytes + size));

  check_completion(header_text, "http://127.0.0.1:18081/info/8617000000001.html",
                   static_cast<int>(size % 2));
  check(sms::capitalize_header_names(header_text) ==
            recased_lines(sms::split_text(header_text, kLineBreak)),
        "re-casing keeps every line with a colon, changing its names' first letters only");
  check_pairs_shape(header_text, sms::header_pairs_to_send(header_text));

  FuzzedDataProvider data(bytes, size);
  check_built_headers(data);
  return 0;
}
