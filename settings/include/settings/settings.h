#pragma once

// The settings file, read the same way by the window and by sms-fetch. It is
// TOML:
//
//   [sites]
//   interface1 = "https://example.org"
//   interface2 = "http://example.net:8080"
//   interface3 = "https://example.com/mirror"
//   interface4 = "http://example.edu"
//
//   [network]
//   proxy = "http://127.0.0.1:3128"
//
//   [codes]               # the window's alone; sms-fetch takes --from instead
//   notify = true
//   copy = false
//   clear_after = 60      # 0 to 3600
//   from = ""
//
//   [history]
//   keep = true           # false: nothing stored, nothing read
//   keep_days = 90        # 0 keeps everything; at most 36500
//
// Every key is optional, and a key set to "" counts as left out. Section and
// key names are matched without regard to case. The file is taken whole or
// not at all: the first thing wrong in it (by line) is reported and every
// setting keeps the build's value.

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "text/types.h"

namespace sms {

// [sites] interface1 .. interface4.
inline constexpr int kSiteSettingCount = 4;

// What the window does with a fresh verification code.
struct CodeSettings {
  bool notify = true;  // a desktop notification with the code
  bool copy = false;   // the code onto the clipboard as it arrives
  // How long a code the program copied stays on the clipboard; 0 keeps it.
  // The file allows at most an hour.
  std::chrono::seconds clear_after{60};
  // Only the codes of messages whose service, sender or content holds this
  // (code page 936; without regard to case and width); "" takes every one.
  Text from{};

  bool operator==(const CodeSettings&) const = default;
};

// The history of every message seen (history/history_store.h).
struct HistorySettings {
  bool keep = true;  // false: nothing is stored and nothing is read
  // Messages first seen longer ago are removed when a writer starts; 0
  // keeps everything.
  int keep_days = 90;

  bool operator==(const HistorySettings&) const = default;
};
inline constexpr int kMaxKeepDays = 36500;

struct Settings {
  // The base URL of each of the four interfaces in its usual form
  // (check_base_url); "" where the file sets none.
  std::array<std::string, kSiteSettingCount> site_urls{};
  std::string proxy{};  // "scheme://host:port"; "" when the file sets none
  CodeSettings codes{};
  HistorySettings history{};
};

struct SettingsError {
  std::string file;   // the path as given
  int line = 0;       // 1-based; 0 when the file as a whole could not be read
  std::string what;   // English, one line, e.g. "unknown key 'interfase1' in [sites]; ..."
  Text what_chinese;  // the same in Chinese, code page 936
};

struct LoadedSettings {
  Settings settings;  // nothing set when error is set
  std::optional<SettingsError> error;
};

// $XDG_CONFIG_HOME/sms-receiver when XDG_CONFIG_HOME is an absolute path,
// else $HOME/.config/sms-receiver; an empty path when neither variable is
// usable. The settings file and the user's site definitions live there.
std::filesystem::path default_config_folder();

// sms-receiver.conf in default_config_folder(); empty when that is.
std::filesystem::path default_settings_path();

// Reads the file. A missing file (or an empty path) sets nothing and is no
// error; a file that exists but cannot be read (a folder, no permission) is
// an error. Base URLs are checked by check_base_url, the proxy by
// check_proxy_url (settings/address_checks.h).
LoadedSettings load_settings(const std::filesystem::path& file);

// "FILE:LINE: what", or "FILE: what" when line is 0; for the command line.
std::string describe(const SettingsError& error);

// The window's log line, code page 936, ending in "\r\n":
// "设置文件 FILE 第N行：what_chinese。设置未生效，仍使用默认设置。\r\n".
Text settings_error_line(const SettingsError& error);

}  // namespace sms
