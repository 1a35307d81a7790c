// The settings file on disk: what a good file sets, where a bad one is
// reported and that it then sets nothing, which path is read by default.

#include "settings/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/environment_change.h"
#include "support/temporary_folder.h"
#include "text/codepage.h"

namespace sms {

void PrintTo(const CodeSettings& codes, std::ostream* out) {
  *out << "{notify " << codes.notify << ", copy " << codes.copy << ", clear_after "
       << codes.clear_after.count() << ", from '" << ansi_to_utf8(codes.from) << "'}";
}

}  // namespace sms

namespace sms::test {
namespace {

namespace fs = std::filesystem;

using Urls = std::array<std::string, kSiteSettingCount>;

// The example the README shows, word for word.
const char* const kExampleFile = R"(# ~/.config/sms-receiver/sms-receiver.conf
[sites]
interface1 = "https://example.org"
interface2 = "http://example.net:8080/"
interface3 = "https://example.com/mirror"
interface4 = "http://example.edu"

[network]
# the proxy named here wins over https_proxy, http_proxy and all_proxy
proxy = "http://127.0.0.1:3128"

[codes]
notify = true       # default true
copy = false        # default false
clear_after = 60    # seconds the copied code stays on the clipboard; 0 keeps it
from = ""           # only codes from messages whose service, sender or content holds this

[history]
keep = true       # false: nothing is stored, nothing is read
keep_days = 90    # rows older than this are removed at start; 0 keeps everything
)";

CodeSettings codes(bool notify, bool copy, int clear_after, const std::string& from_utf8) {
  return {notify, copy, std::chrono::seconds(clear_after), utf8_to_ansi(from_utf8)};
}

struct GoodFile {
  std::string name;
  std::string content;
  Urls urls;
  std::string proxy;
  CodeSettings codes{};
  HistorySettings history{};
};

void PrintTo(const GoodFile& c, std::ostream* out) {
  *out << c.name;
}

std::vector<GoodFile> good_files() {
  return {
      {"TheReadmeExample",
       kExampleFile,
       {"https://example.org", "http://example.net:8080", "https://example.com/mirror",
        "http://example.edu"},
       "http://127.0.0.1:3128"},
      {"Empty", "", {}, ""},
      {"CommentsAndBlankLinesOnly", "# a comment\n# another\n\n   \n", {}, ""},
      {"OneKeyLeavesTheOthers",
       "[sites]\ninterface3 = \"https://example.com/\"\n",
       {"", "", "https://example.com", ""},
       ""},
      {"ProxyAlone",
       "[network]\nproxy = 'socks5h://127.0.0.1:1080'\n",
       {},
       "socks5h://127.0.0.1:1080"},
      {"BomCrlfCaseAndComments",
       "\xEF\xBB\xBF[ Sites ]\r\nInterface1 = \"HTTPS://Example.org/mirror/\" # office mirror\r\n"
       "[NETWORK]\r\nPROXY=\"socks5://[::1]:1080/\"\r\n",
       {"https://Example.org/mirror", "", "", ""},
       "socks5://[::1]:1080"},
      {"EmptyValuesAreLeftOut", "[sites]\ninterface1 = \"\"\n[network]\nproxy = ''\n", {}, ""},
      {"DottedKeysAndInlineTables",
       "sites.interface2 = \"http://b.example\"\nnetwork = { proxy = \"http://p.example:1\" }\n",
       {"", "http://b.example", "", ""},
       "http://p.example:1"},
      {"NoFinalLineBreak",
       "[sites]\ninterface4 = \"http://example.edu\"",
       {"", "", "", "http://example.edu"},
       ""},
      {"IndentedKeys",
       "[sites]\n  interface1 = \"http://a.example\"\n[network]\n\tproxy = "
       "\"http://p.example:8\"\n",
       {"http://a.example", "", "", ""},
       "http://p.example:8"},
      {"CodesEveryKey",
       "[codes]\nnotify = false\ncopy = true\nclear_after = 0\nfrom = \"云途出行\"\n",
       {},
       "",
       codes(false, true, 0, "云途出行")},
      {"CodesOneKeyLeavesTheOthers", "[codes]\ncopy = true\n", {}, "", codes(true, true, 60, "")},
      {"CodesLongestClearTimeCaseOfKeysAndEmptyFrom",
       "[CODES]\nCLEAR_AFTER = 3_600\nFrom = ''\nNotify = true # the default\n",
       {},
       "",
       codes(true, false, 3600, "")},
      {"CodesBesideTheOtherSections",
       "[codes]\nclear_after = 15\n[sites]\ninterface1 = \"http://a.example\"\n"
       "[network]\nproxy = \"http://p.example:8\"\n",
       {"http://a.example", "", "", ""},
       "http://p.example:8",
       codes(true, false, 15, "")},
      {"CodesInlineTable",
       "codes = { copy = true, from = \"ｔｅｌｅｇｒａｍ\" }\n",
       {},
       "",
       codes(true, true, 60, "ｔｅｌｅｇｒａｍ")},
      {"HistoryOff", "[history]\nkeep = false\n", {}, "", {}, {false, 90}},
      {"HistoryKeptForGoodAndCaseOfKeys", "[History]\nKEEP_DAYS = 0\n", {}, "", {}, {true, 0}},
      {"HistoryLongestKeep",
       "[history]\nkeep_days = 36500\nkeep = true\n",
       {},
       "",
       {},
       {true, 36500}},
  };
}

class GoodSettingsFile : public ::testing::TestWithParam<GoodFile> {};

TEST_P(GoodSettingsFile, SetsWhatItNames) {
  const GoodFile& c = GetParam();
  TemporaryFolder folder;
  const LoadedSettings loaded = load_settings(folder.write("s.conf", c.content));
  ASSERT_FALSE(loaded.error) << describe(*loaded.error);
  EXPECT_EQ(loaded.settings.site_urls, c.urls);
  EXPECT_EQ(loaded.settings.proxy, c.proxy);
  EXPECT_EQ(loaded.settings.codes, c.codes);
  EXPECT_EQ(loaded.settings.history, c.history);
}

INSTANTIATE_TEST_SUITE_P(Files, GoodSettingsFile, ::testing::ValuesIn(good_files()),
                         [](const auto& case_info) { return case_info.param.name; });

struct BadFile {
  std::string name;
  std::string content;
  int line;
  std::string what;  // part of the English message
};

void PrintTo(const BadFile& c, std::ostream* out) {
  *out << c.name;
}

std::vector<BadFile> bad_files() {
  return {
      {"UnknownSection",
       "[sites]\ninterface1 = \"http://a.example\"\n\n[netwrok]\nproxy = \"http://p.example:1\"\n",
       4, "unknown section [netwrok]; the sections are [sites], [network], [codes] and [history]"},
      {"UnknownEmptySection", "[extra]\n", 1, "unknown section [extra]"},
      {"UnknownKey", "[sites]\ninterfase1 = \"http://a.example\"\n", 2,
       "unknown key 'interfase1' in [sites]; the keys there are interface1 to interface4"},
      {"KeyOfTheOtherSection", "[sites]\nproxy = \"http://p.example:1\"\n", 2,
       "unknown key 'proxy' in [sites]"},
      {"KeyNotPlainAscii", "[network]\n\"代理\" = \"http://p.example:1\"\n", 2,
       "unknown key in [network]; the key there is proxy"},
      {"SubTableOfASection", "[sites]\n[sites.mirror]\nurl = \"http://a.example\"\n", 2,
       "unknown key 'mirror' in [sites]"},
      {"KeyOutsideAnySection", "proxy = \"http://p.example:1\"\n[network]\n", 1,
       "'proxy' is outside any section; put it under [network]"},
      {"SectionGivenAsAValue", "sites = \"http://a.example\"\n", 1,
       "'sites' must be a section, a line [sites] with its keys below"},
      {"KeySetTwiceInAnotherCase",
       "[sites]\ninterface2 = \"http://a.example\"\n# again\nINTERFACE2 = \"http://b.example\"\n",
       4, "'interface2' is set twice in [sites] (first on line 2)"},
      {"KeySetTwice",
       "[sites]\ninterface2 = \"http://a.example\"\ninterface2 = \"http://b.example\"\n", 3,
       "cannot redefine existing string 'interface2'"},
      {"ValueNotAString", "[sites]\n\ninterface1 = 8080\n", 3,
       "interface1: the value must be a quoted string, e.g. \"https://example.org\""},
      {"OldFormUnquotedValue", "[sites]\ninterface1 = https://example.org\n", 2,
       "the settings file is TOML now: values are quoted strings and comments start with '#'"},
      {"OldFormComment", "; the sites\n[sites]\n", 1, "the settings file is TOML now"},
      {"OldFormColon", "[sites]\ninterface1 : https://example.org\n", 2,
       "the settings file is TOML now"},
      {"OldFormEmptyValue", "[network]\nproxy =\n", 2, "the settings file is TOML now"},
      {"NotToml", "[sites\n", 1, "not TOML: "},
      {"BaseUrlWithOtherScheme", "[sites]\ninterface3 = \"ftp://example.com\"\n", 2,
       "interface3: the address must start with http:// or https://"},
      {"BaseUrlWithQuery", "[sites]\n\ninterface4 = \"http://example.edu/?page=1\"\n", 3,
       "interface4: the address must not hold a query"},
      {"ProxyWithoutPort", "[network]\nproxy = \"http://proxy.example\"\n", 2,
       "proxy: the proxy needs a port"},
      {"ProxyWithCredentials", "[network]\nproxy = \"http://alice:s3cret@proxy.example:3128\"\n", 2,
       "in the https_proxy (or http_proxy, all_proxy) environment variable instead"},
      // Keys are read in the order of their lines, whatever order TOML keeps.
      {"FirstProblemByLine",
       "[sites]\ninterface4 = \"nope\"\n[bogus]\n[network]\nproxy = \"x\"\n[sites2]\n", 2,
       "interface4: the address must start"},
      {"ZeroByte", std::string("[sites]\ninterface1 = \"http://a") + '\0' + ".example\"\n", 2,
       "zero byte"},
      {"UnknownKeyInCodes", "[codes]\nclear = 30\n", 2,
       "unknown key 'clear' in [codes]; the keys there are notify, copy, clear_after and from"},
      {"CodesKeyOutsideAnySection", "notify = false\n", 1,
       "'notify' is outside any section; put it under [codes]"},
      {"SwitchQuoted", "[codes]\nnotify = \"false\"\n", 2,
       "notify: the value must be true or false, without quotes, e.g. notify = false"},
      {"SwitchAsANumber", "[codes]\n\ncopy = 1\n", 3,
       "copy: the value must be true or false, without quotes, e.g. copy = true"},
      // TOML cannot read these lines; what is wrong is still the value.
      {"SwitchAsAWord", "[codes]\ncopy = yes\n", 2, "copy: the value must be true or false"},
      {"SwitchInCapitals", "[codes]\nNotify = True # on\n", 2,
       "notify: the value must be true or false"},
      {"SwitchLeftEmpty", "[codes]\ncopy =\n", 2, "copy: the value must be true or false"},
      {"ClearTimeWithAUnit", "[codes]\nclear_after = 60s\n", 2,
       "clear_after: the value must be a whole number of seconds from 0 (keep the code) to 3600 "
       "(an hour), without quotes, e.g. clear_after = 60"},
      {"ClearTimeBeyondAnyInteger", "[codes]\nclear_after = 99999999999999999999\n", 2,
       "clear_after: the value must be a whole number of seconds from 0"},
      {"ClearTimeNegative", "[codes]\nclear_after = -1\n", 2,
       "clear_after: the value must be a whole number of seconds from 0"},
      {"ClearTimeInMilliseconds", "[codes]\nclear_after = 60000\n", 2,
       "clear_after: the value must be a whole number of seconds from 0"},
      {"ClearTimeJustOverAnHour", "[codes]\nclear_after = 3601\n", 2,
       "clear_after: the value must be a whole number of seconds from 0"},
      {"ClearTimeFraction", "[codes]\nclear_after = 1.5\n", 2,
       "clear_after: the value must be a whole number of seconds from 0"},
      {"ClearTimeQuoted", "[codes]\nclear_after = \"60\"\n", 2,
       "clear_after: the value must be a whole number of seconds from 0"},
      // A value TOML reads: the fault is the line's, as TOML says it.
      {"SwitchSetTwice", "[codes]\nnotify = true\nnotify = false\n", 3,
       "cannot redefine existing boolean 'notify'"},
      {"FromNotAString", "[codes]\nfrom = 42\n", 2,
       "from: the value must be a quoted string, e.g. \"Telegram\""},
      {"FromOutsideTheCodePage", "[codes]\nfrom = \"Telegram 😀\"\n", 2,
       "from: the text holds a character that no message here can hold"},
      {"FromWithAZeroByte", "[codes]\nfrom = \"Tele\\u0000gram\"\n", 2,
       "from: the text holds a character that no message here can hold"},
      {"UnknownKeyInHistory", "[history]\nkeep_for = 30\n", 2,
       "unknown key 'keep_for' in [history]; the keys there are keep and keep_days"},
      {"HistoryKeepQuoted", "[history]\nkeep = \"no\"\n", 2,
       "keep: the value must be true or false, without quotes, e.g. keep = false"},
      {"HistoryKeepAsAWord", "[history]\nkeep = no\n", 2, "keep: the value must be true or false"},
      {"HistoryKeepDaysNegative", "[history]\nkeep_days = -1\n", 2,
       "keep_days: the value must be a whole number of days from 0 (keep everything) to 36500"},
      {"HistoryKeepDaysBeyondAHundredYears", "[history]\nkeep_days = 36501\n", 2,
       "keep_days: the value must be a whole number of days from 0"},
      {"HistoryKeepDaysWithAUnit", "[history]\nkeep_days = 90d\n", 2,
       "keep_days: the value must be a whole number of days from 0"},
      // Nothing of [codes] is kept when a later line is wrong.
      {"CodesThenABadAddress",
       "[codes]\nnotify = false\ncopy = true\n[sites]\ninterface1 = \"ftp://a.example\"\n", 5,
       "interface1: the address must start with http:// or https://"},
  };
}

class BadSettingsFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadSettingsFile, NamesTheLineAndSetsNothing) {
  const BadFile& c = GetParam();
  TemporaryFolder folder;
  const fs::path file = folder.write("s.conf", c.content);
  const LoadedSettings loaded = load_settings(file);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(loaded.error->file, file.string());
  EXPECT_EQ(loaded.error->line, c.line) << loaded.error->what;
  EXPECT_NE(loaded.error->what.find(c.what), std::string::npos) << loaded.error->what;
  EXPECT_EQ(loaded.error->what.find('\n'), std::string::npos);
  EXPECT_FALSE(loaded.error->what_chinese.empty());
  EXPECT_EQ(loaded.settings.site_urls, Urls{});
  EXPECT_EQ(loaded.settings.proxy, "");
  EXPECT_EQ(loaded.settings.codes, CodeSettings{});
  EXPECT_EQ(loaded.settings.history, HistorySettings{});
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile, ::testing::ValuesIn(bad_files()),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(SettingsFile, ThePasswordOfARefusedProxyIsInNoMessage) {
  TemporaryFolder folder;
  const LoadedSettings loaded = load_settings(
      folder.write("s.conf", "[network]\nproxy = \"http://alice:s3cret@proxy.example:3128\"\n"));
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(describe(*loaded.error).find("s3cret"), std::string::npos);
  EXPECT_EQ(settings_error_line(*loaded.error).find("s3cret"), std::string::npos);
}

TEST(SettingsFile, MissingSetsNothingQuietly) {
  TemporaryFolder folder;
  for (const fs::path& file :
       {folder.path() / "absent.conf", folder.path() / "no-such-folder" / "s.conf", fs::path()}) {
    const LoadedSettings loaded = load_settings(file);
    EXPECT_FALSE(loaded.error) << file;
    EXPECT_EQ(loaded.settings.site_urls, Urls{});
    EXPECT_EQ(loaded.settings.proxy, "");
  }
}

TEST(SettingsFile, ThereButUnreadableIsAnError) {
  TemporaryFolder folder;
  fs::create_directories(folder.path() / "folder.conf");
  const fs::path regular = folder.write("regular", "");
  std::string huge;
  while (huge.size() <= 64 * 1024) {
    huge += "# a comment line, many times over\n";
  }
  const struct {
    fs::path file;
    std::string what;
  } cases[]{
      {folder.path() / "folder.conf", "it is a folder, not a file"},
      {regular / "s.conf", "cannot be read: "},
      {folder.write("huge.conf", huge), "larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    const LoadedSettings loaded = load_settings(c.file);
    ASSERT_TRUE(loaded.error) << c.file;
    EXPECT_EQ(loaded.error->line, 0);
    EXPECT_NE(loaded.error->what.find(c.what), std::string::npos) << loaded.error->what;
  }
}

TEST(SettingsFile, ErrorsDescribedForTheCommandLineAndTheLog) {
  TemporaryFolder folder;
  const fs::path file = folder.write("s.conf", "[sites]\ninterfase1 = \"http://a.example\"\n");
  const LoadedSettings loaded = load_settings(file);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(describe(*loaded.error),
            file.string() +
                ":2: unknown key 'interfase1' in [sites]; the keys there are interface1 to "
                "interface4");
  EXPECT_EQ(ansi_to_utf8(settings_error_line(*loaded.error)),
            "设置文件 " + file.string() +
                " 第2行：[sites] 中没有“interfase1”这个键：只能是 interface1 到 "
                "interface4。设置未生效，仍使用默认设置。\r\n");

  const fs::path old_form = folder.write("old.conf", "[sites]\ninterface1 = http://a.example\n");
  const LoadedSettings old = load_settings(old_form);
  ASSERT_TRUE(old.error);
  EXPECT_EQ(describe(*old.error),
            old_form.string() +
                ":2: the settings file is TOML now: values are quoted strings and comments start "
                "with '#', e.g. interface1 = \"https://example.org\"");
  EXPECT_EQ(ansi_to_utf8(settings_error_line(*old.error)),
            "设置文件 " + old_form.string() +
                " 第2行：设置文件现在是 TOML 格式：值要加引号，注释以“#”开头，例如 interface1 = "
                "\"https://example.org\"。设置未生效，仍使用默认设置。\r\n");

  const fs::path codes_file = folder.write("codes.conf", "[codes]\nclear_after = 60000\n");
  const LoadedSettings codes = load_settings(codes_file);
  ASSERT_TRUE(codes.error);
  EXPECT_EQ(describe(*codes.error),
            codes_file.string() +
                ":2: clear_after: the value must be a whole number of seconds from 0 (keep the "
                "code) to 3600 (an hour), without quotes, e.g. clear_after = 60");
  EXPECT_EQ(
      ansi_to_utf8(settings_error_line(*codes.error)),
      "设置文件 " + codes_file.string() +
          " 第2行：clear_after：值必须是 0（一直保留）到 3600（一小时）之间的整秒数，不加引号，"
          "例如 clear_after = 60。设置未生效，仍使用默认设置。\r\n");

  const fs::path folder_file = folder.path() / "folder.conf";
  fs::create_directories(folder_file);
  const LoadedSettings unreadable = load_settings(folder_file);
  ASSERT_TRUE(unreadable.error);
  EXPECT_EQ(describe(*unreadable.error), folder_file.string() + ": it is a folder, not a file");
  EXPECT_EQ(ansi_to_utf8(settings_error_line(*unreadable.error)),
            "设置文件 " + folder_file.string() +
                "：这是文件夹，不是文件。设置未生效，仍使用默认设置。\r\n");
}

TEST(DefaultSettingsPath, XdgConfigHomeThenHome) {
  const struct {
    const char* xdg_config_home;
    const char* home;
    std::string folder;
  } cases[]{
      {"/tmp/xdg", "/home/u", "/tmp/xdg/sms-receiver"},
      {nullptr, "/home/u", "/home/u/.config/sms-receiver"},
      {"", "/home/u", "/home/u/.config/sms-receiver"},
      {"relative/config", "/home/u", "/home/u/.config/sms-receiver"},
      {"/tmp/xdg", nullptr, "/tmp/xdg/sms-receiver"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EnvironmentChange environment;
    environment.set("XDG_CONFIG_HOME", c.xdg_config_home);
    environment.set("HOME", c.home);
    const std::string trace = std::string("XDG_CONFIG_HOME=") +
                              (c.xdg_config_home ? c.xdg_config_home : "(unset)") +
                              " HOME=" + (c.home ? c.home : "(unset)");
    EXPECT_EQ(default_config_folder().string(), c.folder) << trace;
    EXPECT_EQ(default_settings_path().string(),
              c.folder.empty() ? "" : c.folder + "/sms-receiver.conf")
        << trace;
  }
}

TEST(DefaultSettingsPath, TheFileThereIsTheOneLoaded) {
  TemporaryFolder folder;
  folder.write("home/.config/sms-receiver/sms-receiver.conf",
               "[sites]\ninterface1 = \"http://from-home.example\"\n");
  folder.write("xdg/sms-receiver/sms-receiver.conf",
               "[sites]\ninterface1 = \"http://from-xdg.example\"\n");
  EnvironmentChange environment;
  environment.set("HOME", (folder.path() / "home").c_str());
  environment.set("XDG_CONFIG_HOME", (folder.path() / "xdg").c_str());
  EXPECT_EQ(load_settings(default_settings_path()).settings.site_urls[0],
            "http://from-xdg.example");
  environment.set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(load_settings(default_settings_path()).settings.site_urls[0],
            "http://from-home.example");
}

}  // namespace
}  // namespace sms::test
