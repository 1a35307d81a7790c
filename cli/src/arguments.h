#pragma once

// The command line of sms-fetch, parsed without side effects so that it can
// be tested on its own.

#include <optional>
#include <string>
#include <vector>

namespace sms::cli {

enum class Command { help, numbers, message, watch };

struct Arguments {
  Command command = Command::help;
  int interface_number = 0;             // 1..4
  std::string number;                   // UTF-8, as given
  std::optional<std::string> base_url;  // scheme and host, trailing "/" removed
  std::optional<int> count;             // watch: how many runs; none: until interrupted
};

struct ParseResult {
  Arguments arguments;
  std::string error;  // not empty: a usage error, said in one line

  bool ok() const { return error.empty(); }
};

// args are the arguments after the program name.
ParseResult parse_arguments(const std::vector<std::string>& args);

// The --help text.
extern const char* const kUsage;

}  // namespace sms::cli
