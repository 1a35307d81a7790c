#include "sites/settings.h"

#include <ini.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ascii_case.h"
#include "settings_file.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace sms::literals;

namespace {

constexpr std::string_view kSitesSection = "sites";
constexpr std::string_view kNetworkSection = "network";
constexpr std::string_view kProxyKey = "proxy";
constexpr std::array<std::string_view, kInterfaceCount> kInterfaceKeys{"interface1", "interface2",
                                                                       "interface3", "interface4"};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A name from the file, quoted for a message when it is short printable
// ASCII; anything else would garble the message, so it is left out then.
struct ShownName {
  std::string english;  // " 'name'" or ""
  Text chinese;         // "“name”" or ""
};

ShownName shown_name(std::string_view name) {
  const bool printable = name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
                           return c >= 0x20 && c <= 0x7E;
                         });
  if (!printable || name.empty()) {
    return {};
  }
  return {" '" + std::string(name) + "'", concat_text("“"_gbk, Text(name), "”"_gbk)};
}

std::string section_list_english() {
  return "the sections are [sites] and [network]";
}

// Which setting a key of a section is: 0..3 an interface's base URL,
// kInterfaceCount the proxy; nothing for a key the section does not have.
std::optional<std::size_t> setting_index(std::string_view section, std::string_view key) {
  if (section == kSitesSection) {
    const auto found = std::find(kInterfaceKeys.begin(), kInterfaceKeys.end(), key);
    if (found != kInterfaceKeys.end()) {
      return static_cast<std::size_t>(found - kInterfaceKeys.begin());
    }
  } else if (section == kNetworkSection && key == kProxyKey) {
    return kInterfaceCount;
  }
  return std::nullopt;
}

struct Failure {
  int line = 0;
  SettingProblem problem;
};

// Feeds the file to inih line by line, which lets it know the line of every
// entry and see what inih does not report: the sections themselves, lines
// too long for inih's buffer, indented lines that inih joins to the key
// above. Stops at the first thing wrong.
class SettingsParser {
 public:
  SettingsParser(std::string_view content, Settings& settings)
      : rest_(content), settings_(settings) {}

  std::optional<Failure> run() {
    const int result =
        ini_parse_stream(&SettingsParser::read_line, this, &SettingsParser::on_entry, this);
    if (result > 0 && (!failure_ || result < failure_->line)) {
      // A line inih could not make sense of, before anything else was wrong.
      failure_ = Failure{result,
                         {"expected 'key = value', '[section]' or a comment",
                          "这一行应为“键 = 值”、“[节]”或注释"_gbk}};
    } else if (result < 0 && !failure_) {
      fail(0, {"the file could not be parsed (out of memory)", "无法解析（内存不足）"_gbk});
    }
    return failure_;
  }

 private:
  static char* read_line(char* buffer, int size, void* self) {
    return static_cast<SettingsParser*>(self)->next_line(buffer, static_cast<std::size_t>(size));
  }

  static int on_entry(void* self, const char* section, const char* name, const char* value) {
    auto& parser = *static_cast<SettingsParser*>(self);
    if (parser.failure_) {
      return 1;
    }
    parser.take(section, name, value);
    return parser.failure_ ? 0 : 1;
  }

  char* next_line(char* buffer, std::size_t size) {
    if (rest_.empty() || failure_ || size < 4) {
      return nullptr;  // the end of the file, or of the part worth reading
    }
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end == std::string_view::npos ? end : end + 1);
    rest_.remove_prefix(line.size());
    ++line_;

