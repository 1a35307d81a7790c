// sms-fetch's command line, parsed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.h"

namespace sms::cli {
namespace {

struct Accepted {
  std::vector<std::string> args;
  Command command;
  int interface_number;
  std::string number;
  std::optional<std::string> base_url;
  std::optional<int> count;
};

TEST(CliArguments, Accepted) {
  const std::vector<Accepted> cases{
      {{"numbers", "-i", "1"}, Command::numbers, 1, "", std::nullopt, std::nullopt},
      {{"numbers", "--interface=4", "--base-url", "http://127.0.0.1:9/"},
       Command::numbers,
       4,
       "",
       "http://127.0.0.1:9",
       std::nullopt},
      {{"message", "-n", "17000000001", "-i", "2"},
       Command::message,
       2,
       "17000000001",
       std::nullopt,
       std::nullopt},
      {{"message", "-i", "3", "--number", "号码 1", "--base-url=https://sms.example.com"},
       Command::message,
       3,
       "号码 1",
       "https://sms.example.com",
       std::nullopt},
      {{"watch", "-i", "1", "-n", "170", "--count", "3"},
       Command::watch,
       1,
       "170",
       std::nullopt,
       3},
      {{"watch", "-i", "4", "-n", "-170"}, Command::watch, 4, "-170", std::nullopt, std::nullopt},
      {{"--help"}, Command::help, 0, "", std::nullopt, std::nullopt},
      {{"message", "-i", "9", "-h"}, Command::help, 0, "", std::nullopt, std::nullopt},
  };
  for (const Accepted& c : cases) {
    const ParseResult result = parse_arguments(c.args);
    SCOPED_TRACE(c.args.front() + " ...");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.arguments.command, c.command);
    if (c.command == Command::help) {
      continue;
    }
    EXPECT_EQ(result.arguments.interface_number, c.interface_number);
    EXPECT_EQ(result.arguments.number, c.number);
    EXPECT_EQ(result.arguments.base_url, c.base_url);
    EXPECT_EQ(result.arguments.count, c.count);
  }
}

TEST(CliArguments, Rejected) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "no command"},
      {{"fetch", "-i", "1"}, "unknown command"},
      {{"numbers"}, "needs the interface"},
      {{"numbers", "-i", "0"}, "1 to 4"},
      {{"numbers", "-i", "5"}, "1 to 4"},
      {{"numbers", "-i", "x"}, "1 to 4"},
      {{"numbers", "-i", "1x"}, "1 to 4"},
      {{"numbers", "-i"}, "needs a value"},
      {{"numbers", "-i", "1", "-n", "170"}, "takes no phone number"},
      {{"numbers", "-i", "1", "-i", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--interface", "2"}, "given twice"},
      {{"numbers", "-i", "1", "extra"}, "unexpected argument"},
      {{"numbers", "-i", "1", "--verbose", "1"}, "unknown option"},
      {{"numbers", "-i", "1", "--base-url", "127.0.0.1:80"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "ftp://x"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "http://"}, "http://"},
      {{"message", "-i", "1"}, "needs the phone number"},
      {{"message", "-i", "1", "-n", ""}, "must not be empty"},
      {{"message", "-i", "1", "-n", "170", "--count", "2"}, "belongs to 'watch'"},
      {{"watch", "-i", "1", "-n", "170", "--count", "0"}, "--count"},
      {{"watch", "-i", "1", "-n", "170", "--count", "-3"}, "--count"},
  };
  for (const auto& [args, fragment] : cases) {
    const ParseResult result = parse_arguments(args);
    EXPECT_FALSE(result.ok()) << (args.empty() ? "(none)" : args.front());
    EXPECT_NE(result.error.find(fragment), std::string::npos)
        << "'" << result.error << "' lacks '" << fragment << "'";
  }
}

}  // namespace
}  // namespace sms::cli
