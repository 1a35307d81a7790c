#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "help_formatter.h"
#include "settings/address_checks.h"
#include "sites/definition_loader.h"
#include "sites/site_definition.h"

namespace sms::cli {
namespace {

// The upper bound for values that have no limit of their own beyond what an int can hold.
constexpr int kLargest = std::numeric_limits<int>::max();

// ---- Values

// A whole number in decimal, handed on in its plain form: CLI11's own
// conversion would read "010" as octal and "0x10" as hexadecimal.
CLI::Validator whole_number(int smallest, int largest, const std::string& expected) {
  // A validator returns an empty string to accept and the error text to refuse. The bounds are
  // captured by copy because CLI11 runs this long after whole_number has returned.
  return {[=](std::string& text) {
            int value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // from_chars stops at the first character that does not fit, so "12x" leaves stop
            // short of end. A number too large for an int sets error, and a leading "+" is not
            // taken.
            if (text.empty() || error != std::errc() || stop != end || value < smallest ||
                value > largest) {
              return "takes " + expected + ", not '" + text + "'";
            }
            // Rewrites the argument itself, "010" to "10", so CLI11's conversion afterwards sees
            // no prefix. The validator therefore has to be added with transform(), which keeps the
            // changed text.
            text = std::to_string(value);
            return std::string();
          },
          ""};
}

// A span of time as "30m", "2h", "1d" (or "90s"), handed on in seconds.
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
            // On failure the text is left as it was; the problem found is reported in its English
            // wording.
            if (!checked.ok()) {
              return "takes an address such as http://127.0.0.1:18081: " + checked.problem->english;
            }
            text = std::move(checked.url);
            return std::string();
          },
          ""};
}

// A site's id, as its definition file is named.
CLI::Validator site_id() {
  // Checks the form alone. Whether a site of that id exists is found out later, as when run_check
  // looks it up in the catalog.
  return {[](const std::string& text) {
            return std::string(is_site_id(text)
                                   ? ""
                                   : "takes a site's id (letters, digits, '-', '_' and '.'), as "
                                     "'sms-fetch sites' lists them, not '" +
                                         text + "'");
          },
          ""};
}

// CLI11 would read "--json=yes" as "--json"; a flag given a value is refused.
CLI::Validator no_value() {
  // CLI11 passes a bare flag on as the text "true", the one text accepted here.
  return {
      [](const std::string& text) { return std::string(text == "true" ? "" : "takes no value"); },
      ""};
}

// ---- Options, each added the same way to every command that takes it

constexpr const char* kInterfaceHelp = "the interface, 1 to 4";
constexpr const char* kSiteHelp = "the site by its id, as 'sms-fetch sites' lists them";

// The site a fetch goes to: the interface in a slot, or any site by its id.
void add_site_options(CLI::App& command, Arguments& arguments) {
  // Exactly one of the two options must be given. excludes() works in both directions and refuses
  // both together; the callback below refuses neither.
  CLI::Option* interface =
      command.add_option("-i,--interface", arguments.interface_number, kInterfaceHelp)
          ->type_name("N")
          ->transform(whole_number(1, 4, "a whole number from 1 to 4"))
          ->group(kOneNeededGroup);
  CLI::Option* site = command.add_option("--site", arguments.site, kSiteHelp)
                          ->type_name("ID")
                          ->check(site_id())
                          ->excludes(interface)
                          ->group(kOneNeededGroup);
  // Neither option can be required() by itself, since the other may take its place, so the counts
  // are looked at once the command's own arguments are read. The captured pointers belong to the
  // command and live as long as it does.
  command.parse_complete_callback([interface, site] {
    if (interface->count() == 0 && site->count() == 0) {
      throw CLI::ValidationError("--interface is required (or --site ID)");
    }
  });
}

void add_number_option(CLI::App& command, Arguments& arguments) {
  command.add_option("-n,--number", arguments.number, "the phone number, as shown by 'numbers'")
      ->type_name("NUMBER")
      ->required()
      ->check(not_empty());
}

