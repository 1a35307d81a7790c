#include "arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"

// CLI11 checks the command line as command_line.cpp defines it. What is here
// is what CLI11 cannot say: the rules it does not have, and plainer words for
// the faults it reports in terms of counts or garbles.

namespace sms::cli {
namespace {

// --help anywhere asks for help, even where an option would take it as its
// value, so that a call for help never runs a fetch.
bool asks_for_help(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

// "--number=" gives --number an empty value; CLI11 would take the next
// argument as the value instead.
std::vector<std::string> with_empty_values_apart(const std::vector<std::string>& args) {
  std::vector<std::string> apart;
  for (const std::string& argument : args) {
    if (argument.size() > 3 && argument.rfind("--", 0) == 0 &&
        argument.find('=') == argument.size() - 1) {
      apart.push_back(argument.substr(0, argument.size() - 1));
      apart.emplace_back();
    } else {
      apart.push_back(argument);
    }
  }
  return apart;
}

// Every command under app, nested ones and option groups too, depth first.
void for_each_command(const CLI::App& app, const std::function<void(const CLI::App&)>& visit) {
  for (const CLI::App* command : app.get_subcommands({})) {
    visit(*command);
    for_each_command(*command, visit);
  }
}

// The option an argument names: "--count=3" is "--count", "-n170" is "-n".
std::string option_name(const std::string& argument) {
  if (argument.rfind("--", 0) == 0) {
    return argument.substr(0, argument.find('='));
  }
  return argument.substr(0, 2);
}

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string quoted_list(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      list += i + 1 == names.size() ? " and " : ", ";
    }
    list += "'" + names[i] + "'";
  }
  return list;
}

// What nothing took: first what the innermost command chosen left over, then
// what the commands around it did (after "--", the program itself). CLI11
// says these in one message, in reverse order.
std::vector<std::string> leftovers(const CLI::App& app) {
  std::vector<const CLI::App*> chosen{&app};
  while (!chosen.back()->get_subcommands().empty()) {
    chosen.push_back(chosen.back()->get_subcommands().front());
  }
  std::vector<std::string> left;
  for (auto command = chosen.rbegin(); command != chosen.rend(); ++command) {
    for (std::string& argument : (*command)->remaining()) {
      left.push_back(std::move(argument));
    }
  }
  return left;
}

// An argument nothing took, said as what it is: an option of other commands,
// told where it belongs; an unknown option; one argument too many.
std::string leftover_error(const CLI::App& app, const std::string& argument) {
  if (argument.size() < 2 || argument.front() != '-') {
    return "unexpected argument '" + argument + "'";
  }
  const std::string name = option_name(argument);
  std::vector<std::string> takers;
  for_each_command(app, [&name, &takers](const CLI::App& command) {
    if (!command.get_name().empty() && command.get_option_no_throw(name) != nullptr) {
      takers.push_back(command.get_name());
    }
  });
  if (takers.empty()) {
    return "unknown option '" + (argument.rfind("--", 0) == 0 ? name : argument) + "'";
  }
  return name + " belongs to " + quoted_list(takers);
}

// CLI11 reports an option given twice and an option left without its value
// alike, in counts ("At Most 1 required but received 2"). Only the last
// argument can lack its value, since an option takes the next argument
// whatever it looks like ("-n -170").
std::string mismatch_error(const CLI::App& app, const std::vector<std::string>& args) {
  std::string twice;
  for_each_command(app, [&twice](const CLI::App& command) {
    for (const CLI::Option* option : command.get_options()) {
      if (twice.empty() && option->count() > 1) {
        for (const std::string& name : option->get_snames()) {
          twice += (twice.empty() ? "-" : "/-") + name;
        }
        for (const std::string& name : option->get_lnames()) {
          twice += (twice.empty() ? "--" : "/--") + name;
        }
      }
    }
  });
  if (!twice.empty()) {
    return "option '" + twice + "' is given twice";
  }
  return "option '" + option_name(args.back()) + "' needs a value";
}

}  // namespace

ParseResult parse_arguments(const std::vector<std::string>& args) {
  ParseResult result;
  if (std::any_of(args.begin(), args.end(), asks_for_help)) {
    return result;  // Command::help
  }
  CLI::App app;
  define_command_line(app, result.arguments);

  // The command comes first; CLI11 would look for it anywhere.
  if (args.empty()) {
    result.error = "no command given";
    return result;
  }
  if (app.get_subcommands([&args](CLI::App* command) { return command->check_name(args.front()); })
          .empty()) {
    result.error = "unknown command '" + args.front() + "'";
    return result;
  }

  const std::vector<std::string> apart = with_empty_values_apart(args);
  std::vector<const char*> argv{"sms-fetch"};
  for (const std::string& argument : apart) {
    argv.push_back(argument.c_str());
  }
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ArgumentMismatch&) {
    result.error = mismatch_error(app, args);
  } catch (const CLI::ExtrasError& error) {
    const std::vector<std::string> left = leftovers(app);
    result.error = left.empty() ? error.what() : leftover_error(app, left.front());
  } catch (const CLI::ParseError& error) {
    result.error = error.what();
  }
  if (!result.ok()) {
    result.arguments = {};
  }
  return result;
}

std::string usage() {
  Arguments unused;
  CLI::App app;
  define_command_line(app, unused);
  return app.help();
}

}  // namespace sms::cli
