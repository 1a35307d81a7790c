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
