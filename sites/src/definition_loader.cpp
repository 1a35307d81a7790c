#include "sites/definition_loader.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <variant>

#include "settings/address_checks.h"
#include "settings/small_file.h"
#include "settings/toml_reading.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace sms::literals;

namespace {

constexpr std::string_view kNumberPlace = "{number}";
constexpr std::size_t kMaxMarkerBytes = 4096;
constexpr std::size_t kMaxNameBytes = 100;
constexpr std::size_t kMaxHeaders = 32;
constexpr std::size_t kMaxHeaderNameBytes = 100;

// What the reader found wrong, still without the file's name, which parse_definition adds through
// make_error.
struct Failure {
  int line = 0;  // 0: the file as a whole, said only when nothing has a line
  SettingProblem problem;
};

int line_of(const toml::source_region& source) {
  return static_cast<int>(source.begin.line);
}

// Puts the key's place before both wordings. The english text is UTF-8 and the chinese one code
// page 936; the places are made of ASCII key names, whose bytes are the same in both, so they can
// be joined to either unconverted.
SettingProblem at(std::string_view place, const SettingProblem& problem) {
  return {std::string(place) + ": " + problem.english,
          concat_text(Text(place), "："_gbk, problem.chinese)};
}

// "a, b and c", "a、b 或 c".
SettingProblem key_list(std::initializer_list<std::string_view> keys) {
  std::string english;
  Text chinese;
  std::size_t i = 0;
  for (const std::string_view key : keys) {
    // The last key gets the word instead of the comma. A list of one key is its own last, but i is
    // still 0 there, so it gets no separator.
    const bool last = i + 1 == keys.size();
    if (i > 0) {
      english += last ? " and " : ", ";
      chinese += last ? " 或 "_gbk : "、"_gbk;
    }
    english += key;
    chinese += Text(key);
    ++i;
  }
  return {english, chinese};
}

bool is_path_character(char c) {
  // "%" is left out on purpose: check_path_text takes it only as the start of a full escape. "{"
  // and "}" are missing too, so a {number} still in a path is refused.
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kAllowed.find(c) != std::string_view::npos;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A path put after the base URL as it is: from "/", with nothing a request
// line would read otherwise (no space, no "#", nothing outside ASCII).
std::optional<SettingProblem> check_path_text(std::string_view path) {
  // The base URL has no slash at its end, so a path without a leading one would run on into the
  // host name.
  if (path.empty() || path.front() != '/') {
    return SettingProblem{"the path must start with '/'", "路径必须以“/”开头"_gbk};
  }
  for (std::size_t i = 0; i < path.size(); ++i) {
    // An escape is stepped over as a whole: in "/a%20b" the "%" is at 2, i moves to 4 and the loop
    // goes on at "b". In "/%4" the test i + 2 < size fails (3 < 3), so the "%" falls through to
    // the character check and is refused.
    if (path[i] == '%' && i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2])) {
      i += 2;
    } else if (!is_path_character(path[i])) {
      return SettingProblem{
          "the path may hold only letters, digits, -._~!$&'()*+,;=:@/? and %XX escapes",
          "路径中只能有字母、数字、-._~!$&'()*+,;=:@/? 和 %XX 转义"_gbk};
    }
  }
  return std::nullopt;
}

// Reads the tables of a definition, noting the first problem by line and
// going on, so that what is said is the first thing wrong in the file.
class DefinitionReader {
 public:
  explicit DefinitionReader(std::string_view id) : id_(id) {}

  // Ask only after read. When it holds a value, the definition read returned is incomplete and
  // must be dropped.
  std::optional<Failure> failure() const { return failure_; }

  SiteDefinition read(const toml::table& root) {
    SiteDefinition site;
    site.id = std::string(id_);
    check_keys(root, "",
               {"name", "base_url", "charset", "time_zone", "numbers", "message", "session"});
    site.name = read_name(root);
    site.base_url = read_base_url(root);
    site.charset = read_charset(root);
    site.time_zone = read_time_zone(root);
    site.session = read_session(root);
    if (const toml::table* numbers = need_table(root, "", "numbers", no_numbers())) {
      site.numbers = read_numbers(*numbers);
      site.numbers.headers = read_headers(*numbers, "numbers", false, site.session);
    }
    if (const toml::table* message = need_table(root, "", "message", no_message())) {
      site.message_request = read_request(*message);
      site.message_request.headers = read_headers(*message, "message", true, site.session);
      site.message_layout = read_layout(*message);
    }
    return site;
  }

 private:
  // ---- the top level

