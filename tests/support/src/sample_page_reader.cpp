/*
 * Reads the sample sites' pages over HTTP and picks phone numbers and the first message out of
 * them with regular expressions. interface_number selects both the site's port and the pattern for
 * its page layout. A site that gives no answer throws std::runtime_error, while a field that is
 * not found comes back empty.
 */
#include "support/sample_page_reader.h"

#include <httplib.h>

#include <regex>
#include <stdexcept>

namespace sms::test {
namespace {

// The status code is not looked at: an error page is returned like any other body.
std::string get(const SampleSites& sites, int interface_number, const std::string& path) {
  httplib::Client client("127.0.0.1", sites.port(interface_number));
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  const auto response = client.Get(path.c_str());
  if (!response) {
    throw std::runtime_error("no answer from the sample site for " + path);
  }
  return response->body;
}

// Collects capture group 1 of the matches in page order, duplicates included.
std::vector<std::string> all_matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

std::string first_match(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

// Handles codes up to FFFF, three bytes at most. 4E2D takes the last branch: E0 | 4 = E4, 80 | 38
// = B8, 80 | 2D = AD.
void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The JSON string escapes the sample site writes: \uXXXX (BMP only) and \/.
std::string json_unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs four characters after the u; the i += 5 and the loop's ++i together step over the six
    // of the escape.
    if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
      append_utf8(out, static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16)));
      i += 5;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      // Another escape stands for the character after the backslash, so \/ gives a plain slash.
      out += text[++i];
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> published_numbers(const SampleSites& sites, int interface_number) {
  switch (interface_number) {
    case 1:
      return all_matches(get(sites, 1, "/"), std::regex(R"re(\+86 (\d+)</h3>)re"));
    case 2:
      return all_matches(get(sites, 2, "/"), std::regex(R"re("PhoNum":"(\d+)")re"));
    case 3:
      return all_matches(get(sites, 3, "/"), std::regex(R"re(\+86 (\d+)<)re"));
    // Any number but 1 to 3 reads site 4, whose list is spread over ten index pages, joined in
    // page order.
    default: {
      std::vector<std::string> numbers;
      for (int page = 1; page <= 10; ++page) {
        const auto found = all_matches(get(sites, 4, "/index/" + std::to_string(page)),
                                       std::regex(R"re(\+86 (\d+)<)re"));
        numbers.insert(numbers.end(), found.begin(), found.end());
      }
      return numbers;
    }
  }
}

FirstMessage published_first_message(const SampleSites& sites, int interface_number,
                                     const std::string& number) {
  FirstMessage message;
  // Site 2 answers a form POST with JSON, so its fields need unescaping; the number goes without
  // the 86 that the page paths of the others carry.
  if (interface_number == 2) {
    httplib::Client client("127.0.0.1", sites.port(2));
    client.set_read_timeout(30);
    const auto response = client.Post("/admin/redis/smslistSB.php", "PhoNum=" + number,
                                      "application/x-www-form-urlencoded");
    if (!response) {
      throw std::runtime_error("no answer from sample site 2");
    }
    message.source = json_unescape(first_match(response->body, R"raw("smsNumber":"([^"]*)")raw"));
    message.content = json_unescape(first_match(response->body, R"raw("smsContent":"([^"]*)")raw"));
    message.time = json_unescape(first_match(response->body, R"raw("smsDate":"([^"]*)")raw"));
  } else if (interface_number == 3) {
    const std::string page = get(sites, 3, "/receive-freesms-86" + number + ".html");
    message.source = first_match(page, R"raw(data-label="电话号码:">([^<]*)<)raw");
    message.content = first_match(page, R"raw(data-label="短信内容">([^<]*)<)raw");
    message.time = first_match(page, R"raw(diff_time\("([^"]*)")raw");
  } else {
    // Interfaces other than 2 and 3 share this layout.
    const std::string page = get(sites, interface_number, "/info/86" + number + ".html");
    message.source = first_match(page, R"raw(header-phone">([^<]*)<)raw");
    message.content = first_match(page, R"raw(msg-body">([^<]*)<)raw");
    message.time = first_match(page, R"raw(header-time">([^<]*)<)raw");
  }
  // Inner spaces go from source and content, while time loses just those at its ends: "10-01
  // 12:30" keeps its middle one.
  message.source = without_spaces(message.source);
  message.content = without_spaces(message.content);
  message.time = trimmed(message.time);
  return message;
}

}  // namespace sms::test
