#include "settings/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <variant>
#include <vector>

#include "ascii_case.h"
#include "settings/address_checks.h"
#include "settings/small_file.h"
#include "settings/toml_reading.h"
#include "text/codepage.h"
#include "text/primitives.h"

namespace sms {

using namespace sms::literals;

namespace {

// Far above any real settings file; keeps a wrong path (a log, a disk image)
// from being read into memory.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// One section of the file: its keys, and how a value becomes a setting. A
// new section is one more entry in sections().
struct SectionRule {
  std::string_view name;  // lower case
  std::vector<std::string_view> keys;
  std::string_view keys_english;  // "the keys there are ..."
  std::string_view keys_chinese;  // UTF-8, "只能是 ..."
  // Takes the value of keys[index]; the problem, without the key's name,
  // when it does not fit.
  std::optional<SettingProblem> (*take)(std::size_t index, const toml::node& value,
                                        Settings& settings);
};

// "key: problem", the problem of a key's value.
SettingProblem about_key(const std::string& key, SettingProblem problem) {
  return {key + ": " + problem.english, concat_text(Text(key), "："_gbk, problem.chinese)};
}

// A string value, or the problem of one that is not. An empty string is
// left out.
std::optional<SettingProblem> string_value(const toml::node& value, std::string_view example,
                                           std::optional<std::string>& text) {
  const auto* string = value.as_string();
  if (string == nullptr) {
    return SettingProblem{"the value must be a quoted string, e.g. " + std::string(example),
                          concat_text("值必须是带引号的字符串，例如 "_gbk, Text(example))};
  }
  if (!string->get().empty()) {
    text = string->get();
  }
  return std::nullopt;
}

std::optional<SettingProblem> take_site_url(std::size_t index, const toml::node& value,
                                            Settings& settings) {
  std::optional<std::string> text;
  if (auto problem = string_value(value, "\"https://example.org\"", text); problem || !text) {
    return problem;
  }
  CheckedUrl checked = check_base_url(*text);
  if (!checked.ok()) {
    return std::move(checked.problem);
  }
  settings.site_urls[index] = std::move(checked.url);
  return std::nullopt;
}

std::optional<SettingProblem> take_proxy(std::size_t, const toml::node& value, Settings& settings) {
  std::optional<std::string> text;
  if (auto problem = string_value(value, "\"http://127.0.0.1:3128\"", text); problem || !text) {
    return problem;
  }
  CheckedUrl checked = check_proxy_url(*text);
  if (!checked.ok()) {
    return std::move(checked.problem);
  }
  settings.proxy = std::move(checked.url);
  return std::nullopt;
}

// The keys of [codes], in the order sections() lists them.
enum CodeKey : std::size_t { kNotify, kCopy, kClearAfter, kFrom };

// The longest a copied code stays on the clipboard. A code lives for
// minutes; more than an hour is a slip, most likely milliseconds written for
// seconds (clear_after = 60000). 0 keeps the code for good.
constexpr std::int64_t kMaxClearAfterSeconds = 3600;

// The keys whose values are written without quotes (true, 60): the problem
// of a value that is not one, whether TOML could read it (notify = "yes") or
// not (notify = yes); nullopt for any other key.
std::optional<SettingProblem> unquoted_value_problem(std::string_view lower_key) {
  if (lower_key == "notify" || lower_key == "copy") {
    const std::string example =
        std::string(lower_key) + (lower_key == "notify" ? " = false" : " = true");
    return SettingProblem{
        "the value must be true or false, without quotes, e.g. " + example,
        concat_text("值必须是 true 或 false，不加引号，例如 "_gbk, Text(example))};
  }
  if (lower_key == "keep") {
    return SettingProblem{"the value must be true or false, without quotes, e.g. keep = false",
                          "值必须是 true 或 false，不加引号，例如 keep = false"_gbk};
  }
  if (lower_key == "keep_days") {
    return SettingProblem{
        "the value must be a whole number of days from 0 (keep everything) to 36500, without "
        "quotes, e.g. keep_days = 90",
        "值必须是 0（全部保留）到 36500 之间的整天数，不加引号，例如 keep_days = 90"_gbk};
  }
  if (lower_key == "clear_after") {
    return SettingProblem{
        "the value must be a whole number of seconds from 0 (keep the code) to 3600 (an hour), "
        "without quotes, e.g. clear_after = 60",
        "值必须是 0（一直保留）到 3600（一小时）之间的整秒数，不加引号，例如 clear_after = 60"_gbk};
  }
  return std::nullopt;
}

// Whether utf8, converted to code page 936, lost a character the code page
// lacks (it became "?"): a filter holding it would take any "?" for it.
bool loses_characters(const std::string& utf8, const Text& converted) {
  return std::count(converted.begin(), converted.end(), '?') !=
         std::count(utf8.begin(), utf8.end(), '?');
}

std::optional<SettingProblem> take_code_setting(std::size_t index, const toml::node& value,
                                                Settings& settings) {
  CodeSettings& codes = settings.codes;
  switch (index) {
    case kNotify:
    case kCopy: {
      const auto* flag = value.as_boolean();
      if (flag == nullptr) {
        return unquoted_value_problem(index == kNotify ? "notify" : "copy");
      }
      (index == kNotify ? codes.notify : codes.copy) = flag->get();
      return std::nullopt;
    }
    case kClearAfter: {
      const auto* seconds = value.as_integer();
      if (seconds == nullptr || seconds->get() < 0 || seconds->get() > kMaxClearAfterSeconds) {
        return unquoted_value_problem("clear_after");
      }
      codes.clear_after = std::chrono::seconds(seconds->get());
      return std::nullopt;
    }
    default: {  // kFrom
      std::optional<std::string> text;
      if (auto problem = string_value(value, "\"Telegram\"", text); problem || !text) {
        return problem;
      }
      Text from = utf8_to_ansi(*text);
      if (text->find('\0') != std::string::npos || loses_characters(*text, from)) {
        return SettingProblem{
            "the text holds a character that no message here can hold (only those of code page "
            "936, GBK, can be found)",
            "文本中含有短信中不会出现的字符（只能查找代码页 936（GBK）中的字符）"_gbk};
      }
      codes.from = std::move(from);
      return std::nullopt;
    }
  }
}

// The keys of [history], in the order sections() lists them.
enum HistoryKey : std::size_t { kKeep, kKeepDays };

std::optional<SettingProblem> take_history_setting(std::size_t index, const toml::node& value,
                                                   Settings& settings) {
  if (index == kKeep) {
    const auto* flag = value.as_boolean();
    if (flag == nullptr) {
      return unquoted_value_problem("keep");
    }
    settings.history.keep = flag->get();
    return std::nullopt;
  }
  const auto* days = value.as_integer();
  if (days == nullptr || days->get() < 0 || days->get() > kMaxKeepDays) {
    return unquoted_value_problem("keep_days");
  }
  settings.history.keep_days = static_cast<int>(days->get());
  return std::nullopt;
}

const std::vector<SectionRule>& sections() {
  static const std::vector<SectionRule> rules{
      {"sites",
       {"interface1", "interface2", "interface3", "interface4"},
       "the keys there are interface1 to interface4",
       "只能是 interface1 到 interface4",
       &take_site_url},
      {"network", {"proxy"}, "the key there is proxy", "只能是 proxy", &take_proxy},
      {"codes",
       {"notify", "copy", "clear_after", "from"},
       "the keys there are notify, copy, clear_after and from",
       "只能是 notify、copy、clear_after 或 from",
       &take_code_setting},
      {"history",
       {"keep", "keep_days"},
       "the keys there are keep and keep_days",
       "只能是 keep 或 keep_days",
       &take_history_setting},
  };
  return rules;
}

const SectionRule* section_named(std::string_view lower_name) {
  for (const SectionRule& rule : sections()) {
    if (rule.name == lower_name) {
      return &rule;
    }
  }
  return nullptr;
}

// "the sections are [sites] and [network]" and its Chinese.
SettingProblem section_list() {
  std::string english = "the sections are ";
  Text chinese = "节只能是 "_gbk;
  const auto& rules = sections();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const bool last = i + 1 == rules.size();
    const std::string_view joint = i == 0 ? "" : last ? " and " : ", ";
    english += std::string(joint) + "[" + std::string(rules[i].name) + "]";
    chinese += concat_text(i == 0 ? Text()
                           : last ? " 或 "_gbk
                                  : "、"_gbk,
                           "[", Text(rules[i].name), "]");
  }
  return {english, chinese};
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

struct Failure {
  int line = 0;
  SettingProblem problem;
};

// One key of the file with the line it stands on.
struct Entry {
  int line = 0;
  std::string section;   // lower case; "" for a key outside any section
  std::string_view key;  // as written
  const toml::node* value = nullptr;
};

int line_of(const toml::source_region& source) {
  return static_cast<int>(source.begin.line);
}

class SettingsReader {
 public:
  explicit SettingsReader(Settings& settings) : settings_(settings) {}