  std::string read_name(const toml::table& root) {
    const toml::node* node = root.get("name");
    // A missing key has no line of its own, so it is reported with 0 and gives way to a problem
    // that has a line. If base_url is missing as well, the name is the one told, as a second 0
    // does not replace the first.
    if (node == nullptr) {
      fail(0, {"name is missing: every site has one, e.g. name = \"My site\"",
               "缺少 name：每个站点都要有名称，例如 name = \"我的站点\""_gbk});
      return {};
    }
    const std::optional<std::string> name = string_of(*node, "name");
    if (!name) {
      return {};
    }
    const bool has_control = std::any_of(name->begin(), name->end(), [](char c) {
      // The cast matters where char is signed: the bytes of a Chinese name would be negative
      // there, hence below 0x20, and would be taken for control characters.
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (name->empty() || name->size() > kMaxNameBytes || has_control) {
      fail(line_of(node->source()), at("name", {"the name must be 1 to 100 bytes on one line",
                                                "名称须为 1 到 100 个字节，且在一行之内"_gbk}));
      return {};
    }
    return *name;
  }

  // Gives "" both for a refused value and for interface1 to interface4 without an address of their
  // own; only the first leaves a failure behind. An empty string in the file counts as no address.
  std::string read_base_url(const toml::table& root) {
    const toml::node* node = root.get("base_url");
    std::optional<std::string> text;
    if (node != nullptr) {
      text = string_of(*node, "base_url");
      // string_of has already noted the wrong type; going on would treat the value as missing and
      // report it a second time.
      if (!text) {
        return {};
      }
    }
    if (!text || text->empty()) {
      if (slot_of_id(id_) == 0) {
        fail(node == nullptr ? 0 : line_of(node->source()),
             {"base_url is missing: a site other than interface1 to interface4 needs its own, "
              "e.g. base_url = \"https://example.org\"",
              "缺少 base_url：interface1 到 interface4 以外的站点需要自己的网址，例如 base_url "
              "= \"https://example.org\""_gbk});
      }
      return {};
    }
    CheckedUrl checked = check_base_url(*text);
    if (!checked.ok()) {
      fail(line_of(node->source()), at("base_url", *checked.problem));
      return {};
    }
    // The checked form is kept, not the text as typed, because paths are appended to it directly.
    return checked.url;
  }

  PageCharset read_charset(const toml::table& root) {
    const toml::node* node = root.get("charset");
    if (node == nullptr) {
      return PageCharset::utf8;
    }
    std::optional<std::string> name = string_of(*node, "charset");
    if (!name) {
      return PageCharset::utf8;
    }
    std::transform(name->begin(), name->end(), name->begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (*name == "gbk") {
      return PageCharset::gbk;
    }
    if (*name != "utf-8") {
      fail(line_of(node->source()),
           {"charset must be \"utf-8\" or \"gbk\" (pages in GB2312 or GB18030 are read as "
            "\"gbk\")",
            "charset 只能是 \"utf-8\" 或 \"gbk\"（GB2312 或 GB18030 的网页按 \"gbk\" 读取）"_gbk});
    }
    return PageCharset::utf8;
  }

  std::string read_time_zone(const toml::table& root) {
    const std::string fallback(kDefaultTimeZone);
    const toml::node* node = root.get("time_zone");
    if (node == nullptr) {
      return fallback;
    }
    const std::optional<std::string> name = string_of(*node, "time_zone");
    if (!name) {
      return fallback;
    }
    bool known = false;
    try {
      known = is_time_zone(*name);
    } catch (const std::runtime_error& error) {
      fail(line_of(node->source()),
           at("time_zone", {std::string("cannot be checked: ") + error.what(),
                            concat_text("无法检查："_gbk, Text(error.what()))}));
      return fallback;
    }
    if (!known) {
      const bool printable =
          name->size() <= 64 &&
          std::all_of(name->begin(), name->end(), [](char c) { return c > 0x20 && c < 0x7F; });
      const std::string shown = printable ? " \"" + *name + "\"" : "";
      fail(line_of(node->source()),
           at("time_zone", {"no time zone known by that name" + shown +
                                ": an IANA name such as \"Asia/Shanghai\" or \"Europe/Berlin\"",
                            concat_text("没有叫这个名字的时区"_gbk, Text(shown),
                                        "：应为 IANA 时区名，例如 \"Asia/Shanghai\""_gbk)}));
      return fallback;
    }
    return *name;
  }

  // ---- [session]

  SessionSettings read_session(const toml::table& root) {
    SessionSettings session;
    const toml::node* node = root.get("session");
    if (node == nullptr) {
      return session;
    }
    const toml::table* table = node->as_table();
    if (table == nullptr) {
      fail(line_of(node->source()),
           {"session must be a section, e.g. [session] with cookies = true",
            "session 必须是一节，例如 [session] 下写 cookies = true"_gbk});
      return session;
    }
    check_keys(*table, "session", {"cookies", "start"});
    if (const toml::node* cookies = table->get("cookies")) {
      if (const auto* flag = cookies->as_boolean()) {
        session.cookies = flag->get();
      } else {
        fail(line_of(cookies->source()),
             {"session.cookies must be true or false", "session.cookies 只能是 true 或 false"_gbk});
      }
    }
    if (const toml::node* start = table->get("start")) {
      const std::optional<std::string> path = string_of(*start, "session.start");
      if (!path) {
        return session;
      }
      const int line = line_of(start->source());
      if (path->find(kNumberPlace) != std::string::npos) {
        fail(line, {"session.start: the start page holds no {number}",
                    "session.start：起始网页的路径中不能有 {number}"_gbk});
      } else if (auto problem = check_path_text(*path)) {
        fail(line, at("session.start", *problem));
      } else if (!session.cookies) {
        fail(line, {"session.start needs cookies = true: the start page is fetched for the "
                    "cookies it sets",
                    "session.start 需要 cookies = true：起始网页是为了取得它设置的 Cookie"_gbk});
      }
      session.start = *path;
    }
    return session;
  }

  // ---- headers, in [numbers] and [message]

  std::vector<HeaderSetting> read_headers(const toml::table& parent, std::string_view parent_place,
                                          bool number_allowed, const SessionSettings& session) {
    const toml::node* node = parent.get("headers");
    if (node == nullptr) {
      return {};
    }
    const std::string place = std::string(parent_place) + ".headers";
    const toml::table* table = node->as_table();
    if (table == nullptr) {
      fail(line_of(node->source()),
           {place + " must be a table of header names and values, e.g. headers = { Referer = "
                    "\"{base_url}/\" }",
            concat_text(Text(place),
                        " 必须是由请求头名称和值组成的表，例如 headers = { Referer = "
                        "\"{base_url}/\" }"_gbk)});
      return {};
    }
    if (table->size() > kMaxHeaders) {
      fail(line_of(node->source()),
           at(place, {"at most 32 headers", "最多只能有 32 个请求头"_gbk}));
      return {};
    }
    // In the order they are written, which is the order they are sent in.
    std::vector<std::pair<const toml::key*, const toml::node*>> written;
    for (const auto& [key, value] : *table) {
      written.emplace_back(&key, &value);
    }
    std::sort(written.begin(), written.end(), [](const auto& a, const auto& b) {
      const toml::source_position& first = a.first->source().begin;
      const toml::source_position& second = b.first->source().begin;
      return std::pair(first.line, first.column) < std::pair(second.line, second.column);
    });
    std::vector<HeaderSetting> headers;
    for (const auto& [key, value] : written) {
      const std::string name(key->str());
      const int line = line_of(key->source());
      if (!check_header_name(name, place, line, session)) {
        continue;
      }
      const bool repeated = std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        return same_header_name(header.name, name);
      });
      if (repeated) {
        fail(line, at(place, {"the header " + name + " is given twice",
                              concat_text("请求头 "_gbk, Text(name), " 重复出现"_gbk)}));
        continue;
      }
      const std::string value_place = place + "." + name;
      std::optional<Text> text = text_of(*value, value_place, false);
      if (!text) {
        continue;
      }
      const bool has_control = std::any_of(text->begin(), text->end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
      });
      if (has_control) {
        fail(line_of(value->source()),
             at(value_place, {"a header's value must be one line, without line breaks or other "
                              "control characters",
                              "请求头的值必须在一行之内，不能有换行符或其他控制字符"_gbk}));
      } else if (!number_allowed && text->find(kNumberPlace) != std::string::npos) {
        fail(line_of(value->source()), at(value_place, {"the pages of the list hold no {number}",
                                                        "号码列表的请求中没有 {number}"_gbk}));
      }
      headers.push_back({name, std::move(*text)});
    }
    return headers;
  }