// The file is not looked for here. arguments.config stays without a value unless the option is
// given, which keeps "use the default file" apart from any name.
void add_config_option(CLI::App& command, Arguments& arguments) {
  command
      .add_option("--config", arguments.config,
                  "the settings file (default:\n"
                  "$XDG_CONFIG_HOME/sms-receiver/sms-receiver.conf, else\n"
                  "~/.config/sms-receiver/sms-receiver.conf)")
      ->type_name("FILE")
      ->check(not_empty());
}

// Where the site's address comes from.
void add_address_options(CLI::App& command, Arguments& arguments) {
  // Added with transform() and not check(), so that the address in its usual form is what gets
  // stored.
  command
      .add_option("--base-url", arguments.base_url,
                  "the site's scheme and host, e.g. http://127.0.0.1:18081\n"
                  "(default: the settings file's, else the definition's,\n"
                  "else the address the program was built with)")
      ->type_name("URL")
      ->transform(base_url());
  add_config_option(command, arguments);
}

CLI::Option* add_flag(CLI::App& command, const std::string& name, bool& value,
                      const std::string& description) {
  // CLI11 lets a flag be given again; like an option, it is given once.
  return command.add_flag(name, value, description)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(no_value());
}

void add_no_history_flag(CLI::App& command, Arguments& arguments) {
  add_flag(command, "--no-history", arguments.no_history,
           "keep nothing of this run in the history");
}

void add_json_flag(CLI::App& command, Arguments& arguments) {
  add_flag(command, "--json", arguments.json,
           "numbers, message, watch, check, scan, history: print\n"
           "each result as one line of JSON; inbox: the messages as\n"
           "one JSON array; sites: the list as one JSON array");
}

// On a shared public number, the messages of one service among everyone
// else's.
void add_from_option(CLI::App& command, Arguments& arguments) {
  command
      .add_option("--from", arguments.from,
                  "message, inbox, watch, code, history: only a message\n"
                  "whose service, sender or text holds TEXT (case and width\n"
                  "of letters ignored)")
      ->type_name("TEXT")
      ->check(not_empty());
}

// ---- Commands

// Names the command as soon as it is seen.
CLI::App& add_command(CLI::App& app, Arguments& arguments, Command command, const std::string& name,
                      const std::string& description) {
  // The app owns the new command, and the reference returned is good for as long as the app is.
  CLI::App& added = *app.add_subcommand(name, description);
  // Runs before the command's own arguments are read. For "sites show" the outer command sets
  // Command::sites first and the nested one then overwrites it with Command::sites_show.
  added.preparse_callback([&arguments, command](std::size_t) { arguments.command = command; });
  return added;
}

void add_numbers_command(CLI::App& app, Arguments& arguments) {
  CLI::App& numbers = add_command(app, arguments, Command::numbers, "numbers",
                                  "print the site's numbers, one row per line: sequence number,\n"
                                  "country and phone number separated by tabs, top row first");
  add_site_options(numbers, arguments);
  add_address_options(numbers, arguments);
  add_json_flag(numbers, arguments);
  add_no_history_flag(numbers, arguments);
}

void add_message_command(CLI::App& app, Arguments& arguments) {
  CLI::App& message = add_command(app, arguments, Command::message, "message",
                                  "print the first message of NUMBER as a log entry (with\n"
                                  "--from, nothing when it is another's)");
  add_site_options(message, arguments);
  add_number_option(message, arguments);
  add_address_options(message, arguments);
  add_from_option(message, arguments);
  add_json_flag(message, arguments);
  add_no_history_flag(message, arguments);
}