    std::string_view content = line;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
      content.remove_suffix(1);
    }
    if (line_ == 1 && content.substr(0, kBom.size()) == kBom) {
      content.remove_prefix(kBom.size());
    }
    // inih needs room for "\r\n" and the final zero.
    const std::size_t longest = size - 3;
    if (content.find('\0') != std::string_view::npos) {
      fail(line_, {"the line holds a zero byte; a settings file is UTF-8 text",
                   "这一行含有零字节：设置文件应为 UTF-8 文本"_gbk});
      line = "\n";
    } else if (content.size() > longest || line.size() >= size) {
      const std::string limit = std::to_string(longest);
      fail(line_, {"the line is longer than " + limit + " bytes",
                   concat_text("这一行超过 "_gbk, Text(limit), " 个字节"_gbk)});
      line = "\n";
    } else {
      look_at(content);
    }
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    return buffer;
  }

  // Follows inih's reading of a line: a comment, the continuation of the key
  // above (an indented line after a key), a section, or an entry.
  void look_at(std::string_view content) {
    std::string_view start = content;
    while (!start.empty() && is_blank(start.front())) {
      start.remove_prefix(1);
    }
    continuation_ = false;
    if (start.empty() || start.front() == ';' || start.front() == '#') {
      return;
    }
    if (start.size() < content.size() && !last_key_.empty()) {
      continuation_ = true;
      return;
    }
    if (start.front() != '[') {
      return;
    }
    const std::size_t close = start.find(']');
    if (close == std::string_view::npos) {
      fail(line_, {"the section name has no closing ']'", "节名缺少右方括号“]”"_gbk});
      return;
    }
    last_key_.clear();
    const std::string_view name = trimmed(start.substr(1, close - 1));
    const std::string section = ascii_lower_case(name);
    if (section != kSitesSection && section != kNetworkSection) {
      const std::string bracketed =
          shown_name(name).english.empty() ? "" : " [" + std::string(name) + "]";
      fail(line_,
           {"unknown section" + bracketed + "; " + section_list_english(),
            concat_text("未知的节"_gbk, Text(bracketed), "：只能是 [sites] 或 [network]"_gbk)});
    }
  }

  void take(std::string_view section_as_written, std::string_view name, std::string_view value) {
    const std::string section = ascii_lower_case(trimmed(section_as_written));
    const std::string key = ascii_lower_case(name);
    const ShownName shown = shown_name(name);
    if (continuation_) {
      const ShownName above = shown_name(last_key_);
      fail(line_, {"this indented line would continue the value of" + above.english +
                       " above; remove the indentation",
                   concat_text("这一行有缩进，会被当作上一行"_gbk, above.chinese,
                               "的续行：请去掉行首的空白"_gbk)});
      return;
    }
    if (key.empty()) {
      fail(line_, {"a key name is missing before '='", "“=”前缺少键名"_gbk});
      return;
    }
    if (section.empty()) {
      fail_outside_section(key, shown);
      return;
    }
    const std::optional<std::size_t> index = setting_index(section, key);
    if (!index) {
      fail_unknown_key(section, shown);
      return;
    }
    const std::string place = section + "/" + key;
    if (const auto first = seen_.find(place); first != seen_.end()) {
      const std::string first_line = std::to_string(first->second);
      fail(line_,
           {"'" + key + "' is set twice in [" + section + "] (first on line " + first_line + ")",
            concat_text("[", Text(section), "] 中的“"_gbk, Text(key), "”设置了两次（第一次在第"_gbk,
                        Text(first_line), "行）"_gbk)});
      return;
    }
    seen_.emplace(place, line_);
    last_key_ = std::string(name);
    if (value.empty()) {
      return;  // the same as leaving the key out
    }

    const bool is_proxy = *index == kInterfaceCount;
    const CheckedUrl checked = is_proxy ? check_proxy_url(value) : check_base_url(value);
    if (!checked.ok()) {
      fail(line_, {key + ": " + checked.problem->english,
                   concat_text(Text(key), "："_gbk, checked.problem->chinese)});
      return;
    }
    if (is_proxy) {
      settings_.proxy = checked.url;
    } else {
      settings_.urls.base[*index] = checked.url;
    }
  }

  void fail_outside_section(const std::string& key, const ShownName& shown) {
    std::string english =
        (shown.english.empty() ? "a key" : shown.english.substr(1)) + " is outside any section; ";
    Text chinese =
        concat_text(shown.chinese.empty() ? "这个键"_gbk : shown.chinese, "不在任何节中："_gbk);
    if (setting_index(kSitesSection, key)) {
      english += "put it under [sites]";
      chinese += "请放在 [sites] 下"_gbk;
    } else if (setting_index(kNetworkSection, key)) {
      english += "put it under [network]";
      chinese += "请放在 [network] 下"_gbk;
    } else {
      english += section_list_english();
      chinese += "节只能是 [sites] 或 [network]"_gbk;
    }
    fail(line_, {english, chinese});
  }

  void fail_unknown_key(const std::string& section, const ShownName& shown) {
    if (section != kSitesSection && section != kNetworkSection) {
      // The section line said so already, unless inih and we read it
      // differently; then this is the first place to say it.
      fail(line_, {"unknown section [" + section + "]; " + section_list_english(),
                   "未知的节：只能是 [sites] 或 [network]"_gbk});
      return;
    }
    const bool sites = section == kSitesSection;
    fail(line_,
         {"unknown key" + shown.english + " in [" + section + "]; " +
              (sites ? "the keys there are interface1 to interface4" : "the key there is proxy"),
          concat_text(
              "[", Text(section), "] 中没有"_gbk, shown.chinese,
              sites ? "这个键：只能是 interface1 到 interface4"_gbk : "这个键：只能是 proxy"_gbk)});
  }

  void fail(int line, SettingProblem problem) {
    if (!failure_) {
      failure_ = Failure{line, std::move(problem)};
    }
  }

  std::string_view rest_;
  Settings& settings_;
  int line_ = 0;
  bool continuation_ = false;
  std::string last_key_;  // the last key of this section, which an indented line continues
  std::map<std::string, int> seen_;  // "section/key" to the line that set it
  std::optional<Failure> failure_;
};

