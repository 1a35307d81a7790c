#include "help_formatter.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace sms::cli {
namespace {

constexpr std::size_t kWidth = 80;          // usage lines wrap before this column
constexpr std::size_t kCommandColumn = 14;  // where a command's description starts
constexpr std::size_t kOptionColumn = 22;   // where an option's description starts

// Every command in the order it was defined, each followed by those under it.
void collect_commands(const CLI::App& app, const std::string& prefix,
                      std::vector<CommandUsage>& commands) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name().empty()) {
      continue;  // an option group, not a command
    }
    const std::string path =
        prefix.empty() ? command->get_name() : prefix + " " + command->get_name();
    commands.push_back({path, command, {}});
    collect_commands(*command, path, commands);
  }
}

bool takes_value(const CLI::Option& option) {
  return option.get_items_expected_max() > 0;
}

// "-i N", "--json", "ID".
std::string bare_item(const CLI::Option& option) {
  if (!option.nonpositional()) {
    return option.get_name(true);
  }
  std::string item = option.get_snames().empty() ? "--" + option.get_lnames().front()
                                                 : "-" + option.get_snames().front();
  if (takes_value(option)) {
    item += " " + option.get_type_name();
  }
  return item;
}

// As a usage line shows it: "-i N", "[--base-url URL]", "[--json]", and
// "[--site ID]..." for an option that may be given again.
std::string usage_item(const CLI::Option& option) {
  const std::string item = bare_item(option);
  const std::string again =
      option.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll ? "..." : "";
  return (option.get_required() ? item : "[" + item + "]") + again;
}

bool in_choice(const CLI::Option& option) {
  return option.get_group() == kOneNeededGroup || option.get_group() == kOneAtMostGroup;
}

// "(-i N | --site ID)"; the others of the choice are not shown again.
std::string choice_item(const CLI::Option& option, std::vector<const CLI::Option*>& chosen) {
  std::string item = bare_item(option);
  for (const CLI::Option* other : option.get_excludes()) {
    if (in_choice(*other)) {
      item += " | " + bare_item(*other);
      chosen.push_back(other);
    }
  }
  return option.get_group() == kOneNeededGroup ? "(" + item + ")" : "[" + item + "]";
}

}  // namespace

std::string option_table_name(const CLI::Option& option) {
  if (!option.nonpositional()) {
    return option.get_name(true);
  }
  std::string names;
  for (const std::string& name : option.get_snames()) {
    names += (names.empty() ? "-" : ", -") + name;
  }
  for (const std::string& name : option.get_lnames()) {
    names += (names.empty() ? "--" : ", --") + name;
  }
  if (takes_value(option)) {
    names += " " + option.get_type_name();
  }
  return names;
}

bool shown_option(const CLI::Option& option) {
  return !option.get_group().empty();
}

std::vector<CommandUsage> command_usages(const CLI::App& root) {
  std::vector<CommandUsage> commands;
  collect_commands(root, "", commands);
  for (CommandUsage& command : commands) {
    std::vector<const CLI::Option*> chosen;  // shown already, in a choice
    for (const CLI::Option* option : command.app->get_options()) {
      if (!shown_option(*option) ||
          std::find(chosen.begin(), chosen.end(), option) != chosen.end()) {
        continue;
      }
      command.items.push_back(in_choice(*option) ? choice_item(*option, chosen)
                                                 : usage_item(*option));
    }
  }
  return commands;
}

namespace {

// "  name" and then the description from column on (on the next line when
// the name reaches the column), its later lines indented to the same column.
void add_row(std::string& out, const std::string& name, const std::string& description,
             std::size_t column) {
  std::string row = "  " + name;
  if (row.size() >= column) {
    out += row + '\n';
    row.clear();
  }
  row.resize(column, ' ');
  std::string_view rest = description;
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    out += row;
    out += rest.substr(0, end);
    out += '\n';
    row.assign(column, ' ');
    rest.remove_prefix(end + 1);
  }
  out += row;
  out += rest;
  out += '\n';
}

void add_usage_line(std::string& out, const std::string& head, const CommandUsage& command) {
  std::string line = head;
  for (const std::string& item : command.items) {
    if (line.size() + 1 + item.size() > kWidth && line.size() > head.size()) {
      out += line + '\n';
      line.assign(head.size(), ' ');
    }
    line += " " + item;
  }
  out += line + '\n';
}

}  // namespace

HelpFormatter::HelpFormatter(std::vector<std::string> option_order)
    : option_order_(std::move(option_order)) {}

std::string HelpFormatter::make_help(const CLI::App* app, std::string /*name*/,
                                     CLI::AppFormatMode /*mode*/) const {
  const CLI::App* root = app;
  while (root->get_parent() != nullptr) {
    root = root->get_parent();
  }
  const std::vector<CommandUsage> commands = command_usages(*root);

  std::string out;
  const std::string program = root->get_name();
  for (const CommandUsage& command : commands) {
    add_usage_line(out, (out.empty() ? "usage: " : "       ") + program + " " + command.path,
                   command);
  }
  out += "       " + program + " --help\n\n";
  out += root->get_description() + "\n\n";

  for (const CommandUsage& command : commands) {
    add_row(out, command.path, command.app->get_description(), kCommandColumn);
  }
  out += '\n';

  // Each option once, as the first command taking it describes it.
  std::vector<const CLI::Option*> options;
  for (const CommandUsage& command : commands) {
    for (const CLI::Option* option : command.app->get_options()) {
      const bool known = std::any_of(
          options.begin(), options.end(),
          [option](const CLI::Option* seen) { return seen->get_name() == option->get_name(); });
      if (shown_option(*option) && !known) {
        options.push_back(option);
      }
    }
  }
  const auto rank = [this](const CLI::Option* option) {
    return std::find(option_order_.begin(), option_order_.end(), option->get_name()) -
           option_order_.begin();
  };
  std::stable_sort(
      options.begin(), options.end(),
      [&rank](const CLI::Option* a, const CLI::Option* b) { return rank(a) < rank(b); });
  for (const CLI::Option* option : options) {
    add_row(out, option_table_name(*option), option->get_description(), kOptionColumn);
  }

  out += "\n" + root->get_footer() + "\n";
  return out;
}

}  // namespace sms::cli