void add_inbox_command(CLI::App& app, Arguments& arguments) {
  CLI::App& inbox = add_command(app, arguments, Command::inbox, "inbox",
                                "print every message on the page of NUMBER, newest first, each\n"
                                "as a log entry");
  add_site_options(inbox, arguments);
  add_number_option(inbox, arguments);
  add_address_options(inbox, arguments);
  add_from_option(inbox, arguments);
  add_json_flag(inbox, arguments);
  add_no_history_flag(inbox, arguments);
}

void add_watch_command(CLI::App& app, Arguments& arguments) {
  CLI::App& watch = add_command(app, arguments, Command::watch, "watch",
                                "fetch the first message of NUMBER every 4 seconds, K times or\n"
                                "until interrupted (Ctrl+C)");
  add_site_options(watch, arguments);
  add_number_option(watch, arguments);
  add_address_options(watch, arguments);
  add_from_option(watch, arguments);
  watch.add_option("--count", arguments.count, "watch: stop after K fetches")
      ->type_name("K")
      ->transform(whole_number(1, kLargest, "a whole number of 1 or more"));
  add_flag(watch, "--new-only", arguments.new_only,
           "watch: print the first message, then only the messages\n"
           "not seen before, oldest first");
  add_json_flag(watch, arguments);
  add_no_history_flag(watch, arguments);
}

void add_code_command(CLI::App& app, Arguments& arguments) {
  CLI::App& code = add_command(app, arguments, Command::code, "code",
                               "fetch the messages of NUMBER at once and then every 4\n"
                               "seconds until one holds a verification code; print the code\n"
                               "alone on one line");
  add_site_options(code, arguments);
  add_number_option(code, arguments);
  add_address_options(code, arguments);
  add_from_option(code, arguments);
  code.add_option_function<int>(
          "--timeout",
          [&arguments](const int& seconds) { arguments.timeout = std::chrono::seconds(seconds); },
          "code: give up after SECONDS (default 120; 0: the first\n"
          "fetch only)")
      ->type_name("SECONDS")
      ->transform(whole_number(0, kLargest, "a whole number of seconds, 0 or more"));
  add_flag(code, "--since-now", arguments.since_now,
           "code: take no code from the messages the first fetch\n"
           "finds; wait for a new message");
  add_no_history_flag(code, arguments);
  // With no second fetch, no message could ever be new.
  code.callback([&arguments] {
    if (arguments.since_now && arguments.timeout.count() == 0) {
      throw CLI::ValidationError(
          "--since-now needs a --timeout of 1 or more: with 0 the first fetch is the only one");
    }
  });
}

void add_sites_command(CLI::App& app, Arguments& arguments) {
  CLI::App& sites = add_command(app, arguments, Command::sites, "sites",
                                "list every site, one per line: id, name, slot (the interface\n"
                                "it is, or -), where it is defined (built in, or the user's\n"
                                "file), its base URL and where that comes from");
  add_config_option(sites, arguments);
  add_json_flag(sites, arguments);
  // "sites" may stand alone or be followed by one nested command; define_command_line asks for
  // exactly one command at the top.
  sites.require_subcommand(0, 1);

  CLI::App& show = add_command(sites, arguments, Command::sites_show, "show",
                               "print the definition of site ID in force, as TOML that can\n"
                               "be saved in the sites folder and edited");
  // A name without dashes makes this positional: "sites show ID". It fills the same member as
  // --site does elsewhere.
  show.add_option("ID", arguments.site, "sites show: the site's id")->required()->check(site_id());
  // Added to both commands with the same target, so --config can be given before or after "show".
  add_config_option(show, arguments);
}