  static bool same_header_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             const auto lower = [](char c) {
               return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
             };
             return lower(x) == lower(y);
           });
  }

  bool check_header_name(const std::string& name, const std::string& place, int line,
                         const SessionSettings& session) {
    static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
    const bool token = !name.empty() && name.size() <= kMaxHeaderNameBytes &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                         return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') ||
                                kTokenMarks.find(c) != std::string_view::npos;
                       });
    if (!token) {
      const bool printable = name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
                               return c >= 0x20 && c < 0x7F;
                             });
      const std::string shown = printable ? "'" + name + "' is no header name" : "no header name";
      fail(line,
           at(place, {shown + ": 1 to 100 letters, digits and !#$%&'*+-.^_`|~",
                      concat_text(printable ? concat_text("“"_gbk, Text(name), "”"_gbk) : Text(),
                                  "不是有效的请求头名称：只能是 1 到 100 个字母、数字和 "
                                  "!#$%&'*+-.^_`|~"_gbk)}));
      return false;
    }
    // The program writes these itself for every exchange, and a request
    // with them given twice, or out of step with its body, is no request.
    for (const std::string_view own : {"Host", "Content-Length", "Transfer-Encoding", "Connection",
                                       "Keep-Alive", "TE", "Upgrade", "Expect"}) {
      if (same_header_name(name, own)) {
        fail(line, at(place, {std::string(own) + " is set by the program for each request; leave "
                                                 "it out",
                              concat_text(Text(own), " 由程序为每个请求设置，请删去"_gbk)}));
        return false;
      }
    }
    if (session.cookies && same_header_name(name, "Cookie")) {
      fail(line, at(place, {"Cookie comes from [session] (cookies = true); leave it out here",
                            "Cookie 由 [session]（cookies = true）给出，这里请删去"_gbk}));
      return false;
    }
    return true;
  }

  // ---- [numbers]

  NumberListShape read_numbers(const toml::table& numbers) {
    NumberListShape shape;
    check_keys(numbers, "numbers",
               {"pages", "number", "country", "country_codes", "headers", "connections"});
    shape.pages = read_pages(numbers);
    shape.connections = read_connections(numbers);
    if (const toml::table* number = need_table(
            numbers, "numbers", "number",
            {"the markers each number stands between, e.g. number = { left = \"+86\", "
             "right = \"<\" }",
             "每个号码前后的标记，例如 number = { left = \"+86\", right = \"<\" }"_gbk})) {
      shape.number = read_pair(*number, "numbers.number");
    }
    const toml::node* country = numbers.get("country");
    const toml::node* codes = numbers.get("country_codes");
    if (country != nullptr && codes != nullptr) {
      fail(line_of(codes->source()), {"numbers: give country or country_codes, not both",
                                      "numbers：country 和 country_codes 只能给出其中一个"_gbk});
    } else if (country != nullptr) {
      shape.country = text_of(*country, "numbers.country", false).value_or(Text());
    } else if (codes != nullptr) {
      if (const toml::table* table = table_of(*codes, "numbers.country_codes")) {
        shape.country_codes = read_pair(*table, "numbers.country_codes");
      }
    } else {
      fail(line_of(numbers.source()),
           {"numbers: country is missing: the text of every row's country column, e.g. country = "
            "\"+86\"; or country_codes, the markers each row's code stands between",
            "numbers：缺少 country，即每行“国家”一栏的文字，例如 country = \"+86\"；"
            "或 country_codes，即每行国家代码前后的标记"_gbk});
    }
    return shape;
  }

  int read_connections(const toml::table& numbers) {
    const toml::node* node = numbers.get("connections");
    if (node == nullptr) {
      return kMaxSiteConnections;
    }
    const auto* count = node->as_integer();
    if (count == nullptr || count->get() < 1 || count->get() > kMaxSiteConnections) {
      fail(line_of(node->source()),
           {"numbers.connections must be a whole number from 1 to 6: how many connections to "
            "the site at once at most",
            "numbers.connections 必须是 1 到 6 的整数：同时连接这个站点的最多连接数"_gbk});
      return kMaxSiteConnections;
    }
    return static_cast<int>(count->get());
  }

  std::vector<std::string> read_pages(const toml::table& numbers) {
    const toml::node* node = numbers.get("pages");
    if (node == nullptr) {
      fail(line_of(numbers.source()),
           {"numbers.pages is missing: the paths of the pages that list the numbers, e.g. pages "
            "= [\"/\"]",
            "缺少 numbers.pages：列出号码的网页的路径，例如 pages = [\"/\"]"_gbk});
      return {};
    }
    const toml::array* array = node->as_array();
    // as_array gives null for a value of another type, so that test has to come before the size is
    // asked for. One path still has to be written as a list.
    if (array == nullptr || array->empty() || array->size() > kMaxNumberPages) {
      fail(line_of(node->source()),
           {"numbers.pages must be a list of 1 to 100 paths, e.g. pages = [\"/\"]",
            "numbers.pages 必须是 1 到 100 个路径的列表，例如 pages = [\"/\"]"_gbk});
      return {};
    }
    std::vector<std::string> pages;
    for (const toml::node& element : *array) {
      const auto* path = element.as_string();
      if (path == nullptr) {
        fail(line_of(element.source()),
             {"numbers.pages must hold quoted paths", "numbers.pages 中必须是带引号的路径"_gbk});
        continue;
      }
      // Looked for before the general path check, which would refuse the braces too but only with
      // its list of permitted characters.
      if (path->get().find(kNumberPlace) != std::string::npos) {
        fail(line_of(element.source()), {"numbers.pages: the pages of the list hold no {number}",
                                         "numbers.pages：号码列表的网页路径中不能有 {number}"_gbk});
      } else if (auto problem = check_path_text(path->get())) {
        fail(line_of(element.source()), at("numbers.pages", *problem));
      }
      // A refused path is added as well; this does no harm, as the noted failure makes
      // parse_definition drop the whole definition.
      pages.push_back(path->get());
    }
    return pages;
  }

  // ---- [message]

  MessageRequest read_request(const toml::table& message) {
    // The method is settled first, because read_path and the form_field rules below depend on
    // request.post. The keys of this table are checked in read_layout, not here; the order does
    // not matter, since fail compares lines.
    MessageRequest request;
    if (const toml::node* method = message.get("method")) {
      std::optional<std::string> name = string_of(*method, "message.method");
      if (name) {
        // Only A to Z are lowered, so "POST" and "Post" both work whatever the locale is.
        std::transform(name->begin(), name->end(), name->begin(), [](char c) {
          return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
      }
      if (name && *name != "get" && *name != "post") {
        fail(line_of(method->source()), {"message.method must be \"get\" or \"post\"",
                                         "message.method 只能是 \"get\" 或 \"post\""_gbk});
      }
      // A missing method, or one that is no string, leaves this false, so the request is a GET by
      // default.
      request.post = name == "post";
    }

    const toml::node* path_node = message.get("path");
    if (path_node == nullptr) {
      fail(line_of(message.source()),
           {"message.path is missing: the path of a number's messages, with {number} where the "
            "number goes, e.g. path = \"/info/86{number}.html\"",
            "缺少 message.path：短信网页的路径，号码的位置写 {number}，例如 path = "
            "\"/info/86{number}.html\""_gbk});
    } else if (const std::optional<std::string> path = string_of(*path_node, "message.path")) {
      read_path(*path, line_of(path_node->source()), request);
    }

    const toml::node* field = message.get("form_field");
    if (!request.post && field != nullptr) {
      fail(line_of(field->source()), {"message.form_field belongs to method = \"post\"",
                                      "message.form_field 只用于 method = \"post\""_gbk});
    } else if (request.post && field == nullptr) {
      fail(line_of(message.source()),
           {"message.form_field is missing: a POST sends the number in this form field, e.g. "
            "form_field = \"PhoNum\"",
            "缺少 message.form_field：POST 请求用这个表单字段发送号码，例如 form_field = "
            "\"PhoNum\""_gbk});
    } else if (field != nullptr) {
      const std::optional<std::string> name = string_of(*field, "message.form_field");
      const bool printable =
          name && !name->empty() && std::all_of(name->begin(), name->end(), [](char c) {
            // "&" and "=" separate the fields of a form body, so a name holding one would be read
            // as something else. Bytes outside ASCII fail one of the two bounds whether char is
            // signed or not.
            return c > 0x20 && c < 0x7F && c != '&' && c != '=';
          });
      if (name && !printable) {
        fail(line_of(field->source()),
             {"message.form_field must be a name of printable ASCII without spaces, '&' or '='",
              "message.form_field 必须是可打印的 ASCII 字符，不能有空格、“&”或“=”"_gbk});
      }
      request.form_field = name.value_or("");
    }
    return request;
  }

  // Splits a GET path around the number, or stores a POST path whole. For "/info/86{number}.html"
  // the place is found at 8, path_before becomes "/info/86", and path_after starts at 8 + 8 = 16
  // with ".html".
  void read_path(const std::string& path, int line, MessageRequest& request) {
    const std::size_t place = path.find(kNumberPlace);
    if (request.post) {
      if (place != std::string::npos) {
        fail(line, {"message.path: a POST sends the number in form_field, so the path holds no "
                    "{number}",
                    "message.path：POST 请求用 form_field 发送号码，路径中不能有 {number}"_gbk});
        return;
      }
      if (auto problem = check_path_text(path)) {
        fail(line, at("message.path", *problem));
      }
      request.path_before = path;
      return;
    }
    // The second search starts behind the first place, so it finds only a repeat. A repeat could
    // not be stored, as the request has just one gap between its two parts.
    if (place == std::string::npos ||
        path.find(kNumberPlace, place + kNumberPlace.size()) != std::string::npos) {
      fail(line, {"message.path must hold {number} once, where the number goes, e.g. "
                  "\"/info/86{number}.html\"",
                  "message.path 中必须有且只有一个 {number}，即号码的位置，例如 "
                  "\"/info/86{number}.html\""_gbk});
      return;
    }
    request.path_before = path.substr(0, place);
    request.path_after = path.substr(place + kNumberPlace.size());
    // The halves are checked as one path with a digit in the number's place, here
    // "/info/860.html". Checked alone, ".html" would fail for not starting with "/". A path that
    // begins with {number} is refused, because "0" then comes first.
    if (auto problem = check_path_text(request.path_before + "0" + request.path_after)) {
      fail(line, at("message.path", *problem));
    }
  }

  MessageLayout read_layout(const toml::table& message) {
    check_keys(message, "message",
               {"path", "method", "form_field", "headers", "decode_escapes", "block", "records",
                "sender", "content", "time"});
    MessageLayout layout;
    if (const toml::node* escapes = message.get("decode_escapes")) {
      if (const auto* flag = escapes->as_boolean()) {
        layout.decode_escapes = flag->get();
      } else {
        fail(line_of(escapes->source()), {"message.decode_escapes must be true or false",
                                          "message.decode_escapes 只能是 true 或 false"_gbk});
      }
    }
    if (const toml::node* block = message.get("block")) {
      if (const toml::table* table = table_of(*block, "message.block")) {
        layout.block = read_cut(*table, "message.block");
      }
    }
    if (const toml::node* records = message.get("records")) {
      layout.records = text_of(*records, "message.records", true).value_or(Text());
    }
    layout.sender = read_field(message, "sender", "发信人");
    layout.content = read_field(message, "content", "内容");
    layout.time = read_field(message, "time", "时间");
    return layout;
  }

  // Reads one required field of the message table. chinese is the field's name in UTF-8, converted
  // before it joins the code page 936 pieces of the problem.
  TextCut read_field(const toml::table& message, std::string_view key, std::string_view chinese) {
    const std::string place = "message." + std::string(key);
    const toml::table* table =
        need_table(message, "message", key,
                   {"the markers the " + std::string(key) + " stands between, e.g. " +
                        std::string(key) + " = { left = \"...\", right = \"<\" }",
                    concat_text(utf8_to_ansi(Text(chinese)), "前后的标记，例如 "_gbk, Text(key),
                                " = { left = \"...\", right = \"<\" }")});
    return table == nullptr ? TextCut{} : read_cut(*table, place);
  }

  // ---- markers

  TextCut read_cut(const toml::table& table, const std::string& place) {
    // Done here for all four keys; read_pair is then told to skip its own check, which would
    // refuse the two optional ones.
    check_keys(table, place, {"left", "right", "search_after_last", "keep_after_last"});
    TextCut cut;
    cut.between = read_pair(table, place, false);
    // An absent key leaves "", which means the step is not taken. For that reason an empty marker
    // written in the file is an error and not the same as leaving it out.
    if (const toml::node* node = table.get("search_after_last")) {
      cut.search_after_last = text_of(*node, place + ".search_after_last", true).value_or(Text());
    }
    if (const toml::node* node = table.get("keep_after_last")) {
      cut.keep_after_last = text_of(*node, place + ".keep_after_last", true).value_or(Text());
    }
    return cut;
  }

  MarkerPair read_pair(const toml::table& table, const std::string& place,
                       bool only_left_and_right = true) {
    if (only_left_and_right) {
      check_keys(table, place, {"left", "right"});
    }
    MarkerPair pair;
    // Pairs each key with the member it fills, so left and right go through the same steps. If
    // both are missing, both are reported at the table's line and the first, left, stays.
    for (const auto& [key, member] :
         {std::pair<std::string_view, Text*>{"left", &pair.left}, {"right", &pair.right}}) {
      const std::string member_place = place + "." + std::string(key);
      if (const toml::node* node = table.get(key)) {
        *member = text_of(*node, member_place, true).value_or(Text());
      } else {
        fail(line_of(table.source()),
             {member_place + " is missing: the marker " +
                  (key == "left" ? "just before" : "just after") + " the text cut out",
              concat_text("缺少 "_gbk, Text(member_place), "：紧挨在所取文字"_gbk,
                          key == "left" ? "之前"_gbk : "之后"_gbk, "的标记"_gbk)});
      }
    }
    return pair;
  }

  // A text of the page's code page: a marker (never empty) or the country.
  std::optional<Text> text_of(const toml::node& node, const std::string& place, bool marker) {
    const std::optional<std::string> utf8 = string_of(node, place);
    if (!utf8) {
      return std::nullopt;
    }
    const int line = line_of(node.source());
    if (marker && utf8->empty()) {
      fail(line, at(place, {"a marker must not be empty", "标记不能为空"_gbk}));
      return std::nullopt;
    }
    if (utf8->size() > kMaxMarkerBytes) {
      fail(line, at(place, {"the text is longer than 4096 bytes", "文字超过 4096 个字节"_gbk}));
      return std::nullopt;
    }
    if (utf8->find('\0') != std::string::npos) {
      fail(line, at(place, {"the text holds a zero character", "文字中含有零字符"_gbk}));
      return std::nullopt;
    }
    Text text = utf8_to_ansi(*utf8);
    // Converting back shows whether anything was lost: a character the code page lacks does not
    // return as itself. Such a marker could not match the page text it was copied from.
    if (ansi_to_utf8(text) != *utf8) {
      fail(line, at(place, {"the text holds a character that code page 936 (GBK), in which pages "
                            "are read, does not have",
                            "文字中有 GBK（代码页 936）没有的字符，而网页是按 GBK 读取的"_gbk}));
      return std::nullopt;
    }
    return text;
  }

  // ---- values and tables

  std::optional<std::string> string_of(const toml::node& node, std::string_view place) {
    if (const auto* string = node.as_string()) {
      return string->get();
    }
    fail(line_of(node.source()), {std::string(place) + " must be a quoted string",
                                  concat_text(Text(place), " 必须是带引号的字符串"_gbk)});
    return std::nullopt;
  }

  // The pointer leads into the parsed tree and is valid only as long as the root table in
  // parse_definition.
  const toml::table* table_of(const toml::node& node, const std::string& place) {
    if (const toml::table* table = node.as_table()) {
      return table;
    }
    fail(line_of(node.source()),
         {place + " must be a table, e.g. { left = \"...\", right = \"...\" }",
          concat_text(Text(place), " 必须是表，例如 { left = \"...\", right = \"...\" }"_gbk)});
    return nullptr;
  }

  // A table the definition must have; missing_what says what it is for.
  const toml::table* need_table(const toml::table& parent, std::string_view parent_place,
                                std::string_view key, const SettingProblem& missing_what) {
    const std::string place = parent_place.empty()
                                  ? std::string(key)
                                  : std::string(parent_place) + "." + std::string(key);
    const toml::node* node = parent.get(key);
    if (node == nullptr) {
      // A missing section of the file is reported without a line; a missing table inside a section
      // at the line of that section.
      fail(parent_place.empty() ? 0 : line_of(parent.source()),
           {place + " is missing: " + missing_what.english,
            concat_text("缺少 "_gbk, Text(place), "："_gbk, missing_what.chinese)});
      return nullptr;
    }
    return table_of(*node, place);
  }

  static SettingProblem no_numbers() {
    return {
        "the section [numbers], with the pages that list the numbers and where each number "
        "stands",
        "[numbers] 一节：列出号码的网页，以及号码在网页中的位置"_gbk};
  }

  static SettingProblem no_message() {
    return {
        "the section [message], with how a number's messages are asked for and where the "
        "sender, content and time stand",
        "[message] 一节：如何请求一个号码的短信，以及发信人、内容和时间的位置"_gbk};
  }

  void check_keys(const toml::table& table, std::string_view place,
                  std::initializer_list<std::string_view> keys) {
    // Meets the keys in the order of their names, not of the file; fail still keeps the unknown
    // key that stands first.
    for (const auto& [key, value] : table) {
      if (std::find(keys.begin(), keys.end(), key.str()) != keys.end()) {
        continue;
      }
      const std::string_view name = key.str();
      // The name is repeated only when it is short printable ASCII. Another one could flood the
      // message, or put UTF-8 bytes into the code page 936 text, so the message then leaves it
      // out.
      const bool printable = name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
                               return c > 0x20 && c < 0x7F;
                             });
      const std::string shown = printable ? " '" + std::string(name) + "'" : "";
      const SettingProblem list = key_list(keys);
      const std::string where = place.empty() ? "at the top" : "in " + std::string(place);
      const Text where_chinese =
          place.empty() ? "文件顶层"_gbk : concat_text(Text(place), " 中"_gbk);
      fail(line_of(key.source()),
           {"unknown key" + shown + " " + where + "; the keys there are " + list.english,
            concat_text(where_chinese, "没有"_gbk,
                        printable ? concat_text("“"_gbk, Text(name), "”"_gbk) : Text(),
                        "这个键：只能是 "_gbk, list.chinese)});
    }
  }

  void fail(int line, SettingProblem problem) {
    // A problem with a line beats one without, and a lower line beats a higher one; on a tie the
    // one noted first stays. Reports at 0, 12, 7 and 9 in this order leave the one at 7.
    const bool earlier = !failure_ || (line > 0 && (failure_->line == 0 || line < failure_->line));
    if (earlier) {
      failure_ = Failure{line, std::move(problem)};
    }
  }

  // A view of the caller's text, which must outlive the reader.
  std::string_view id_;
  std::optional<Failure> failure_;
};