SettingsError make_error(const std::filesystem::path& file, int line, SettingProblem problem) {
  return SettingsError{file.string(), line, std::move(problem.english), std::move(problem.chinese)};
}

}  // namespace

std::filesystem::path default_settings_path() {
  const std::filesystem::path relative =
      std::filesystem::path("sms-receiver") / "sms-receiver.conf";
  // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
  if (const char* config = std::getenv("XDG_CONFIG_HOME");
      config != nullptr && std::filesystem::path(config).is_absolute()) {
    return std::filesystem::path(config) / relative;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".config" / relative;
  }
  return {};
}

LoadedSettings load_settings(const std::filesystem::path& file, const SiteUrls& defaults) {
  LoadedSettings loaded{Settings{.urls = defaults}, std::nullopt};
  SettingsFileContent content = read_settings_file(file);
  if (content.missing) {
    return loaded;
  }
  if (content.problem) {
    loaded.error = make_error(file, 0, std::move(*content.problem));
    return loaded;
  }
  Settings parsed{.urls = defaults};
  if (std::optional<Failure> failure = SettingsParser(content.bytes, parsed).run()) {
    loaded.error = make_error(file, failure->line, std::move(failure->problem));
    return loaded;
  }
  loaded.settings = std::move(parsed);
  return loaded;
}

std::string describe(const SettingsError& error) {
  if (error.line > 0) {
    return error.file + ":" + std::to_string(error.line) + ": " + error.what;
  }
  return error.file + ": " + error.what;
}

Text settings_error_line(const SettingsError& error) {
  Text place = concat_text("设置文件 "_gbk, utf8_to_ansi(error.file));
  if (error.line > 0) {
    place = concat_text(place, " 第"_gbk, Text(std::to_string(error.line)), "行"_gbk);
  }
  return concat_text(place, "："_gbk, error.what_chinese, "。设置未生效，仍使用默认设置。\r\n"_gbk);
}

}  // namespace sms