  // The first thing wrong, by line.
  std::optional<Failure> read(const toml::table& root) {
    std::vector<Entry> entries;
    for (const auto& [key, value] : root) {
      const std::string section = ascii_lower_case(key.str());
      const SectionRule* rule = section_named(section);
      const toml::table* table = value.as_table();
      if (table == nullptr) {
        if (rule != nullptr) {
          fail(line_of(key.source()), not_a_section(section));
        } else {
          entries.push_back({line_of(key.source()), "", key.str(), &value});
        }
        continue;
      }
      if (rule == nullptr) {
        fail(line_of(value.source()), unknown_section(key.str()));
        continue;
      }
      for (const auto& [inner_key, inner_value] : *table) {
        entries.push_back({line_of(inner_key.source()), section, inner_key.str(), &inner_value});
      }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.line < b.line; });
    for (const Entry& entry : entries) {
      take(entry);
    }
    return failure_;
  }

 private:
  void take(const Entry& entry) {
    const std::string key = ascii_lower_case(entry.key);
    const ShownName shown = shown_name(entry.key);
    if (entry.section.empty()) {
      fail(entry.line, outside_any_section(key, shown));
      return;
    }
    const SectionRule& rule = *section_named(entry.section);
    const auto found = std::find(rule.keys.begin(), rule.keys.end(), key);
    if (found == rule.keys.end() || entry.value->is_table()) {
      fail(entry.line, {"unknown key" + shown.english + " in [" + entry.section + "]; " +
                            std::string(rule.keys_english),
                        concat_text("[", Text(entry.section), "] 中没有"_gbk, shown.chinese,
                                    "这个键："_gbk, utf8_to_ansi(Text(rule.keys_chinese)))});
      return;
    }
    // The same key in another case: TOML sees two keys, the file one setting.
    const std::string place = entry.section + "/" + key;
    if (const auto first = seen_.find(place); first != seen_.end()) {
      const std::string first_line = std::to_string(first->second);
      fail(entry.line, {"'" + key + "' is set twice in [" + entry.section + "] (first on line " +
                            first_line + ")",
                        concat_text("[", Text(entry.section), "] 中的“"_gbk, Text(key),
                                    "”设置了两次（第一次在第"_gbk, Text(first_line), "行）"_gbk)});
      return;
    }
    seen_.emplace(place, entry.line);
    const auto index = static_cast<std::size_t>(found - rule.keys.begin());
    if (auto problem = rule.take(index, *entry.value, settings_)) {
      fail(entry.line, about_key(key, std::move(*problem)));
    }
  }

