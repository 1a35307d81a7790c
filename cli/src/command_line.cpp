#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "help_formatter.h"
#include "sites/settings_urls.h"

namespace sms::cli {
namespace {

constexpr int kLargest = std::numeric_limits<int>::max();

// ---- Values

// A whole number in decimal, handed on in its plain form: CLI11's own
// conversion would read "010" as octal and "0x10" as hexadecimal.
CLI::Validator whole_number(int smallest, int largest, const std::string& expected) {
  return {[=](std::string& text) {
            int value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || error != std::errc() || stop != end || value < smallest ||
                value > largest) {
              return "takes " + expected + ", not '" + text + "'";
            }
            text = std::to_string(value);
            return std::string();
          },
          ""};
}

CLI::Validator not_empty() {
  return {
      [](const std::string& text) { return std::string(text.empty() ? "must not be empty" : ""); },
      ""};
}

// The same rules as the settings file, and the address in its usual form.
// The address is not repeated, since it may hold a password.
CLI::Validator base_url() {
  return {[](std::string& text) {
            CheckedUrl checked = check_base_url(text);
            if (!checked.ok()) {
              return "takes an address such as http://127.0.0.1:18081: " + checked.problem->english;
            }
            text = std::move(checked.url);
            return std::string();
          },
          ""};
}

// CLI11 would read "--json=yes" as "--json"; a flag given a value is refused.
CLI::Validator no_value() {
  return {
      [](const std::string& text) { return std::string(text == "true" ? "" : "takes no value"); },
      ""};
}

// ---- Options, each added the same way to every command that takes it

void add_interface_option(CLI::App& command, Arguments& arguments) {
  command.add_option("-i,--interface", arguments.interface_number, "the interface, 1 to 4")
      ->type_name("N")
      ->required()
      ->transform(whole_number(1, 4, "a whole number from 1 to 4"));
}

void add_number_option(CLI::App& command, Arguments& arguments) {
  command.add_option("-n,--number", arguments.number, "the phone number, as shown by 'numbers'")
      ->type_name("NUMBER")
      ->required()
      ->check(not_empty());
}

// Where the site's address comes from.
void add_address_options(CLI::App& command, Arguments& arguments) {
  command
      .add_option("--base-url", arguments.base_url,
                  "the site's scheme and host, e.g. http://127.0.0.1:18081\n"
                  "(default: the settings file's, else the address the\n"
                  "program was built with)")
      ->type_name("URL")
      ->transform(base_url());
  command
      .add_option("--config", arguments.config,
                  "the settings file (default:\n"
                  "$XDG_CONFIG_HOME/sms-receiver/sms-receiver.conf, else\n"
                  "~/.config/sms-receiver/sms-receiver.conf)")
      ->type_name("FILE")
      ->check(not_empty());
}

void add_flag(CLI::App& command, const std::string& name, bool& value,
              const std::string& description) {
  // CLI11 lets a flag be given again; like an option, it is given once.
  command.add_flag(name, value, description)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(no_value());
}

void add_json_flag(CLI::App& command, Arguments& arguments) {
  add_flag(command, "--json", arguments.json,
           "numbers, message, watch: print each result as one line\n"
           "of JSON");
}

// ---- Commands

// Names the command as soon as it is seen.
CLI::App& add_command(CLI::App& app, Arguments& arguments, Command command, const std::string& name,
                      const std::string& description) {
  CLI::App& added = *app.add_subcommand(name, description);
  added.preparse_callback([&arguments, command](std::size_t) { arguments.command = command; });
  return added;
}

void add_numbers_command(CLI::App& app, Arguments& arguments) {
  CLI::App& numbers = add_command(app, arguments, Command::numbers, "numbers",
                                  "print the site's numbers, one row per line: sequence number,\n"
                                  "country and phone number separated by tabs, top row first");
  add_interface_option(numbers, arguments);
  add_address_options(numbers, arguments);
  add_json_flag(numbers, arguments);
}

void add_message_command(CLI::App& app, Arguments& arguments) {
  CLI::App& message = add_command(app, arguments, Command::message, "message",
                                  "print the first message of NUMBER as a log entry");
  add_interface_option(message, arguments);
  add_number_option(message, arguments);
  add_address_options(message, arguments);
  add_json_flag(message, arguments);
}

void add_watch_command(CLI::App& app, Arguments& arguments) {
  CLI::App& watch = add_command(app, arguments, Command::watch, "watch",
                                "fetch the first message of NUMBER every 4 seconds, K times or\n"
                                "until interrupted (Ctrl+C)");
  add_interface_option(watch, arguments);
  add_number_option(watch, arguments);
  add_address_options(watch, arguments);
  watch.add_option("--count", arguments.count, "watch: stop after K fetches")
      ->type_name("K")
      ->transform(whole_number(1, kLargest, "a whole number of 1 or more"));
  add_flag(watch, "--new-only", arguments.new_only,
           "watch: print a message only when it differs from the\n"
           "one printed before");
  add_json_flag(watch, arguments);
}

void add_code_command(CLI::App& app, Arguments& arguments) {
  CLI::App& code = add_command(app, arguments, Command::code, "code",
                               "fetch the first message of NUMBER at once and then every 4\n"
                               "seconds until one holds a verification code; print the code\n"
                               "alone on one line");
  add_interface_option(code, arguments);
  add_number_option(code, arguments);
  add_address_options(code, arguments);
  code.add_option_function<int>(
          "--timeout",
          [&arguments](const int& seconds) { arguments.timeout = std::chrono::seconds(seconds); },
          "code: give up after SECONDS (default 120; 0: the first\n"
          "fetch only)")
      ->type_name("SECONDS")
      ->transform(whole_number(0, kLargest, "a whole number of seconds, 0 or more"));
  add_flag(code, "--since-now", arguments.since_now,
           "code: take no code from the message the first fetch\n"
           "finds; wait for a new message");
  // With no second fetch, no message could ever be new.
  code.callback([&arguments] {
    if (arguments.since_now && arguments.timeout.count() == 0) {
      throw CLI::ValidationError(
          "--since-now needs a --timeout of 1 or more: with 0 the first fetch is the only one");
    }
  });
}

}  // namespace

void define_command_line(CLI::App& app, Arguments& arguments) {
  app.name("sms-fetch");
  app.description("Reads the receive-SMS sites of interfaces 1 to 4 (\"接口1\" to \"接口4\").");
  // The help lists the options shared by several commands first.
  app.formatter(std::make_shared<HelpFormatter>(
      std::vector<std::string>{"--interface", "--number", "--base-url", "--config", "--json"}));
  app.footer(
      "Output is UTF-8. Exit status: 0 success, 1 a site did not answer, 2 usage error\n"
      "(or a settings file that cannot be used), 3 'code' got no verification code.");
  // --help is looked for before parsing (parse_arguments).
  app.set_help_flag();
  // One command; a command's name after it is an argument too many.
  app.require_subcommand(1);

  add_numbers_command(app, arguments);
  add_message_command(app, arguments);
  add_watch_command(app, arguments);
  add_code_command(app, arguments);
}

}  // namespace sms::cli