void add_check_command(CLI::App& app, Arguments& arguments) {
  CLI::App& check = add_command(app, arguments, Command::check, "check",
                                "fetch the number list of each site named (every site when none\n"
                                "is) and the first number's message page, all sites at once,\n"
                                "and say in one line per site whether it works and why not;\n"
                                "with --page, read a saved page instead, as --as says");
  // Here -i and --site may name several sites, mixed.
  auto interfaces = std::make_shared<std::vector<int>>();
  auto ids = std::make_shared<std::vector<std::string>>();
  CLI::Option* interface = check.add_option("-i,--interface", *interfaces, kInterfaceHelp)
                               ->type_name("N")
                               ->expected(1)
                               ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                               ->transform(whole_number(1, 4, "a whole number from 1 to 4"));
  CLI::Option* site = check.add_option("--site", *ids, kSiteHelp)
                          ->type_name("ID")
                          ->expected(1)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                          ->check(site_id());
  add_config_option(check, arguments);
  add_json_flag(check, arguments);
  add_no_history_flag(check, arguments);
  CLI::Option* page = check
                          .add_option("--page", arguments.page,
                                      "check: a page saved from the site, as a browser saves it")
                          ->type_name("FILE")
                          ->check(CLI::ExistingFile.description(""));
  CLI::Option* kind = check
                          .add_option("--as", arguments.page_kind,
                                      "check --page: read the page as the site's number\n"
                                      "list (numbers) or as a number's message page (message)")
                          ->type_name("KIND")
                          ->transform(CLI::CheckedTransformer(page_kinds()).description(""));
  page->needs(kind);
  kind->needs(page);
  page->excludes("--json");

  // The sites in the order given, each once.
  check.final_callback([&check, &arguments, interface, site, interfaces, ids, page] {
    std::size_t next_interface = 0;
    std::size_t next_id = 0;
    for (const CLI::Option* option : check.parse_order()) {
      std::string id;
      if (option == interface) {
        id = slot_id((*interfaces)[next_interface++]);
      } else if (option == site) {
        id = (*ids)[next_id++];
      } else {
        continue;
      }
      if (std::find(arguments.sites.begin(), arguments.sites.end(), id) == arguments.sites.end()) {
        arguments.sites.push_back(std::move(id));
      }
    }
    if (page->count() > 0 && arguments.sites.size() != 1) {
      throw CLI::ValidationError("--page reads the page of one site: name it with --site ID");
    }
  });
}

