/*
 * Turns the caller's header text, lines joined by CRLF, into the name and value pairs a request
 * sends. The text may first pass through complete_default_headers, which appends what is absent,
 * and then capitalize_header_names; header_pairs_to_send comes last and splits it. Text positions
 * count from 1, with -1 for not found, so colon - 1 is the length of the name before the colon.
 */
#include "web/headers.h"

#include "text/base64.h"
#include "text/primitives.h"

namespace sms {
namespace {

const Text kLineBreak = "\r\n";

}  // namespace

Text complete_default_headers(const Text& header_text, const Text& url, int method) {
  Text text = header_text;
  // An added line brings its own leading CRLF, so an empty header_text gives a text that starts
  // with an empty piece. Both capitalize_header_names and header_pairs_to_send skip that piece.
  auto add_when_missing = [&text](const Text& marker, const Text& line) {
    if (find_text(text, marker, 1, true) == -1) {
      text += line;
    }
  };
  add_when_missing("Accept:", "\r\nAccept: */*");
  add_when_missing("Referer:", "\r\nReferer: " + url);
  add_when_missing("Accept-Language:", "\r\nAccept-Language: zh-cn");
  add_when_missing("User-Agent:",
                   "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  // Method 1 is POST in the numbering of kMethodNames.
  if (method == 1) {
    add_when_missing("Content-Type:", "\r\nContent-Type: application/x-www-form-urlencoded");
  }
  return text;
}

Text capitalize_first(const Text& text) {
  if (text.empty()) {
    return text;
  }
  Text result = text;
  if (result[0] >= 'a' && result[0] <= 'z') {
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  }
  return result;
}

Text capitalize_header_names(const Text& header_text) {
  Text result;
  for (const Text& piece : split_text(header_text, kLineBreak)) {
    const int colon = find_text(piece, ":");
    // Pieces without a colon, blank ones included, are left out of the result.
    if (colon == -1) {
      continue;
    }
    const Text name_part = text_left(piece, colon - 1);
    Text new_name;
    if (find_text(name_part, "-") == -1) {
      new_name = capitalize_first(name_part);
    } else {
      // Splitting drops a trailing empty word, so a name ending in a dash
      // comes out one dash short; the rest of the line below then starts
      // with that dash and no character is lost.
      const TextArray words = split_text(name_part, "-");
      for (int i = 1; i <= array_size(words); ++i) {
        if (i > 1) {
          new_name += "-";
        }
        new_name += capitalize_first(array_element(words, i));
      }
    }
    // The length of new_name tells where to resume in the piece: "content-type: a" gives
    // "Content-Type", 12 characters, so the rest starts at position 13, the colon.
    const Text rest = text_mid(piece, text_length(new_name) + 1, text_length(piece));
    result += new_name + rest + kLineBreak;
  }
  return text_left(result, text_length(result) - text_length(kLineBreak));
}

Text header_name(const Text& line) {
  const int colon = find_text(line, ":");
  if (colon == -1) {
    return {};
  }
  return trim_spaces(text_left(line, colon - 1));
}

Text header_value(const Text& line) {
  const int colon = find_text(line, ":");
  if (colon == -1) {
    return {};
  }
  // The split is at the first colon, so "Host: a:80" keeps "a:80" as its value.
  return trim_spaces(text_mid(line, colon + 1, text_length(line)));
}

std::vector<HeaderPair> header_pairs_to_send(const Text& header_text) {
  if (find_text(header_text, kLineBreak) == -1) {
    // One line goes out as it stands, without the keep-alive filter.
    return {{header_name(header_text), header_value(header_text)}};
  }
  std::vector<HeaderPair> pairs;
  for (const Text& piece : split_text(header_text, kLineBreak)) {
    if (piece.empty()) {
      continue;
    }
    Text name = header_name(piece);
    Text value = header_value(piece);
    // The comparison wants this exact spelling; "connection" reaches it as "Connection" only if
    // capitalize_header_names ran before.
    if (name == "Connection" && value == "keep-alive") {
      continue;
    }
    pairs.emplace_back(std::move(name), std::move(value));
  }
  return pairs;
}

Text proxy_authorization_value(const Text& user, const Text& password) {
  return "Basic " + base64_encode(text_to_bytes(user + ":" + password));
}

}  // namespace sms
