// The settings file on disk: what a good file changes, where a bad one is
// reported and that it then changes nothing, which path is read by default.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "environment_change.h"
#include "sites/settings.h"
#include "sites/site_runs.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

namespace fs = std::filesystem;

const SiteUrls kDefaults{
    {"http://127.0.0.1:1", "http://127.0.0.1:2", "http://127.0.0.1:3", "http://127.0.0.1:4"}};

// A folder of its own under the system's temporary folder, removed with all
// it holds at the end.
std::array<std::string, kInterfaceCount> urls_of(const Settings& settings) {
  std::array<std::string, kInterfaceCount> urls;
  for (int i = 0; i < kInterfaceCount; ++i) {
    urls[static_cast<std::size_t>(i)] = settings.urls.base[static_cast<std::size_t>(i)];
  }
  return urls;
}

std::array<std::string, kInterfaceCount> default_urls() {
  return urls_of(Settings{kDefaults, {}});
}

// The example the README shows, word for word.
const char* const kExampleFile = R"(# ~/.config/sms-receiver/sms-receiver.conf
[sites]
interface1 = https://example.org
interface2 = http://example.net:8080/
interface3 = https://example.com/mirror
interface4 = http://example.edu

[network]
; the proxy named here wins over https_proxy, http_proxy and all_proxy
proxy = http://127.0.0.1:3128
)";

struct GoodFile {
  std::string name;
  std::string content;
  std::array<std::string, kInterfaceCount> urls;
  std::string proxy;
};

void PrintTo(const GoodFile& c, std::ostream* out) {
  *out << c.name;
}

std::vector<GoodFile> good_files() {
  const auto d = default_urls();
  return {
      {"TheReadmeExample",
       kExampleFile,
       {"https://example.org", "http://example.net:8080", "https://example.com/mirror",
        "http://example.edu"},
       "http://127.0.0.1:3128"},
      {"Empty", "", d, ""},
      {"CommentsAndBlankLinesOnly", "; a comment\n# another\n\n   \n", d, ""},
      {"OneKeyLeavesTheOthers",
       "[sites]\ninterface3 = https://example.com/\n",
       {d[0], d[1], "https://example.com", d[3]},
       ""},
      {"ProxyAlone", "[network]\nproxy = socks5h://127.0.0.1:1080\n", d,
       "socks5h://127.0.0.1:1080"},
      {"BomCrlfCaseColonsAndInlineComments",
       "\xEF\xBB\xBF[ Sites ]\r\nInterface1 : HTTPS://Example.org/mirror/ ; office mirror\r\n"
       "[NETWORK]\r\nPROXY=socks5://[::1]:1080/\r\n",
       {"https://Example.org/mirror", d[1], d[2], d[3]},
       "socks5://[::1]:1080"},
      {"EmptyValuesAreLeftOut", "[sites]\ninterface1 =\n[network]\nproxy =\n", d, ""},
      {"SectionsGivenTwice",
       "[sites]\ninterface1 = http://a.example\n[network]\nproxy = http://p.example:1\n"
       "[sites]\ninterface2 = http://b.example\n",
       {"http://a.example", "http://b.example", d[2], d[3]},
       "http://p.example:1"},
      {"NoFinalLineBreak",
       "[sites]\ninterface4 = http://example.edu",
       {d[0], d[1], d[2], "http://example.edu"},
       ""},
      {"IndentedFirstKeyOfASection",
       "[sites]\n  interface1 = http://a.example\n[network]\n\tproxy = http://p.example:8\n",
       {"http://a.example", d[1], d[2], d[3]},
       "http://p.example:8"},
  };
}

class GoodSettingsFile : public ::testing::TestWithParam<GoodFile> {};

