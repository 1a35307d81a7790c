#pragma once

// A site described as data: which pages list its numbers and where a number
// stands on them, how a number's messages are asked for, and where the first
// message's sender, content and time stand on the answer. Read from a TOML
// file (definition_loader.h); the four interfaces are four such files built
// into the program (built_in_sites.h).
//
// Markers are code page 936 texts matched exactly, byte for byte on the
// characters of the page as decoded (percent escapes decoded, UTF-8 converted).
//
// Every member has a default initializer, so a definition written in code
// names only what it sets: {.left = "+86", .right = "<"}.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/types.h"
#include "times/site_times.h"

namespace sms {

// A piece of text between a left and the next right marker.
struct MarkerPair {
  Text left{};
  Text right{};

  bool operator==(const MarkerPair&) const = default;
};

// A field cut out of a text: between the first left marker and the next
// right marker, searched only after the last search_after_last when that is
// given, and then cut down to what follows the last keep_after_last in the
// piece when that is given. A marker of a step not taken is "".
struct TextCut {
  Text search_after_last{};
  MarkerPair between{};
  Text keep_after_last{};

  bool operator==(const TextCut&) const = default;
};

// How the bytes of the site's pages are read: as UTF-8 (each page converted
// to code page 936), or as code page 936 already (GBK, GB2312).
enum class PageCharset { utf8, gbk };

// A header a request carries besides the default ones (and in place of the
// default one of the same name). The value still holds its {base_url} and
// {number}, put in for each request; an empty value sends no such header.
struct HeaderSetting {
  std::string name;  // as written: letters, digits and !#$%&'*+-.^_`|~
  Text value;        // one line, code page 936

  bool operator==(const HeaderSetting&) const = default;
};

// The most connections the program holds to a site at once, as browsers
// do; a definition may ask for fewer.
inline constexpr int kMaxSiteConnections = 6;

// The number list: the pages are fetched at once and joined end to end in
// their order, so a number near the end of one page may find its right
// marker in the next. Each row's 国家 cell is country, or, with
// country_codes, the texts cut from between those markers, paired with the
// numbers from the end of the page (the last number gets the last code).
// The pages of the list, and the numbers' pages a scan reads, go over at
// most connections connections to the site at once.
struct NumberListShape {
  std::vector<std::string> pages{};  // paths from "/", each after the base URL
  MarkerPair number{};
  Text country{};
  std::optional<MarkerPair> country_codes{};
  std::vector<HeaderSetting> headers{};   // of every number page's request
  int connections = kMaxSiteConnections;  // 1..kMaxSiteConnections

  bool operator==(const NumberListShape&) const = default;
};

// Where a number's messages are asked for: GET base + path_before +
// the number, percent-encoded + path_after; or a form POST of
// form_field=number to base + path_before.
struct MessageRequest {
  bool post = false;
  std::string path_before{};
  std::string path_after{};  // GET only
  std::string form_field{};  // POST only, ASCII
  std::vector<HeaderSetting> headers{};

  bool operator==(const MessageRequest&) const = default;
};

// Where the messages stand on the answer. With decode_escapes the \uXXXX
// (and %uXXXX, %XX) escapes of the answer are decoded first; with a block
// everything is cut from the first block alone. The sender and the content
// lose every space, the time the spaces at its ends.
//
// The page is read two ways. Its first message, as the log shows it: each
// field cut from its first occurrence in the block (or the answer). And its
// records, every message on it: a record begins at each occurrence of
// records (when empty, of the sender's left marker) and runs to the next,
// and its fields are cut from the record alone.
struct MessageLayout {
  bool decode_escapes = false;
  std::optional<TextCut> block{};
  Text records{};
  TextCut sender{};
  TextCut content{};
  TextCut time{};

  bool operator==(const MessageLayout&) const = default;
};

// A site that hands out a session: with cookies, the cookies it sets are
// kept (in memory, for the life of the window or the command) and sent back
// with its later requests; start names a page fetched first whenever none
// of its cookies kept would go with a request for that page ("" for none).
struct SessionSettings {
  bool cookies = false;
  std::string start;  // a path from "/"

  bool operator==(const SessionSettings&) const = default;
};

struct SiteDefinition {
  std::string id{};        // the file's name without ".toml"
  std::string name{};      // UTF-8, for people: "接口1", "My mirror"
  std::string base_url{};  // in its usual form (check_base_url); "" when the file gives none
  NumberListShape numbers{};
  MessageRequest message_request{};
  MessageLayout message_layout{};
  PageCharset charset = PageCharset::utf8;
  SessionSettings session{};
  // The IANA name of the zone whose wall-clock times the site writes.
  std::string time_zone = std::string(kDefaultTimeZone);

  // 1..4 for the ids interface1 .. interface4, whose sites the window's radio
  // buttons and sms-fetch -i N pick; 0 for any other id.
  int slot() const;

  bool operator==(const SiteDefinition&) const = default;
};

// The slot an id stands for: 1..4 for "interface1" .. "interface4", else 0.
int slot_of_id(std::string_view id);

// "interface1" .. "interface4".
std::string slot_id(int slot);

}  // namespace sms
