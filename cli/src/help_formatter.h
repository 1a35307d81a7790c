#pragma once

// sms-fetch's --help, laid out from the command line's own definition: one
// usage line per command, then the program's description, the commands with
// what each does, every option once with what it does, and the footer.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace sms::cli {

// The help group of options of which exactly one is needed (each excludes
// the others): a usage line shows them as one choice, "(-i N | --site ID)".
inline constexpr const char* kOneNeededGroup = "One of";
// The same for options of which at most one may be given: "[-i N | --site ID]".
inline constexpr const char* kOneAtMostGroup = "One at most of";

// A command as its usage line shows it: its path ("numbers", "sites show")
// and the items after it ("(-i N | --site ID)", "[--base-url URL]", ...).
struct CommandUsage {
  std::string path;
  const CLI::App* app = nullptr;
  std::vector<std::string> items;
};

// Every command under root, in the order defined, each followed by those
// under it. The man page's synopsis and the shell completion are made from
// these too.
std::vector<CommandUsage> command_usages(const CLI::App& root);

// Whether an option is shown to people (in --help, the man page and the
// completion); CLI11's own --help and the like are not.
bool shown_option(const CLI::Option& option);

// As the option table names it: "-i, --interface N".
std::string option_table_name(const CLI::Option& option);

class HelpFormatter final : public CLI::FormatterBase {
 public:
  // option_order names options (as "--interface") in the order the option
  // table lists them; the others follow in the order the commands define them.
  explicit HelpFormatter(std::vector<std::string> option_order);

  // The whole help, whichever command app is.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;

 private:
  std::vector<std::string> option_order_;
};

}  // namespace sms::cli