SettingProblem too_large() {
  return {"it is larger than 1 MiB, too large for a site definition",
          "文件超过 1 MiB，不像是站点定义"_gbk};
}

// The closing 0 is built_in_kept: nothing here decides whether a built-in definition stands in,
// and both display forms take 0 as none.
DefinitionError make_error(const std::string& file, int line, SettingProblem problem) {
  return DefinitionError{file, line, std::move(problem.english), std::move(problem.chinese), 0};
}

}  // namespace

bool is_site_id(std::string_view id) {
  const auto alphanumeric = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  // The empty test comes first because front() needs a character. As the first one must be a
  // letter or digit, names such as ".." or ".toml" are refused, while "my.site" passes.
  return !id.empty() && id.size() <= 64 && alphanumeric(id.front()) &&
         std::all_of(id.begin(), id.end(),
                     [&](char c) { return alphanumeric(c) || c == '-' || c == '_' || c == '.'; });
}

// Sets either error or definition, never both. file serves only to name the source in the error
// and is not opened.
LoadedDefinition parse_definition(std::string_view id, std::string_view text,
                                  const std::string& file) {
  LoadedDefinition loaded;
  if (!is_site_id(id)) {
    loaded.error =
        make_error(file, 0,
                   {"the file's name is no site id: 1 to 64 letters, digits, '-', '_' and '.' "
                    "before .toml, starting with a letter or digit",
                    "文件名不能作为站点标识：.toml 之前须为 1 到 64 个字母、数字、“-”、“_”或“.”，"
                    "并以字母或数字开头"_gbk});
    return loaded;
  }
  // Repeated here although load_definition_file already limits its reading, because this function
  // can be called with a text from elsewhere. A text of exactly the limit passes.
  if (text.size() > kMaxDefinitionBytes) {
    loaded.error = make_error(file, 0, too_large());
    return loaded;
  }
  std::variant<toml::table, TomlFailure> read = read_toml(text);
  if (const auto* failure = std::get_if<TomlFailure>(&read)) {
    loaded.error = make_error(file, failure->line,
                              {"not TOML: " + failure->description,
                               concat_text("不是有效的 TOML："_gbk, Text(failure->description))});
    return loaded;
  }
  // Refers into read, which must stay alive and unchanged until the reader is done.
  const toml::table& root = std::get<toml::table>(read);
  DefinitionReader reader(id);
  SiteDefinition site = reader.read(root);
  if (const std::optional<Failure> failure = reader.failure()) {
    loaded.error = make_error(file, failure->line, failure->problem);
    return loaded;
  }
  loaded.definition = std::move(site);
  return loaded;
}