TEST_P(GoodSettingsFile, SetsWhatItNames) {
  const GoodFile& c = GetParam();
  TemporaryFolder folder;
  const LoadedSettings loaded = load_settings(folder.write("s.conf", c.content), kDefaults);
  ASSERT_FALSE(loaded.error) << describe(*loaded.error);
  EXPECT_EQ(urls_of(loaded.settings), c.urls);
  EXPECT_EQ(loaded.settings.proxy, c.proxy);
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
  const std::string long_path(300, 'a');
  return {
      {"UnknownSection",
       "[sites]\ninterface1 = http://a.example\n\n[netwrok]\nproxy = http://p.example:1\n", 4,
       "unknown section [netwrok]; the sections are [sites] and [network]"},
      {"UnknownEmptySection", "[extra]\n", 1, "unknown section [extra]"},
      {"UnknownKey", "[sites]\ninterfase1 = http://a.example\n", 2,
       "unknown key 'interfase1' in [sites]; the keys there are interface1 to interface4"},
      {"KeyOfTheOtherSection", "[sites]\nproxy = http://p.example:1\n", 2,
       "unknown key 'proxy' in [sites]"},
      {"KeyNotPlainAscii", "[network]\n代理 = http://p.example:1\n", 2,
       "unknown key in [network]; the key there is proxy"},
      {"KeyOutsideAnySection", "proxy = http://p.example:1\n[network]\n", 1,
       "'proxy' is outside any section; put it under [network]"},
      {"KeySetTwice",
       "[sites]\ninterface2 = http://a.example\n; again\nINTERFACE2 = http://b.example\n", 4,
       "'interface2' is set twice in [sites] (first on line 2)"},
      {"IndentedLineAfterAKey",
       "[sites]\ninterface1 = http://a.example\n  interface2 = http://b.example\n", 3,
       "this indented line would continue the value of 'interface1' above"},
      {"IndentedSectionAfterAKey",
       "[sites]\ninterface1 = http://a.example\n  [network]\nproxy = http://p.example:1\n", 3,
       "would continue the value of 'interface1'"},
      {"NotAKeyValueLine", "[sites]\njust some words\n", 2,
       "expected 'key = value', '[section]' or a comment"},
      {"SectionWithoutClosingBracket", "[sites\ninterface1 = http://a.example\n", 1,
       "the section name has no closing ']'"},
      {"KeyNameMissing", "[sites]\n= http://a.example\n", 2, "a key name is missing before '='"},
      {"BaseUrlWithOtherScheme", "[sites]\ninterface3 = ftp://example.com\n", 2,
       "interface3: the address must start with http:// or https://"},
      {"BaseUrlWithQuery", "[sites]\n\ninterface4 = http://example.edu/?page=1\n", 3,
       "interface4: the address must not hold a query"},
      {"ProxyWithoutPort", "[network]\nproxy = http://proxy.example\n", 2,
       "proxy: the proxy needs a port"},
      {"ProxyWithCredentials", "[network]\nproxy = http://alice:s3cret@proxy.example:3128\n", 2,
       "in the https_proxy (or http_proxy, all_proxy) environment variable instead"},
      {"FirstProblemWins", "[sites]\ninterface1 = nope\n[bogus]\nwords\n", 2,
       "interface1: the address must start"},
      {"SyntaxBeforeMeaning", "[sites]\nwords\ninterface9 = http://a.example\n", 2,
       "expected 'key = value'"},
      {"LineTooLong", "[sites]\ninterface1 = http://example.org/" + long_path + "\n", 2,
       "the line is longer than"},
      {"ZeroByte", std::string("[sites]\ninterface1 = http://a") + '\0' + ".example\n", 2,
       "zero byte"},
  };
}

class BadSettingsFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadSettingsFile, NamesTheLineAndChangesNothing) {
  const BadFile& c = GetParam();
  TemporaryFolder folder;
  const fs::path file = folder.write("s.conf", c.content);
  const LoadedSettings loaded = load_settings(file, kDefaults);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(loaded.error->file, file.string());
  EXPECT_EQ(loaded.error->line, c.line) << loaded.error->what;
  EXPECT_NE(loaded.error->what.find(c.what), std::string::npos) << loaded.error->what;
  EXPECT_EQ(loaded.error->what.find('\n'), std::string::npos);
  EXPECT_FALSE(loaded.error->what_chinese.empty());
  EXPECT_EQ(urls_of(loaded.settings), default_urls());
  EXPECT_EQ(loaded.settings.proxy, "");
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile, ::testing::ValuesIn(bad_files()),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(SettingsFile, ThePasswordOfARefusedProxyIsInNoMessage) {
  TemporaryFolder folder;
  const LoadedSettings loaded = load_settings(
      folder.write("s.conf", "[network]\nproxy = http://alice:s3cret@proxy.example:3128\n"),
      kDefaults);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(describe(*loaded.error).find("s3cret"), std::string::npos);
  EXPECT_EQ(settings_error_line(*loaded.error).find("s3cret"), std::string::npos);
}

TEST(SettingsFile, MissingGivesTheDefaultsQuietly) {
  TemporaryFolder folder;
  for (const fs::path& file :
       {folder.path() / "absent.conf", folder.path() / "no-such-folder" / "s.conf", fs::path()}) {
    const LoadedSettings loaded = load_settings(file, kDefaults);
    EXPECT_FALSE(loaded.error) << file;
    EXPECT_EQ(urls_of(loaded.settings), default_urls());
    EXPECT_EQ(loaded.settings.proxy, "");
  }
}

TEST(SettingsFile, ThereButUnreadableIsAnError) {
  TemporaryFolder folder;
  fs::create_directories(folder.path() / "folder.conf");
  const fs::path regular = folder.write("regular", "");
  std::string huge;
  while (huge.size() <= 64 * 1024) {
    huge += "; a comment line, many times over\n";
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
    const LoadedSettings loaded = load_settings(c.file, kDefaults);
    ASSERT_TRUE(loaded.error) << c.file;
    EXPECT_EQ(loaded.error->line, 0);
    EXPECT_NE(loaded.error->what.find(c.what), std::string::npos) << loaded.error->what;
    EXPECT_EQ(urls_of(loaded.settings), default_urls());
  }
}

TEST(SettingsFile, ErrorsDescribedForTheCommandLineAndTheLog) {
  TemporaryFolder folder;
  const fs::path file = folder.write("s.conf", "[sites]\ninterfase1 = http://a.example\n");
  const LoadedSettings loaded = load_settings(file, kDefaults);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(describe(*loaded.error),
            file.string() +
                ":2: unknown key 'interfase1' in [sites]; the keys there are interface1 to "
                "interface4");
  EXPECT_EQ(utf8(settings_error_line(*loaded.error)),
            "设置文件 " + file.string() +
                " 第2行：[sites] 中没有“interfase1”这个键：只能是 interface1 到 "
                "interface4。设置未生效，仍使用默认设置。\r\n");

  const fs::path folder_file = folder.path() / "folder.conf";
  fs::create_directories(folder_file);
  const LoadedSettings unreadable = load_settings(folder_file, kDefaults);
  ASSERT_TRUE(unreadable.error);
  EXPECT_EQ(describe(*unreadable.error), folder_file.string() + ": it is a folder, not a file");
  EXPECT_EQ(utf8(settings_error_line(*unreadable.error)),
            "设置文件 " + folder_file.string() +
                "：这是文件夹，不是文件。设置未生效，仍使用默认设置。\r\n");
}

TEST(DefaultSettingsPath, XdgConfigHomeThenHome) {
  const struct {
    const char* xdg_config_home;
    const char* home;
    std::string path;
  } cases[]{
      {"/tmp/xdg", "/home/u", "/tmp/xdg/sms-receiver/sms-receiver.conf"},
      {nullptr, "/home/u", "/home/u/.config/sms-receiver/sms-receiver.conf"},
      {"", "/home/u", "/home/u/.config/sms-receiver/sms-receiver.conf"},
      {"relative/config", "/home/u", "/home/u/.config/sms-receiver/sms-receiver.conf"},
      {"/tmp/xdg", nullptr, "/tmp/xdg/sms-receiver/sms-receiver.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EnvironmentChange environment;
    environment.set("XDG_CONFIG_HOME", c.xdg_config_home);
    environment.set("HOME", c.home);
    EXPECT_EQ(default_settings_path().string(), c.path)
        << "XDG_CONFIG_HOME=" << (c.xdg_config_home ? c.xdg_config_home : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

TEST(DefaultSettingsPath, TheFileThereIsTheOneLoaded) {
  TemporaryFolder folder;
  folder.write("home/.config/sms-receiver/sms-receiver.conf",
               "[sites]\ninterface1 = http://from-home.example\n");
  folder.write("xdg/sms-receiver/sms-receiver.conf",
               "[sites]\ninterface1 = http://from-xdg.example\n");
  EnvironmentChange environment;
  environment.set("HOME", (folder.path() / "home").c_str());
  environment.set("XDG_CONFIG_HOME", (folder.path() / "xdg").c_str());
  EXPECT_EQ(load_settings(default_settings_path(), kDefaults).settings.urls.of(1),
            "http://from-xdg.example");
  environment.set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(load_settings(default_settings_path(), kDefaults).settings.urls.of(1),
            "http://from-home.example");
}

TEST(SettingsFile, APathPrefixKeepsEveryRequestUnderIt) {
  PageServer server;
  server.set_page("/mirror/", "<h3>+86 17000000001</h3>");
  TemporaryFolder folder;
  const LoadedSettings loaded = load_settings(
      folder.write("s.conf", "[sites]\ninterface1 = " + server.base_url() + "/mirror/\n"),
      kDefaults);
  ASSERT_FALSE(loaded.error) << describe(*loaded.error);
  const NumberRunResult result = fetch_numbers(1, loaded.settings.urls);
  EXPECT_TRUE(result.site_answered());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/mirror/");
  EXPECT_EQ(result.rows, std::vector<NumberRow>{row_of("1", "+86", "17000000001")});
}

}  // namespace
}  // namespace sms::test
