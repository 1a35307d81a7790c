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
      {{"--help"}, {}},
      {{"message", "-i", "9", "-h"}, {}},
      {{"bogus", "--help"}, {}},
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
      {{"numbers"}, "needs the interface"},
      {{"numbers", "-i", "0"}, "1 to 4"},
      {{"numbers", "-i", "5"}, "1 to 4"},
      {{"numbers", "-i", "x"}, "1 to 4"},
      {{"numbers", "-i", "1x"}, "1 to 4"},
      {{"numbers", "-i", ""}, "1 to 4"},
      {{"numbers", "-i"}, "needs a value"},
      {{"message", "-i", "1", "-n"}, "'-n' needs a value"},
      {{"code", "-i", "1", "-n", "1", "--timeout"}, "'--timeout' needs a value"},
      {{"numbers", "-i", "1", "-n", "170"}, "takes no phone number"},
      {{"numbers", "-i", "1", "-i", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--interface", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--json", "--json"}, "given twice"},
      {{"numbers", "-i", "1", "--config", "a", "--config", "a"}, "given twice"},
      {{"numbers", "-i", "1", "extra"}, "unexpected argument"},
      {{"numbers", "-i", "1", "watch"}, "unexpected argument 'watch'"},
      {{"numbers", "-i", "1", "numbers"}, "unexpected argument 'numbers'"},
      {{"numbers", "-i", "1", "--verbose", "1"}, "unknown option"},
      {{"numbers", "-i", "1", "-x"}, "unknown option '-x'"},
      {{"numbers", "-i", "1", "--json=yes"}, "'--json' takes no value"},
      {{"numbers", "-i", "1", "--base-url", "127.0.0.1:80"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "ftp://x"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "http://"}, "http://"},
      // The settings file's rules, with its reasons.
      {{"numbers", "-i", "1", "--base-url", "http://user:secret@host"}, "user name or password"},
      {{"numbers", "-i", "1", "--base-url", "http://host:99999"}, "port"},
      {{"numbers", "-i", "1", "--base-url", "http://a b"}, "spaces"},
      {{"numbers", "-i", "1", "--base-url", "http://host/?q=1"}, "query"},
      {{"message", "-i", "1"}, "needs the phone number"},
      {{"code", "-i", "1"}, "needs the phone number"},
      {{"code", "-n", "1"}, "needs the interface"},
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
      {{"code", "-i", "1", "-n", "170", "--timeout", "-1"}, "--timeout takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "1.5"}, "--timeout takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "soon"}, "--timeout takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "99999999999"}, "--timeout takes"},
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

}  // namespace
}  // namespace sms::cli
