// sms-fetch's command line, parsed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"

namespace sms::cli {

// Failure messages show the arguments field by field.
void PrintTo(const Arguments& a, std::ostream* out) {
  *out << "{command " << static_cast<int>(a.command) << ", -i " << a.interface_number << ", -n '"
       << a.number << "', --base-url '" << a.base_url.value_or("(none)") << "', --config '"
       << a.config.value_or("(none)") << "', --json " << a.json << ", --count "
       << (a.count ? std::to_string(*a.count) : "(none)") << ", --new-only " << a.new_only
       << ", --timeout " << a.timeout.count() << ", --since-now " << a.since_now << "}";
}

namespace {

using std::chrono::seconds;

struct Accepted {
  std::vector<std::string> args;
  Arguments expected;
};

TEST(CliArguments, Accepted) {
  const std::vector<Accepted> cases{
      {{"numbers", "-i", "1"}, {.command = Command::numbers, .interface_number = 1}},
      {{"numbers", "--interface=4", "--base-url", "http://127.0.0.1:9/"},
       {.command = Command::numbers, .interface_number = 4, .base_url = "http://127.0.0.1:9"}},
      {{"message", "-n", "17000000001", "-i", "2"},
       {.command = Command::message, .interface_number = 2, .number = "17000000001"}},
      {{"message", "-i", "3", "--number", "号码 1", "--base-url=https://sms.example.com"},
       {.command = Command::message,
        .interface_number = 3,
        .number = "号码 1",
        .base_url = "https://sms.example.com"}},
      {{"watch", "-i", "1", "-n", "170", "--count", "3"},
       {.command = Command::watch, .interface_number = 1, .number = "170", .count = 3}},
      // An option takes the next argument as its value, whatever it looks like.
      {{"watch", "-i", "4", "-n", "-170"},
       {.command = Command::watch, .interface_number = 4, .number = "-170"}},
      {{"message", "-i", "1", "-n", "--json"},
       {.command = Command::message, .interface_number = 1, .number = "--json"}},
      // The base URL in the form the settings file gives it: scheme in lower
      // case, path prefix kept, trailing "/" dropped.
      {{"numbers", "-i", "2", "--base-url", "HTTPS://Example.org:0443/mirror//"},
       {.command = Command::numbers,
        .interface_number = 2,
        .base_url = "https://Example.org:443/mirror"}},
      {{"numbers", "-i4", "--json", "--config", "my.conf"},
       {.command = Command::numbers, .interface_number = 4, .config = "my.conf", .json = true}},
      {{"message", "--json", "-i", "1", "-n", "170", "--config=/etc/x.conf"},
       {.command = Command::message,
        .interface_number = 1,
        .number = "170",
        .config = "/etc/x.conf",
        .json = true}},
      {{"watch", "-i", "2", "-n", "170", "--new-only", "--json", "--count=2"},
       {.command = Command::watch,
        .interface_number = 2,
        .number = "170",
        .json = true,
        .count = 2,
        .new_only = true}},
      {{"code", "-i", "1", "-n", "170"},
       {.command = Command::code, .interface_number = 1, .number = "170", .timeout = seconds(120)}},
      {{"code", "-i", "3", "-n", "170", "--timeout", "0"},
       {.command = Command::code, .interface_number = 3, .number = "170", .timeout = seconds(0)}},
      {{"code", "--since-now", "-i", "2", "-n", "170", "--timeout=600"},
       {.command = Command::code,
        .interface_number = 2,
        .number = "170",
        .timeout = seconds(600),
        .since_now = true}},
      // Whole numbers are read in decimal, leading zeros and all.
      {{"watch", "-i", "1", "-n", "170", "--count", "010"},
       {.command = Command::watch, .interface_number = 1, .number = "170", .count = 10}},
      {{"code", "-i", "01", "-n", "170", "--timeout=010"},
       {.command = Command::code, .interface_number = 1, .number = "170", .timeout = seconds(10)}},
      {{"--help"}, {}},
      {{"message", "-i", "9", "-h"}, {}},
      {{"bogus", "--help"}, {}},
      // A call for help is never taken as an option's value.
      {{"message", "-i", "1", "-n", "--help"}, {}},
  };
  for (const Accepted& c : cases) {
    const ParseResult result = parse_arguments(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.arguments, c.expected);
  }
}

TEST(CliArguments, Rejected) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "no command"},
      {{"fetch", "-i", "1"}, "unknown command"},
      {{"-i", "1", "numbers"}, "unknown command"},
      {{"numbers"}, "--interface is required"},
      {{"numbers", "-i", "0"}, "1 to 4"},
      {{"numbers", "-i", "5"}, "1 to 4"},
      {{"numbers", "-i", "x"}, "1 to 4"},
      {{"numbers", "-i", "1x"}, "1 to 4"},
      {{"numbers", "-i", ""}, "1 to 4"},
      {{"numbers", "-i", "0x2"}, "1 to 4"},
      {{"numbers", "-i", "+2"}, "1 to 4"},
      {{"numbers", "-i"}, "needs a value"},
      {{"message", "-i", "1", "-n"}, "'-n' needs a value"},
      {{"code", "-i", "1", "-n", "1", "--timeout"}, "'--timeout' needs a value"},
      {{"watch", "-i", "1", "-n", "1", "--count"}, "'--count' needs a value"},
      {{"numbers", "-i", "1", "-n", "170"}, "-n belongs to 'message', 'watch' and 'code'"},
      {{"numbers", "-i", "1", "-n170"}, "-n belongs to"},
      {{"numbers", "-i", "1", "-i", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--interface", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--json", "--json"}, "given twice"},
      {{"numbers", "-i", "1", "--config", "a", "--config", "a"}, "given twice"},
      {{"watch", "-i", "1", "-n", "1", "--new-only", "--new-only"}, "'--new-only' is given twice"},
      {{"numbers", "-i", "1", "extra"}, "unexpected argument"},
      {{"numbers", "-i", "1", "watch"}, "unexpected argument 'watch'"},
      {{"numbers", "-i", "1", "numbers"}, "unexpected argument 'numbers'"},
      {{"numbers", "-i", "1", "--verbose", "1"}, "unknown option"},
      {{"numbers", "-i", "1", "-x"}, "unknown option '-x'"},
      {{"numbers", "-i", "1", "--verbose=3"}, "unknown option '--verbose'"},
      {{"numbers", "-i", "1", "--", "x"}, "unexpected argument 'x'"},
      {{"numbers", "-i", "1", "--json=yes"}, "--json: takes no value"},
      {{"numbers", "-i", "1", "--json=false"}, "--json: takes no value"},
      {{"numbers", "-i", "1", "--base-url", "127.0.0.1:80"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "ftp://x"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "http://"}, "http://"},
      // The settings file's rules, with its reasons.
      {{"numbers", "-i", "1", "--base-url", "http://user:secret@host"}, "user name or password"},
      {{"numbers", "-i", "1", "--base-url", "http://host:99999"}, "port"},
      {{"numbers", "-i", "1", "--base-url", "http://a b"}, "spaces"},
      {{"numbers", "-i", "1", "--base-url", "http://host/?q=1"}, "query"},
      {{"message", "-i", "1"}, "--number is required"},
      {{"code", "-i", "1"}, "--number is required"},
      {{"code", "-n", "1"}, "--interface is required"},
      {{"message", "-i", "1", "-n", ""}, "must not be empty"},
      {{"message", "-i", "1", "--number=", "--base-url", "http://x.example"}, "must not be empty"},
      {{"numbers", "--interface=", "--json"}, "1 to 4"},
      {{"numbers", "-i", "1", "--config", ""}, "must not be empty"},
      {{"message", "-i", "1", "-n", "170", "--count", "2"}, "belongs to 'watch'"},
      {{"code", "-i", "1", "-n", "170", "--count", "2"}, "belongs to 'watch'"},
      {{"watch", "-i", "1", "-n", "170", "--count", "0"}, "--count"},
      {{"watch", "-i", "1", "-n", "170", "--count", "-3"}, "--count"},
      {{"message", "-i", "1", "-n", "170", "--new-only"}, "--new-only belongs to 'watch'"},
      {{"code", "-i", "1", "-n", "170", "--new-only"}, "--new-only belongs to 'watch'"},
      {{"code", "-i", "1", "-n", "170", "--json"}, "--json belongs to"},
      {{"watch", "-i", "1", "-n", "170", "--since-now"}, "--since-now belongs to 'code'"},
      {{"numbers", "-i", "1", "--timeout", "5"}, "--timeout belongs to 'code'"},
      {{"message", "-i", "1", "-n", "170", "--timeout", "5"}, "--timeout belongs to 'code'"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "-1"}, "--timeout: takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "1.5"}, "--timeout: takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "soon"}, "--timeout: takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "99999999999"}, "--timeout: takes"},
      // With no second fetch, no message could ever be new.
      {{"code", "-i", "1", "-n", "170", "--since-now", "--timeout", "0"}, "--since-now needs"},
  };
  for (const auto& [args, fragment] : cases) {
    const ParseResult result = parse_arguments(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(fragment), std::string::npos)
        << "'" << result.error << "' lacks '" << fragment << "'";
  }
}