  static SettingProblem outside_any_section(const std::string& key, const ShownName& shown) {
    std::string english =
        (shown.english.empty() ? "a key" : shown.english.substr(1)) + " is outside any section; ";
    Text chinese =
        concat_text(shown.chinese.empty() ? "这个键"_gbk : shown.chinese, "不在任何节中："_gbk);
    for (const SectionRule& rule : sections()) {
      if (std::find(rule.keys.begin(), rule.keys.end(), key) != rule.keys.end()) {
        const std::string bracketed = "[" + std::string(rule.name) + "]";
        return {english + "put it under " + bracketed,
                concat_text(chinese, "请放在 "_gbk, Text(bracketed), " 下"_gbk)};
      }
    }
    const SettingProblem list = section_list();
    return {english + list.english, chinese + list.chinese};
  }

  static SettingProblem unknown_section(std::string_view name) {
    const std::string bracketed =
        shown_name(name).english.empty() ? "" : " [" + std::string(name) + "]";
    const SettingProblem list = section_list();
    return {"unknown section" + bracketed + "; " + list.english,
            concat_text("未知的节"_gbk, Text(bracketed), "："_gbk, list.chinese)};
  }

  static SettingProblem not_a_section(const std::string& name) {
    return {"'" + name + "' must be a section, a line [" + name + "] with its keys below",
            concat_text("“"_gbk, Text(name), "”应当是一节：一行 ["_gbk, Text(name),
                        "]，其下是它的键"_gbk)};
  }

  void fail(int line, SettingProblem problem) {
    if (!failure_ || line < failure_->line) {
      failure_ = Failure{line, std::move(problem)};
    }
  }