// "90s", "15m", "2h", "3d", "1w": a span of time back from now; nothing for
// any other text. Past a century it is a slip: no page nor history is that old.
std::optional<std::chrono::seconds> time_span(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop + 1 != end || value < 1) {
    return std::nullopt;
  }
  const std::map<char, long long> units{
      {'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}, {'w', 7 * 86400}};
  const auto unit = units.find(*stop);
  if (unit == units.end() || value > 36500LL * 86400 / unit->second) {
    return std::nullopt;
  }
  return std::chrono::seconds(value * unit->second);
}

CLI::Validator time_span_text() {
  return {[](const std::string& text) {
            return time_span(text) ? std::string()
                                   : "takes a whole number and a unit, s, m, h, d or w (2h, 3d), "
                                     "not '" +
                                         text + "'";
          },
          ""};
}

void add_history_command(CLI::App& app, Arguments& arguments) {
  CLI::App& history = add_command(app, arguments, Command::history, "history",
                                  "print the messages kept in the history, newest first, each as\n"
                                  "a log entry (with --json, one object a line, with its site and\n"
                                  "when it was first seen); with --numbers, one line per number\n"
                                  "instead: the number, its site's id and name, how many messages\n"
                                  "and when the last one was seen");
  CLI::Option* interface =
      history.add_option("-i,--interface", arguments.interface_number, kInterfaceHelp)
          ->type_name("N")
          ->transform(whole_number(1, 4, "a whole number from 1 to 4"))
          ->group(kOneAtMostGroup);
  history.add_option("--site", arguments.site, kSiteHelp)
      ->type_name("ID")
      ->check(site_id())
      ->excludes(interface)
      ->group(kOneAtMostGroup);
  history.add_option("-n,--number", arguments.number, "the phone number, as shown by 'numbers'")
      ->type_name("NUMBER")
      ->check(not_empty());
  add_config_option(history, arguments);
  add_from_option(history, arguments);
  history
      .add_option_function<std::string>(
          "--since", [&arguments](const std::string& text) { arguments.since = time_span(text); },
          "history: only the messages seen in the last DURATION\n"
          "(90s, 15m, 2h, 3d, 1w)")
      ->type_name("DURATION")
      ->check(time_span_text());
  add_flag(history, "--codes", arguments.codes_only, "history: only the messages that hold a code");
  CLI::Option* limit =
      history
          .add_option_function<int>(
              "--limit",
              [&arguments](const int& count) { arguments.limit = static_cast<std::size_t>(count); },
              "history: the newest N (default 100; 0: all)")
          ->type_name("N")
          ->transform(whole_number(0, kLargest, "a whole number, 0 or more"));
  add_flag(history, "--numbers", arguments.numbers_used,
           "history: the numbers that received the messages asked\n"
           "for, the latest first")
      ->excludes(limit)
      ->excludes("--codes");
  add_json_flag(history, arguments);
  history.final_callback([&arguments] {
    if (arguments.interface_number > 0) {
      arguments.site = slot_id(arguments.interface_number);
    }
  });
}

void add_scan_command(CLI::App& app, Arguments& arguments) {
  CLI::App& scan = add_command(app, arguments, Command::scan, "scan",
                               "fetch the site's numbers, then every number's message page,\n"
                               "and print one line per number, the most recently used first:\n"
                               "number, country, messages, the newest message's time and its\n"
                               "age, the services that wrote to it, separated by tabs");
  add_site_options(scan, arguments);
  add_address_options(scan, arguments);
  scan.add_option("--unused-by", arguments.unused_by,
                  "scan: leave out every number with a message whose\n"
                  "service, sender or text holds TEXT (as --from matches)")
      ->type_name("TEXT")
      ->check(not_empty());
  scan.add_option_function<std::string>(
          "--active-within",
          [&arguments](const std::string& text) { arguments.active_within = time_span(text); },
          "scan: keep only the numbers whose newest message is at\n"
          "most DURATION old: 30m, 2h, 1d")
      ->type_name("DURATION")
      ->check(time_span_text());
  add_json_flag(scan, arguments);
  add_no_history_flag(scan, arguments);
}

}  // namespace

const std::map<std::string, PageKind>& page_kinds() {
  static const std::map<std::string, PageKind> kinds{{"numbers", PageKind::numbers},
                                                     {"message", PageKind::message}};
  return kinds;
}

void define_command_line(CLI::App& app, Arguments& arguments) {
  app.name("sms-fetch");
  app.description(
      "Reads the receive-SMS sites: interfaces 1 to 4 (\"接口1\" to \"接口4\") and the\n"
      "sites defined in $XDG_CONFIG_HOME/sms-receiver/sites (else\n"
      "~/.config/sms-receiver/sites), one TOML file per site.");
  // The help lists the options shared by several commands first.
  app.formatter(std::make_shared<HelpFormatter>(std::vector<std::string>{
      "--interface", "--site", "--number", "--base-url", "--config", "--from", "--json"}));
  app.footer(
      "Output is UTF-8. Exit status: 0 success, 1 a site (or the proxy on the way)\n"
      "did not answer (check: a site does not work; scan: its list did not answer;\n"
      "history: the history could not be read), 2 usage error (or a settings file\n"
      "that cannot be used, or an unknown site), 3 'code' got no verification code.");
  // --help is looked for before parsing (parse_arguments).
  app.set_help_flag();
  // One command; a command's name after it is an argument too many.
  app.require_subcommand(1);

  add_numbers_command(app, arguments);
  add_message_command(app, arguments);
  add_inbox_command(app, arguments);
  add_watch_command(app, arguments);
  add_code_command(app, arguments);
  add_sites_command(app, arguments);
  add_check_command(app, arguments);
  add_scan_command(app, arguments);
  add_history_command(app, arguments);
}

}  // namespace sms::cli
