#include "arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "settings/address_checks.h"

namespace sms::cli {

const char* const kUsage =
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
    "(or a settings file that cannot be used), 3 'code' got no verification code.\n";

namespace {

constexpr std::array<std::pair<std::string_view, Command>, 4> kCommands{{
    {"numbers", Command::numbers},
    {"message", Command::message},
    {"watch", Command::watch},
    {"code", Command::code},
}};

// CLI11 tokenises the arguments and binds them; their checks are ours, so
// that every message says what is wrong in the program's own words.
struct ValueOption {
  const char* names;  // as CLI11 takes them
  const char* shown;  // as messages name the option
  std::string value;  // the last one given
  CLI::Option* option = nullptr;

  bool given() const { return option->count() > 0; }
};

struct FlagOption {
  const char* name;
  CLI::Option* option = nullptr;

  bool given() const { return option->count() > 0; }
};

// Every command takes every option, so that an option given to the wrong
// command is told where it belongs rather than called unknown.
struct CommandOptions {
  ValueOption interface_number{"-i,--interface", "-i/--interface", {}};
  ValueOption number{"-n,--number", "-n/--number", {}};
  ValueOption base_url{"--base-url", "--base-url", {}};
  ValueOption config{"--config", "--config", {}};
  ValueOption count{"--count", "--count", {}};
  ValueOption timeout{"--timeout", "--timeout", {}};
  FlagOption json{"--json"};
  FlagOption new_only{"--new-only"};
  FlagOption since_now{"--since-now"};