LoadedDefinition load_definition_file(const std::filesystem::path& file) {
  const std::string name = file.string();
  SmallFile content = read_small_file(file, kMaxDefinitionBytes);
  if (!content.ok()) {
    LoadedDefinition failed;
    // The reasons are tried from the most exact: too large, then the problem the reading gave, and
    // a missing file when there is neither.
    SettingProblem problem = content.too_large ? too_large()
                             : content.problem ? std::move(*content.problem)
                                               : SettingProblem{"no such file", "没有这个文件"_gbk};
    failed.error = make_error(name, 0, std::move(problem));
    return failed;
  }
  // stem drops only the last extension: "my.site.toml" gives the id "my.site". A file named just
  // ".toml" keeps its name as the stem and fails the id check.
  LoadedDefinition loaded = parse_definition(file.stem().string(), content.bytes, name);
  // Moved only after parsing, which still needs the bytes. The text is kept when parsing failed
  // too, so the caller has it along with the error.
  loaded.text = std::move(content.bytes);
  return loaded;
}

std::string describe(const DefinitionError& error) {
  std::string line = error.file;
  if (error.line > 0) {
    line += ":" + std::to_string(error.line);
  }
  line += ": " + error.what;
  if (error.built_in_kept > 0) {
    line += " (the built-in " + slot_id(error.built_in_kept) + " stays in use)";
  }
  return line;
}

Text definition_error_line(const DefinitionError& error) {
  // The file name is converted from UTF-8 because the pieces around it are in code page 936, as is
  // what_chinese.
  Text place = concat_text("站点定义 "_gbk, utf8_to_ansi(error.file));
  if (error.line > 0) {
    place = concat_text(place, " 第"_gbk, Text(std::to_string(error.line)), "行"_gbk);
  }
  const Text outcome =
      error.built_in_kept > 0
          ? concat_text("。这个文件未载入，接口"_gbk, Text(std::to_string(error.built_in_kept)),
                        "仍使用内置定义。\r\n"_gbk)
          : "。这个站点未载入。\r\n"_gbk;
  return concat_text(place, "："_gbk, error.what_chinese, outcome);
}

}  // namespace sms
