#pragma once

// The command line of sms-fetch, parsed without side effects so that it can
// be tested on its own.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sms::cli {

enum class Command {
  help,
  numbers,
  message,
  inbox,
  watch,
  code,
  sites,
  sites_show,
  check,
  history,
  scan
};

// What check --page reads a saved page as.
enum class PageKind { numbers, message };

inline constexpr std::chrono::seconds kDefaultCodeTimeout{120};
inline constexpr std::size_t kDefaultHistoryLimit = 100;

// Every member has a default initializer, so a value can name only the
// members that matter: {.command = Command::numbers, .interface_number = 1}.
struct Arguments {
  Command command = Command::help;
  int interface_number = 0;               // 1..4; 0 when the site is named by --site
  std::string site{};                     // --site ID, and the ID of 'sites show'
  std::string number{};                   // UTF-8, as given
  std::optional<std::string> base_url{};  // checked and in its usual form, no trailing "/"
  std::optional<std::string> config{};    // the settings file named by --config
  bool json = false;                      // numbers, message, inbox, watch: JSON on stdout
  std::optional<int> count{};             // watch: how many runs; none: until interrupted
  bool new_only = false;                  // watch: print only messages not seen before
  std::chrono::seconds timeout = kDefaultCodeTimeout;  // code: 0 is the first fetch only
  bool since_now = false;  // code: only a message that came after the first fetch
  // message, inbox, watch, code: only a message whose service, sender or content
  // holds it (UTF-8; case and width of letters ignored); "" takes every one.
  std::string from{};
  // check: the sites named, in the order given (-i N as "interfaceN"), each
  // once; none: every site.
  std::vector<std::string> sites{};
  std::optional<std::string> page{};       // check --page FILE: a saved page, read offline
  PageKind page_kind = PageKind::numbers;  // check --as
  bool no_history = false;  // --no-history: nothing of this run goes into the history
  // history: seen at most this long ago (--since 2h), only messages with a
  // code, the newest this many (0 all), and --numbers: the numbers used.
  std::optional<std::chrono::seconds> since{};
  bool codes_only = false;
  std::size_t limit = kDefaultHistoryLimit;
  bool numbers_used = false;
  // scan: leave out the numbers with a message whose service, sender or
  // content holds it (UTF-8, matched as --from); "" leaves none out.
  std::string unused_by{};
  // scan: keep only the numbers whose newest message is at most this old.
  std::optional<std::chrono::seconds> active_within{};

  bool operator==(const Arguments&) const = default;
};

struct ParseResult {
  Arguments arguments;
  std::string error;  // not empty: a usage error, said in one line

  bool ok() const { return error.empty(); }
};

// args are the arguments after the program name.
ParseResult parse_arguments(const std::vector<std::string>& args);

// The --help text, laid out from the same definition parse_arguments uses.
std::string usage();

}  // namespace sms::cli