// --base-url may hold a password; a refused one is not repeated.
TEST(CliArguments, RefusedBaseUrlIsNotRepeated) {
  const ParseResult result =
      parse_arguments({"numbers", "-i", "1", "--base-url", "http://user:secret@host"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error.find("secret"), std::string::npos) << result.error;
}

// The help is laid out from the commands' definitions; this is what users read.
TEST(CliArguments, HelpText) {
  EXPECT_EQ(usage(),
            "usage: sms-fetch numbers -i N [--base-url URL] [--config FILE] [--json]\n"
            "       sms-fetch message -i N -n NUMBER [--base-url URL] [--config FILE]\n"
            "                         [--json]\n"
            "       sms-fetch watch -i N -n NUMBER [--base-url URL] [--config FILE]\n"
            "                       [--count K] [--new-only] [--json]\n"
            "       sms-fetch code -i N -n NUMBER [--base-url URL] [--config FILE]\n"
            "                      [--timeout SECONDS] [--since-now]\n"
            "       sms-fetch --help\n"
            "\n"
            "Reads the receive-SMS sites of interfaces 1 to 4 (\"接口1\" to \"接口4\").\n"
            "\n"
            "  numbers   print the site's numbers, one row per line: sequence number,\n"
            "            country and phone number separated by tabs, top row first\n"
            "  message   print the first message of NUMBER as a log entry\n"
            "  watch     fetch the first message of NUMBER every 4 seconds, K times or\n"
            "            until interrupted (Ctrl+C)\n"
            "  code      fetch the first message of NUMBER at once and then every 4\n"
            "            seconds until one holds a verification code; print the code\n"
            "            alone on one line\n"
            "\n"
            "  -i, --interface N   the interface, 1 to 4\n"
            "  -n, --number NUMBER the phone number, as shown by 'numbers'\n"
            "  --base-url URL      the site's scheme and host, e.g. http://127.0.0.1:18081\n"
            "                      (default: the settings file's, else the address the\n"
            "                      program was built with)\n"
            "  --config FILE       the settings file (default:\n"
            "                      $XDG_CONFIG_HOME/sms-receiver/sms-receiver.conf, else\n"
            "                      ~/.config/sms-receiver/sms-receiver.conf)\n"
            "  --json              numbers, message, watch: print each result as one line\n"
            "                      of JSON\n"
            "  --count K           watch: stop after K fetches\n"
            "  --new-only          watch: print a message only when it differs from the\n"
            "                      one printed before\n"
            "  --timeout SECONDS   code: give up after SECONDS (default 120; 0: the first\n"
            "                      fetch only)\n"
            "  --since-now         code: take no code from the message the first fetch\n"
            "                      finds; wait for a new message\n"
            "\n"
            "Output is UTF-8. Exit status: 0 success, 1 a site did not answer, 2 usage error\n"
            "(or a settings file that cannot be used), 3 'code' got no verification code.\n");
}

}  // namespace
}  // namespace sms::cli