  Settings& settings_;
  std::map<std::string, int> seen_;  // "section/key" to the line that set it
  std::optional<Failure> failure_;
};

std::string_view line_at(std::string_view content, int line) {
  for (int current = 1; current < line; ++current) {
    const std::size_t end = content.find('\n');
    if (end == std::string_view::npos) {
      return {};
    }
    content.remove_prefix(end + 1);
  }
  return content.substr(0, content.find('\n'));
}

bool is_key_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// A line "key = value" or "key: value" whose value is not a quoted string
// (or is left empty): a value of [codes], or the file's older form.
struct UnquotedValue {
  std::string key;         // lower case
  bool colon = false;      // "key: value", never TOML
  std::string_view value;  // the rest of the line after "=" or ":"
};

std::optional<UnquotedValue> unquoted_value(std::string_view line) {
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
  std::size_t end = 0;
  while (end < line.size() && is_key_character(line[end])) {
    ++end;
  }
  if (end == 0) {
    return std::nullopt;
  }
  const std::string_view key = line.substr(0, end);
  line.remove_prefix(end);
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
  if (line.empty() || (line.front() != '=' && line.front() != ':')) {
    return std::nullopt;
  }
  const bool colon = line.front() == ':';
  line.remove_prefix(1);
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t\r")));
  if (!line.empty() && (line.front() == '"' || line.front() == '\'')) {
    return std::nullopt;
  }
  return UnquotedValue{ascii_lower_case(key), colon, line};
}

// A comment of the older form starts with ";".
bool is_old_comment(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line[start] == ';';
}

Failure not_toml(std::string_view content, const TomlFailure& failure) {
  const std::string_view line = line_at(content, failure.line);
  const std::optional<UnquotedValue> unquoted = unquoted_value(line);
  // A value TOML reads (notify = true, set twice) leaves the fault to TOML's
  // own message.
  const bool bad_value = unquoted && std::holds_alternative<TomlFailure>(read_toml(
                                         "value = " + std::string(unquoted->value) + "\n"));
  // notify = yes, clear_after = 60s: the value is what is wrong.
  if (bad_value) {
    if (std::optional<SettingProblem> problem = unquoted_value_problem(unquoted->key)) {
      return {failure.line, about_key(unquoted->key, std::move(*problem))};
    }
  }
  if (bad_value || (unquoted && unquoted->colon) || is_old_comment(line)) {
    return {failure.line,
            {"the settings file is TOML now: values are quoted strings and comments start with "
             "'#', e.g. interface1 = \"https://example.org\"",
             "设置文件现在是 TOML 格式：值要加引号，注释以“#”开头，例如 interface1 = "
             "\"https://example.org\""_gbk}};
  }
  return {failure.line,
          {"not TOML: " + failure.description,
           concat_text("不是有效的 TOML："_gbk, Text(failure.description))}};
}

std::optional<Failure> read_settings(std::string_view content, Settings& settings) {
  if (const std::size_t zero = content.find('\0'); zero != std::string_view::npos) {
    const auto line = 1 + std::count(content.begin(), content.begin() + zero, '\n');
    return Failure{static_cast<int>(line),
                   {"the line holds a zero byte; a settings file is UTF-8 text",
                    "这一行含有零字节：设置文件应为 UTF-8 文本"_gbk}};
  }
  std::variant<toml::table, TomlFailure> read = read_toml(content);
  if (const auto* failure = std::get_if<TomlFailure>(&read)) {
    return not_toml(content, *failure);
  }
  return SettingsReader(settings).read(std::get<toml::table>(read));
}

SettingsError make_error(const std::filesystem::path& file, int line, SettingProblem problem) {
  return SettingsError{file.string(), line, std::move(problem.english), std::move(problem.chinese)};
}

}  // namespace

std::filesystem::path default_config_folder() {
  // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
  if (const char* config = std::getenv("XDG_CONFIG_HOME");
      config != nullptr && std::filesystem::path(config).is_absolute()) {
    return std::filesystem::path(config) / "sms-receiver";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".config" / "sms-receiver";
  }
  return {};
}

std::filesystem::path default_settings_path() {
  const std::filesystem::path folder = default_config_folder();
  return folder.empty() ? folder : folder / "sms-receiver.conf";
}

LoadedSettings load_settings(const std::filesystem::path& file) {
  LoadedSettings loaded;
  SmallFile content = read_small_file(file, kMaxSettingsFileBytes);
  if (content.missing) {
    return loaded;
  }
  if (content.too_large) {
    loaded.error = make_error(file, 0,
                              {"it is larger than 64 KiB, too large for a settings file",
                               "文件超过 64 KiB，不像是设置文件"_gbk});
    return loaded;
  }
  if (content.problem) {
    loaded.error = make_error(file, 0, std::move(*content.problem));
    return loaded;
  }
  Settings parsed;
  if (std::optional<Failure> failure = read_settings(content.bytes, parsed)) {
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