  std::array<ValueOption*, 6> values() {
    return {&interface_number, &number, &base_url, &config, &count, &timeout};
  }
  std::array<FlagOption*, 3> flags() { return {&json, &new_only, &since_now}; }
};

void add_options(CLI::App& command, CommandOptions& options) {
  command.set_help_flag();  // --help is looked for before parsing
  command.allow_extras();   // and what is left over is said in our words
  for (ValueOption* value : options.values()) {
    value->option = command.add_option(value->names, value->value)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  for (FlagOption* flag : options.flags()) {
    flag->option = command.add_flag(flag->name);
  }
}

std::optional<int> parse_number(const std::string& text, int smallest) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < smallest) {
    return std::nullopt;
  }
  return value;
}

// "--count=3" names the option "--count".
std::string option_name(const std::string& argument) {
  if (argument.rfind("--", 0) == 0) {
    return argument.substr(0, argument.find('='));
  }
  return argument;
}

// The first argument nothing took, said as what it looks like.
std::string leftover_error(const std::string& argument) {
  if (argument.size() > 1 && argument.front() == '-') {
    return "unknown option '" + option_name(argument) + "'";
  }
  return "unexpected argument '" + argument + "'";
}

// Options given twice, and flags given a value ("--json=x").
std::string repetition_error(CommandOptions& options) {
  for (const ValueOption* value : options.values()) {
    if (value->option->count() > 1) {
      return std::string("option '") + value->shown + "' is given twice";
    }
  }
  for (const FlagOption* flag : options.flags()) {
    if (flag->option->count() > 1) {
      return std::string("option '") + flag->name + "' is given twice";
    }
    for (const std::string& result : flag->option->results()) {
      if (result != "true") {
        return std::string("option '") + flag->name + "' takes no value";
      }
    }
  }
  return {};
}

// Each value checked into the arguments; "" when all fit.
std::string value_error(const CommandOptions& options, Arguments& arguments) {
  if (options.interface_number.given()) {
    const std::string& text = options.interface_number.value;
    const auto number = parse_number(text, 1);
    if (!number || *number > 4) {
      return "the interface must be a number from 1 to 4, not '" + text + "'";
    }
    arguments.interface_number = *number;
  }
  if (options.number.given()) {
    if (options.number.value.empty()) {
      return "the phone number must not be empty";
    }
    arguments.number = options.number.value;
  }
  if (options.base_url.given()) {
    // The same rules as the settings file. The address is not repeated, since
    // it may hold a password.
    const CheckedUrl checked = check_base_url(options.base_url.value);
    if (!checked.ok()) {
      return "--base-url takes an address such as http://127.0.0.1:18081: " +
             checked.problem->english;
    }
    arguments.base_url = checked.url;
  }
  if (options.config.given()) {
    if (options.config.value.empty()) {
      return "the settings file name must not be empty";
    }
    arguments.config = options.config.value;
  }
  if (options.count.given()) {
    const auto count = parse_number(options.count.value, 1);
    if (!count) {
      return "--count takes a whole number of 1 or more, not '" + options.count.value + "'";
    }
    arguments.count = *count;
  }
  if (options.timeout.given()) {
    const auto seconds = parse_number(options.timeout.value, 0);
    if (!seconds) {
      return "--timeout takes a whole number of seconds, 0 or more, not '" + options.timeout.value +
             "'";
    }
    arguments.timeout = std::chrono::seconds(*seconds);
  }
  arguments.json = options.json.given();
  arguments.new_only = options.new_only.given();
  arguments.since_now = options.since_now.given();
  return {};
}

// What the command needs, and options that belong to another command.
std::string combination_error(const std::string& name, const CommandOptions& options,
                              const Arguments& arguments) {
  const Command command = arguments.command;
  if (!options.interface_number.given()) {
    return "'" + name + "' needs the interface: -i N";
  }
  if (command == Command::numbers && options.number.given()) {
    return "'numbers' takes no phone number";
  }
  if (command != Command::numbers && !options.number.given()) {
    return "'" + name + "' needs the phone number: -n NUMBER";
  }
  if (command != Command::watch && options.count.given()) {
    return "--count belongs to 'watch'";
  }
  if (command != Command::watch && arguments.new_only) {
    return "--new-only belongs to 'watch'";
  }
  if (command == Command::code && arguments.json) {
    return "--json belongs to 'numbers', 'message' and 'watch'; 'code' prints the code alone";
  }
  if (command != Command::code && options.timeout.given()) {
    return "--timeout belongs to 'code'";
  }
  if (command != Command::code && arguments.since_now) {
    return "--since-now belongs to 'code'";
  }
  if (arguments.since_now && arguments.timeout.count() == 0) {
    return "--since-now needs a --timeout of 1 or more: with 0 the first fetch is the only one";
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
  const auto known = std::find_if(kCommands.begin(), kCommands.end(), [&args](const auto& command) {
    return command.first == args[0];
  });
  if (known == kCommands.end()) {
    result.error = "unknown command '" + args.front() + "'";
    return result;
  }

  CLI::App app("sms-fetch");
  app.set_help_flag();
  app.allow_extras();
  std::array<CommandOptions, kCommands.size()> options;
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    add_options(*app.add_subcommand(std::string(kCommands[i].first)), options[i]);
  }
  try {
    // CLI11 would take the argument after "--number=" as its value; an empty
    // value given so is an empty value, checked as any other.
    std::vector<std::string> reversed;  // as CLI11 takes them
    for (auto argument = args.rbegin(); argument != args.rend(); ++argument) {
      if (argument->size() > 3 && argument->rfind("--", 0) == 0 && argument->back() == '=' &&
          argument->find('=') == argument->size() - 1) {
        reversed.emplace_back();
        reversed.push_back(argument->substr(0, argument->size() - 1));
      } else {
        reversed.push_back(*argument);
      }
    }
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    // An option takes the next argument whatever it looks like ("-n -170"),
    // so only the last argument can be an option left without its value.
    result.error = "option '" + option_name(args.back()) + "' needs a value";
    return result;
  } catch (const CLI::ParseError& error) {
    result.error = error.what();
    return result;
  }

  // The first argument chose the command; a command's name after it, the
  // same or another, is one argument too many.
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  CLI::App& command = *parsed.front();
  if (parsed.size() > 1 || command.count() > 1) {
    result.error = leftover_error(parsed.size() > 1 ? parsed[1]->get_name() : command.get_name());
    return result;
  }
  const auto index = static_cast<std::size_t>(known - kCommands.begin());
  CommandOptions& given = options[index];
  arguments.command = known->second;

  std::vector<std::string> leftover = command.remaining();
  for (std::string& argument : app.remaining()) {
    leftover.push_back(std::move(argument));
  }
  if (!leftover.empty()) {
    result.error = leftover_error(leftover.front());
  } else if (std::string error = repetition_error(given); !error.empty()) {
    result.error = std::move(error);
  } else if (std::string bad_value = value_error(given, arguments); !bad_value.empty()) {
    result.error = std::move(bad_value);
  } else {
    result.error = combination_error(command.get_name(), given, arguments);
  }
  return result;
}

}  // namespace sms::cli
