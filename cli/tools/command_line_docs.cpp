// Writes what is made of sms-fetch's command definitions when it is built,
// so that neither can drift from them: the sections of its man page that
// help2man takes in (the synopsis, one command a line; a section per command
// with its options; the exit status), and its bash completion (the commands,
// each one's options, and the values an option takes: the interfaces, the
// sites' ids as `sms-fetch sites` lists them, the kinds of page, files).
//
//   command_line_docs MAN_SECTIONS.h2m COMPLETION.bash

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "help_formatter.h"
#include "sites/site_urls.h"

namespace {

using sms::cli::CommandUsage;

// ---- the man page

// A text as roff reads it: backslashes and hyphens escaped, and a line that
// would start with a control character kept as text.
std::string roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) {
    out.insert(0, "\\&");
  }
  return out;
}

// A description written for --help, its lines joined into one paragraph.
std::string paragraph(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return roff(text);
}

// A usage item with its options bold and their values italic, and kept on
// one line: "[\fB\-\-base\-url\fR\ \fIURL\fR]".
std::string usage_roff(const std::string& item, const char* space = "\\ ") {
  std::string out;
  std::istringstream words(item);
  std::string word;
  bool first = true;
  while (words >> word) {
    out += first ? "" : space;
    first = false;
    std::size_t start = 0;
    while (start < word.size() && (word[start] == '(' || word[start] == '[')) {
      out += word[start++];
    }
    std::size_t end = word.size();
    while (end > start && (word[end - 1] == ')' || word[end - 1] == ']' || word[end - 1] == '.' ||
                           word[end - 1] == ',')) {
      --end;
    }
    const std::string core = word.substr(start, end - start);
    if (core == "|") {
      out += "|";
    } else if (!core.empty() && core.front() == '-') {
      out += "\\fB" + roff(core) + "\\fR";
    } else if (!core.empty()) {
      out += "\\fI" + roff(core) + "\\fR";
    }
    out += word.substr(end);
  }
  return out;
}

// A command's synopsis: its name, then its options and arguments in a
// hanging indent (groff's .SY).
std::string usage_line(const CommandUsage& command) {
  std::string line = ".SY \"sms\\-fetch " + roff(command.path) + "\"\n";
  std::string items;
  for (const std::string& item : command.items) {
    items += (items.empty() ? "" : " ") + usage_roff(item);
  }
  return (items.empty() ? line : line + items + "\n") + ".YS\n";
}

std::string man_sections(const CLI::App& app, const std::vector<CommandUsage>& commands) {
  std::string out = "[SYNOPSIS]\n";
  for (const CommandUsage& command : commands) {
    out += usage_line(command);
  }
  out += ".SY sms\\-fetch\n\\fB\\-\\-help\\fR\n.YS\n";

  out += "\n[=DESCRIPTION]\n" + paragraph(app.get_description()) + "\n.PP\n" +
         "Each command has a section of its own below, with every option it takes.\n";

  for (const CommandUsage& command : commands) {
    out += "\n[sms-fetch " + command.path + "]\n" + usage_line(command) + ".PP\n" +
           paragraph(command.app->get_description()) + "\n";
    for (const CLI::Option* option : command.app->get_options()) {
      if (sms::cli::shown_option(*option)) {
        out += ".TP\n" + usage_roff(sms::cli::option_table_name(*option), " ") + "\n" +
               paragraph(option->get_description()) + "\n";
      }
    }
  }
  out += "\n[EXIT STATUS]\n" + paragraph(app.get_footer()) + "\n";
  return out;
}

// ---- the bash completion

// What an option's value is completed from, by the name its value goes by
// (an argument's, by its own name).
std::string value_words(const CLI::Option& option) {
  const std::string type = option.nonpositional() ? option.get_type_name() : option.get_name();
  if (type == "N") {
    std::string words;
    for (int slot = 1; slot <= sms::kInterfaceCount; ++slot) {
      words += (slot > 1 ? " " : "") + std::to_string(slot);
    }
    return "words '" + words + "'";
  }
  if (type == "KIND") {
    std::string words;
    for (const auto& [name, kind] : sms::cli::page_kinds()) {
      words += (words.empty() ? "" : " ") + name;
    }
    return "words '" + words + "'";
  }
  if (type == "DURATION") {
    return "words '30m 1h 2h 1d'";
  }
  if (type == "ID") {
    return "sites";
  }
  if (type == "FILE") {
    return "files";
  }
  return "none";
}

bool takes_value(const CLI::Option& option) {
  return option.get_items_expected_max() > 0;
}

