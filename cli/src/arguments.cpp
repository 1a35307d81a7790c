#include "arguments.h"

#include <charconv>

namespace sms::cli {

const char* const kUsage =
    "usage: sms-fetch numbers -i N [--base-url URL]\n"
    "       sms-fetch message -i N -n NUMBER [--base-url URL]\n"
    "       sms-fetch watch -i N -n NUMBER [--base-url URL] [--count K]\n"
    "       sms-fetch --help\n"
    "\n"
    "Reads the receive-SMS sites of interfaces 1 to 4 (\"接口1\" to \"接口4\").\n"
    "\n"
    "  numbers   print the site's numbers, one row per line: sequence number,\n"
    "            country and phone number separated by tabs, top row first\n"
    "  message   print the first message of NUMBER as a log entry\n"
    "  watch     fetch the first message of NUMBER every 4 seconds, K times or\n"
    "            until interrupted (Ctrl+C)\n"
    "\n"
    "  -i, --interface N   the interface, 1 to 4\n"
    "  -n, --number NUMBER the phone number, as shown by 'numbers'\n"
    "  --base-url URL      the site's scheme and host, e.g. http://127.0.0.1:18081\n"
    "                      (default: the address the program was built with)\n"
    "  --count K           watch: stop after K fetches\n"
    "\n"
    "Output is UTF-8. Exit status: 0 success, 1 a site did not answer, 2 usage error.\n";

namespace {

std::optional<int> parse_positive(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < 1) {
    return std::nullopt;
  }
  return value;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Checks one option's value into the arguments; "" when it fits.
std::string take_option(const std::string& name, const std::string& value, Arguments& arguments,
                        bool& interface_seen) {
  if (name == "-i" || name == "--interface") {
    const auto number = parse_positive(value);
    if (!number || *number > 4) {
      return "the interface must be a number from 1 to 4, not '" + value + "'";
    }
    arguments.interface_number = *number;
    interface_seen = true;
  } else if (name == "-n" || name == "--number") {
    if (value.empty()) {
      return "the phone number must not be empty";
    }
    arguments.number = value;
  } else if (name == "--base-url") {
    std::string url = value;
    while (!url.empty() && url.back() == '/') {
      url.pop_back();
    }
    const bool has_scheme = starts_with(url, "http://") || starts_with(url, "https://");
    if (!has_scheme || url.size() <= url.find("//") + 2) {
      return "--base-url takes an http:// or https:// address with a host, not '" + value + "'";
    }
    arguments.base_url = url;
  } else if (name == "--count") {
    const auto count = parse_positive(value);
    if (!count) {
      return "--count takes a whole number of 1 or more, not '" + value + "'";
    }
    arguments.count = *count;
  } else {
    return "unknown option '" + name + "'";
  }
  return {};
}

}  // namespace

ParseResult parse_arguments(const std::vector<std::string>& args) {
  ParseResult result;
  Arguments& arguments = result.arguments;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      return result;  // Command::help
    }
  }
  if (args.empty()) {
    result.error = "no command given";
    return result;
  }

  const std::string& command = args.front();
  if (command == "numbers") {
    arguments.command = Command::numbers;
  } else if (command == "message") {
    arguments.command = Command::message;
  } else if (command == "watch") {
    arguments.command = Command::watch;
  } else {
    result.error = "unknown command '" + command + "'";
    return result;
  }

  bool interface_seen = false;
  std::vector<std::string> seen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const auto equals = name.find('=');
        starts_with(name, "--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (!starts_with(name, "-")) {
      result.error = "unexpected argument '" + name + "'";
      return result;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        result.error = "option '" + name + "' needs a value";
        return result;
      }
      value = args[++i];
    }
    const std::string key = name == "-i" ? "--interface" : name == "-n" ? "--number" : name;
    for (const std::string& earlier : seen) {
      if (earlier == key) {
        result.error = "option '" + name + "' is given twice";
        return result;
      }
    }
    seen.push_back(key);
    if (std::string error = take_option(name, *value, arguments, interface_seen); !error.empty()) {
      result.error = error;
      return result;
    }
  }

  if (!interface_seen) {
    result.error = "'" + command + "' needs the interface: -i N";
  } else if (arguments.command == Command::numbers && !arguments.number.empty()) {
    result.error = "'numbers' takes no phone number";
  } else if (arguments.command != Command::numbers && arguments.number.empty()) {
    result.error = "'" + command + "' needs the phone number: -n NUMBER";
  } else if (arguments.command != Command::watch && arguments.count) {
    result.error = "--count belongs to 'watch'";
  }
  return result;
}

}  // namespace sms::cli