std::string shell_case(const CommandUsage& command, const std::vector<const CLI::App*>& under) {
  std::string options;
  std::string values;
  std::string positional = "none";
  for (const CLI::Option* option : command.app->get_options()) {
    if (!sms::cli::shown_option(*option)) {
      continue;
    }
    if (!option->nonpositional()) {
      positional = value_words(*option);
      continue;
    }
    std::vector<std::string> names;
    for (const std::string& name : option->get_snames()) {
      names.push_back("-" + name);
    }
    for (const std::string& name : option->get_lnames()) {
      names.push_back("--" + name);
    }
    for (const std::string& name : names) {
      options += (options.empty() ? "" : " ") + name;
    }
    if (takes_value(*option)) {
      std::string joined;
      for (const std::string& name : names) {
        joined += (joined.empty() ? "" : "|") + name;
      }
      values +=
          "        " + joined + ") _sms_fetch_values " + value_words(*option) + "; return ;;\n";
    }
  }
  std::string words = options;
  for (const CLI::App* sub : under) {
    words = sub->get_name() + (words.empty() ? "" : " ") + words;
  }
  return "    '" + command.path + "')\n      case $option in\n" + values +
         "      esac\n      _sms_fetch_words '" + words + "' " + positional + "\n      ;;\n";
}

// The options of a command that take a value, as a shell pattern
// ("--config|-i").
std::string value_options(const CLI::App& command) {
  std::string pattern;
  for (const CLI::Option* option : command.get_options()) {
    if (!sms::cli::shown_option(*option) || !option->nonpositional() || !takes_value(*option)) {
      continue;
    }
    for (const std::string& name : option->get_snames()) {
      pattern += (pattern.empty() ? "-" : "|-") + name;
    }
    for (const std::string& name : option->get_lnames()) {
      pattern += (pattern.empty() ? "--" : "|--") + name;
    }
  }
  return pattern.empty() ? "''" : pattern;
}

std::string completion(const std::vector<CommandUsage>& commands) {
  std::string command_names;
  std::string nested;  // finds a command under another ("sites show")
  for (const CommandUsage& command : commands) {
    const std::size_t space = command.path.find(' ');
    if (space == std::string::npos) {
      command_names += (command_names.empty() ? "" : " ") + command.path;
      continue;
    }
    const std::string parent = command.path.substr(0, space);
    const std::string name = command.path.substr(space + 1);
    nested += "  if [[ $command == '" + parent +
              "' ]]; then\n"
              "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
              "      case ${COMP_WORDS[i - 1]} in\n"
              "        " +
              value_options(*command.app->get_parent()) +
              "|=) ;;\n"
              "        *) [[ ${COMP_WORDS[i]} == '" +
              name + "' ]] && command='" + command.path +
              "' ;;\n"
              "      esac\n"
              "    done\n"
              "  fi\n";
  }
  std::string cases;
  for (const CommandUsage& command : commands) {
    std::vector<const CLI::App*> under;
    for (const CLI::App* sub : command.app->get_subcommands({})) {
      if (!sub->get_name().empty()) {
        under.push_back(sub);
      }
    }
    cases += shell_case(command, under);
  }
  return R"sh(# bash completion for sms-fetch                              -*- shell-script -*-
# Made from sms-fetch's command definitions when it was built; do not edit.

# The ids of the sites, as `sms-fetch sites` lists them, with the settings
# file the command line names so far.
_sms_fetch_site_ids() {
  local config=() i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --config) ((i + 1 < COMP_CWORD)) && config=(--config "${COMP_WORDS[i + 1]}") ;;
      --config=*) config=(--config "${COMP_WORDS[i]#--config=}") ;;
    esac
  done
  "${COMP_WORDS[0]}" sites "${config[@]}" 2>/dev/null | cut -f1
}

# An option's value: from words, the sites' ids, files, or nothing.
_sms_fetch_values() {
  local cur=$_sms_fetch_cur
  case $1 in
    words) mapfile -t COMPREPLY < <(compgen -W "$2" -- "$cur") ;;
    sites) mapfile -t COMPREPLY < <(compgen -W "$(_sms_fetch_site_ids)" -- "$cur") ;;
    files) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    *) COMPREPLY=() ;;
  esac
}

# A command's options (and the commands under it), or its argument.
_sms_fetch_words() {
  local cur=$_sms_fetch_cur
  if [[ $cur == -* || $2 == none ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
  else
    _sms_fetch_values "$2" "$3"
  fi
}

_sms_fetch() {
  local cur=${COMP_WORDS[COMP_CWORD]} option=${COMP_WORDS[COMP_CWORD - 1]}
  local command='' i
  # "--config=FILE" comes as three words where "=" breaks words.
  if [[ $cur == = ]]; then
    cur=''
  elif [[ $option == = ]] && ((COMP_CWORD >= 2)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  _sms_fetch_cur=$cur
  # The command comes first.
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W ')sh" +
         command_names + R"sh( --help' -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
)sh" + nested +
         R"sh(  case $command in
)sh" + cases +
         R"sh(  esac
}
complete -F _sms_fetch sms-fetch
)sh";
}

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << path << ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: command_line_docs MAN_SECTIONS.h2m COMPLETION.bash\n";
    return 2;
  }
  sms::cli::Arguments unused;
  CLI::App app;
  sms::cli::define_command_line(app, unused);
  const std::vector<CommandUsage> commands = sms::cli::command_usages(app);
  return write(argv[1], man_sections(app, commands)) && write(argv[2], completion(commands)) ? 0
                                                                                             : 1;
}
