// sms-fetch's command line, parsed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"

namespace sms::cli {

// Failure messages show the arguments field by field.
void PrintTo(const Arguments& a, std::ostream* out) {
  *out << "{command " << static_cast<int>(a.command) << ", -i " << a.interface_number << ", -n '"
       << a.number << "', --base-url '" << a.base_url.value_or("(none)") << "', --config '"
       << a.config.value_or("(none)") << "', --json " << a.json << ", --count "
       << (a.count ? std::to_string(*a.count) : "(none)") << ", --new-only " << a.new_only
       << ", --timeout " << a.timeout.count() << ", --since-now " << a.since_now << ", --from '"
       << a.from << "', --site '" << a.site << "', sites " << ::testing::PrintToString(a.sites)
       << ", --page '" << a.page.value_or("(none)") << "', --as " << static_cast<int>(a.page_kind)
       << "}";
}

namespace {

using std::chrono::seconds;

struct Accepted {
  std::vector<std::string> args;
  Arguments expected;
};

TEST(CliArguments, Accepted) {
  const std::vector<Accepted> cases{
      {{"numbers", "-i", "1"}, {.command = Command::numbers, .interface_number = 1}},
      {{"numbers", "--interface=4", "--base-url", "http://127.0.0.1:9/"},
       {.command = Command::numbers, .interface_number = 4, .base_url = "http://127.0.0.1:9"}},
      {{"message", "-n", "17000000001", "-i", "2"},
       {.command = Command::message, .interface_number = 2, .number = "17000000001"}},
      {{"message", "-i", "3", "--number", "号码 1", "--base-url=https://sms.example.com"},
       {.command = Command::message,
        .interface_number = 3,
        .number = "号码 1",
        .base_url = "https://sms.example.com"}},
      {{"watch", "-i", "1", "-n", "170", "--count", "3"},
       {.command = Command::watch, .interface_number = 1, .number = "170", .count = 3}},
      // An option takes the next argument as its value, whatever it looks like.
      {{"watch", "-i", "4", "-n", "-170"},
       {.command = Command::watch, .interface_number = 4, .number = "-170"}},
      {{"message", "-i", "1", "-n", "--json"},
       {.command = Command::message, .interface_number = 1, .number = "--json"}},
      // The base URL in the form the settings file gives it: scheme in lower
      // case, path prefix kept, trailing "/" dropped.
      {{"numbers", "-i", "2", "--base-url", "HTTPS://Example.org:0443/mirror//"},
       {.command = Command::numbers,
        .interface_number = 2,
        .base_url = "https://Example.org:443/mirror"}},
      {{"numbers", "-i4", "--json", "--config", "my.conf"},
       {.command = Command::numbers, .interface_number = 4, .config = "my.conf", .json = true}},
      {{"message", "--json", "-i", "1", "-n", "170", "--config=/etc/x.conf"},
       {.command = Command::message,
        .interface_number = 1,
        .number = "170",
        .config = "/etc/x.conf",
        .json = true}},
      {{"watch", "-i", "2", "-n", "170", "--new-only", "--json", "--count=2"},
       {.command = Command::watch,
        .interface_number = 2,
        .number = "170",
        .json = true,
        .count = 2,
        .new_only = true}},
      {{"code", "-i", "1", "-n", "170"},
       {.command = Command::code, .interface_number = 1, .number = "170", .timeout = seconds(120)}},
      {{"code", "-i", "3", "-n", "170", "--timeout", "0"},
       {.command = Command::code, .interface_number = 3, .number = "170", .timeout = seconds(0)}},
      {{"message", "-i", "1", "-n", "170", "--from", "Telegram"},
       {.command = Command::message, .interface_number = 1, .number = "170", .from = "Telegram"}},
      {{"watch", "-i", "1", "-n", "170", "--from=云途出行", "--new-only"},
       {.command = Command::watch,
        .interface_number = 1,
        .number = "170",
        .new_only = true,
        .from = "云途出行"}},
      {{"code", "--from", "Telegram", "--since-now", "-i", "2", "-n", "170"},
       {.command = Command::code,
        .interface_number = 2,
        .number = "170",
        .since_now = true,
        .from = "Telegram"}},
      {{"code", "--since-now", "-i", "2", "-n", "170", "--timeout=600"},
       {.command = Command::code,
        .interface_number = 2,
        .number = "170",
        .timeout = seconds(600),
        .since_now = true}},
      // Whole numbers are read in decimal, leading zeros and all.
      {{"watch", "-i", "1", "-n", "170", "--count", "010"},
       {.command = Command::watch, .interface_number = 1, .number = "170", .count = 10}},
      {{"code", "-i", "01", "-n", "170", "--timeout=010"},
       {.command = Command::code, .interface_number = 1, .number = "170", .timeout = seconds(10)}},
      // A site by its id, in place of an interface.
      {{"numbers", "--site", "my-site"}, {.command = Command::numbers, .site = "my-site"}},
      {{"message", "--site=interface2", "-n", "170"},
       {.command = Command::message, .site = "interface2", .number = "170"}},
      {{"watch", "--site", "a.b", "-n", "170", "--count", "1"},
       {.command = Command::watch, .site = "a.b", .number = "170", .count = 1}},
      {{"code", "--site", "x", "-n", "170", "--base-url", "http://127.0.0.1:9"},
       {.command = Command::code,
        .site = "x",
        .number = "170",
        .base_url = "http://127.0.0.1:9",
        .timeout = seconds(120)}},
      {{"sites"}, {.command = Command::sites}},
      {{"sites", "--json", "--config", "my.conf"},
       {.command = Command::sites, .config = "my.conf", .json = true}},
      {{"sites", "show", "interface3"}, {.command = Command::sites_show, .site = "interface3"}},
      {{"sites", "show", "mine", "--config", "my.conf"},
       {.command = Command::sites_show, .site = "mine", .config = "my.conf"}},
      // check names sites in the order given, each once; none is every site.
      {{"check"}, {.command = Command::check}},
      {{"message", "-i", "1", "-n", "170", "--no-history"},
       {.command = Command::message, .interface_number = 1, .number = "170", .no_history = true}},
      {{"history"}, {.command = Command::history}},
      {{"history", "-i", "2", "-n", "170", "--from", "Telegram", "--since", "3d", "--codes",
        "--limit", "0", "--json"},
       {.command = Command::history,
        .interface_number = 2,
        .site = "interface2",
        .number = "170",
        .json = true,
        .from = "Telegram",
        .since = seconds(3 * 86400),
        .codes_only = true,
        .limit = 0}},
      {{"history", "--site", "mine", "--since=90s", "--limit=5"},
       {.command = Command::history, .site = "mine", .since = seconds(90), .limit = 5}},
      {{"history", "--numbers", "--from", "云途", "--since", "2w"},
       {.command = Command::history,
        .from = "云途",
        .since = seconds(14 * 86400),
        .numbers_used = true}},
      {{"check", "--json"}, {.command = Command::check, .json = true}},
      {{"check", "-i", "3", "--site", "mine", "-i1", "--site", "interface3"},
       {.command = Command::check, .sites = {"interface3", "mine", "interface1"}}},
      {{"check", "--site", "mine", "--page", "/dev/null", "--as", "message"},
       {.command = Command::check,
        .sites = {"mine"},
        .page = "/dev/null",
        .page_kind = PageKind::message}},
      {{"check", "--as=numbers", "-i", "2", "--page=/dev/null"},
       {.command = Command::check,
        .sites = {"interface2"},
        .page = "/dev/null",
        .page_kind = PageKind::numbers}},
      {{"scan", "-i", "4"}, {.command = Command::scan, .interface_number = 4}},
      {{"scan", "--site", "mine", "--unused-by", "Telegram", "--active-within", "30m", "--json"},
       {.command = Command::scan,
        .site = "mine",
        .json = true,
        .unused_by = "Telegram",
        .active_within = seconds(1800)}},
      {{"scan", "-i1", "--active-within=2h"},
       {.command = Command::scan, .interface_number = 1, .active_within = seconds(7200)}},
      {{"scan", "-i", "1", "--active-within", "1d"},
       {.command = Command::scan, .interface_number = 1, .active_within = seconds(86400)}},
      {{"scan", "-i", "1", "--active-within", "90s"},
       {.command = Command::scan, .interface_number = 1, .active_within = seconds(90)}},
      {{"--help"}, {}},
      {{"message", "-i", "9", "-h"}, {}},
      {{"bogus", "--help"}, {}},
      // A call for help is never taken as an option's value.
      {{"message", "-i", "1", "-n", "--help"}, {}},
  };
  for (const Accepted& c : cases) {
    const ParseResult result = parse_arguments(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.arguments, c.expected);
  }
}

TEST(CliArguments, Rejected) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "no command"},
      {{"fetch", "-i", "1"}, "unknown command"},
      {{"-i", "1", "numbers"}, "unknown command"},
      {{"numbers"}, "--interface is required"},
      {{"numbers", "-i", "0"}, "1 to 4"},
      {{"numbers", "-i", "5"}, "1 to 4"},
      {{"numbers", "-i", "x"}, "1 to 4"},
      {{"numbers", "-i", "1x"}, "1 to 4"},
      {{"numbers", "-i", ""}, "1 to 4"},
      {{"numbers", "-i", "0x2"}, "1 to 4"},
      {{"numbers", "-i", "+2"}, "1 to 4"},
      {{"numbers", "-i"}, "needs a value"},
      {{"message", "-i", "1", "-n"}, "'-n' needs a value"},
      {{"code", "-i", "1", "-n", "1", "--timeout"}, "'--timeout' needs a value"},
      {{"watch", "-i", "1", "-n", "1", "--count"}, "'--count' needs a value"},
      {{"numbers", "-i", "1", "-n", "170"},
       "-n belongs to 'message', 'inbox', 'watch', 'code' and 'history'"},
      {{"numbers", "-i", "1", "-n170"}, "-n belongs to"},
      {{"numbers", "-i", "1", "-i", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--interface", "2"}, "given twice"},
      {{"numbers", "-i", "1", "--json", "--json"}, "given twice"},
      {{"numbers", "-i", "1", "--config", "a", "--config", "a"}, "given twice"},
      {{"watch", "-i", "1", "-n", "1", "--new-only", "--new-only"}, "'--new-only' is given twice"},
      {{"numbers", "-i", "1", "extra"}, "unexpected argument"},
      {{"numbers", "-i", "1", "watch"}, "unexpected argument 'watch'"},
      {{"numbers", "-i", "1", "numbers"}, "unexpected argument 'numbers'"},
      {{"numbers", "-i", "1", "--verbose", "1"}, "unknown option"},
      {{"numbers", "-i", "1", "-x"}, "unknown option '-x'"},
      {{"numbers", "-i", "1", "--verbose=3"}, "unknown option '--verbose'"},
      {{"numbers", "-i", "1", "--", "x"}, "unexpected argument 'x'"},
      {{"numbers", "-i", "1", "--json=yes"}, "--json: takes no value"},
      {{"numbers", "-i", "1", "--json=false"}, "--json: takes no value"},
      {{"numbers", "-i", "1", "--base-url", "127.0.0.1:80"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "ftp://x"}, "http://"},
      {{"numbers", "-i", "1", "--base-url", "http://"}, "http://"},
      // The settings file's rules, with its reasons.
      {{"numbers", "-i", "1", "--base-url", "http://user:secret@host"}, "user name or password"},
      {{"numbers", "-i", "1", "--base-url", "http://host:99999"}, "port"},
      {{"numbers", "-i", "1", "--base-url", "http://a b"}, "spaces"},
      {{"numbers", "-i", "1", "--base-url", "http://host/?q=1"}, "query"},
      {{"message", "-i", "1"}, "--number is required"},
      {{"code", "-i", "1"}, "--number is required"},
      {{"code", "-n", "1"}, "--interface is required"},
      {{"message", "-i", "1", "-n", ""}, "must not be empty"},
      {{"message", "-i", "1", "--number=", "--base-url", "http://x.example"}, "must not be empty"},
      {{"numbers", "--interface=", "--json"}, "1 to 4"},
      {{"numbers", "-i", "1", "--config", ""}, "must not be empty"},
      {{"message", "-i", "1", "-n", "170", "--count", "2"}, "belongs to 'watch'"},
      {{"code", "-i", "1", "-n", "170", "--count", "2"}, "belongs to 'watch'"},
      {{"watch", "-i", "1", "-n", "170", "--count", "0"}, "--count"},
      {{"watch", "-i", "1", "-n", "170", "--count", "-3"}, "--count"},
      {{"message", "-i", "1", "-n", "170", "--new-only"}, "--new-only belongs to 'watch'"},
      {{"code", "-i", "1", "-n", "170", "--new-only"}, "--new-only belongs to 'watch'"},
      {{"code", "-i", "1", "-n", "170", "--json"}, "--json belongs to"},
      {{"watch", "-i", "1", "-n", "170", "--since-now"}, "--since-now belongs to 'code'"},
      {{"numbers", "-i", "1", "--timeout", "5"}, "--timeout belongs to 'code'"},
      {{"message", "-i", "1", "-n", "170", "--timeout", "5"}, "--timeout belongs to 'code'"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "-1"}, "--timeout: takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "1.5"}, "--timeout: takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "soon"}, "--timeout: takes"},
      {{"code", "-i", "1", "-n", "170", "--timeout", "99999999999"}, "--timeout: takes"},
      // With no second fetch, no message could ever be new.
      {{"code", "-i", "1", "-n", "170", "--since-now", "--timeout", "0"}, "--since-now needs"},
      // A site by its id.
      {{"numbers", "-i", "1", "--site", "mine"}, "excludes"},
      {{"message", "--site", "mine", "-i", "1", "-n", "170"}, "excludes"},
      {{"numbers", "--site", "my site"}, "--site: takes a site's id"},
      {{"numbers", "--site", ""}, "--site: takes a site's id"},
      {{"numbers", "--site", "a", "--site", "b"}, "given twice"},
      {{"numbers", "--json"}, "--interface is required (or --site ID)"},
      {{"sites", "show"}, "ID is required"},
      {{"sites", "show", "a", "b"}, "unexpected argument 'b'"},
      {{"sites", "show", "a b"}, "takes a site's id"},
      {{"sites", "-i", "1"}, "-i belongs to"},
      {{"sites", "list"}, "unexpected argument 'list'"},
      {{"check", "-i", "5"}, "1 to 4"},
      {{"check", "-n", "170"}, "-n belongs to"},
      {{"check", "--base-url", "http://a.example"}, "--base-url belongs to"},
      {{"check", "--site", "mine", "--page", "/dev/null"}, "--page requires --as"},
      {{"check", "--site", "mine", "--as", "numbers"}, "--as requires --page"},
      {{"check", "--site", "mine", "--page", "/dev/null", "--as", "rows"}, "--as"},
      {{"check", "--site", "mine", "--page", "/no/such/page.html", "--as", "numbers"}, "--page"},
      {{"check", "--page", "/dev/null", "--as", "numbers"}, "--page reads the page of one site"},
      {{"check", "-i", "1", "-i", "2", "--page", "/dev/null", "--as", "numbers"},
       "--page reads the page of one site"},
      {{"check", "-i", "1", "--page", "/dev/null", "--as", "numbers", "--json"}, "excludes"},
      {{"numbers", "-i", "1", "--from", "Telegram"},
       "--from belongs to 'message', 'inbox', 'watch', 'code' and 'history'"},
      {{"history", "-i", "1", "--site", "mine"}, "excludes"},
      {{"history", "--since", "2"}, "--since: takes a whole number and a unit"},
      {{"history", "--since", "2y"}, "--since: takes"},
      {{"history", "--since", "0h"}, "--since: takes"},
      {{"history", "--since", "-3d"}, "--since: takes"},
      {{"history", "--since", "99999999d"}, "--since: takes"},
      {{"history", "--limit", "-1"}, "--limit: takes"},
      {{"history", "--numbers", "--limit", "3"}, "excludes"},
      {{"history", "--numbers", "--codes"}, "excludes"},
      {{"history", "--no-history"}, "--no-history belongs to"},
      {{"history", "--base-url", "http://a.example"}, "--base-url belongs to"},
      {{"sites", "--no-history"}, "--no-history belongs to"},
      {{"code", "-i", "1", "-n", "170", "--from", ""}, "must not be empty"},
      {{"code", "-i", "1", "-n", "170", "--from="}, "must not be empty"},
      {{"code", "-i", "1", "-n", "170", "--from", "a", "--from", "b"}, "given twice"},
      {{"watch", "-i", "1", "-n", "170", "--from"}, "'--from' needs a value"},
      {{"scan"}, "--interface is required"},
      {{"scan", "-i", "1", "-n", "170"}, "-n belongs to"},
      {{"scan", "-i", "1", "--from", "Telegram"}, "--from belongs to"},
      {{"scan", "-i", "1", "--unused-by", ""}, "must not be empty"},
      {{"scan", "-i", "1", "--active-within", "30"}, "a whole number and a unit"},
      {{"scan", "-i", "1", "--active-within", "0m"}, "a whole number and a unit"},
      {{"scan", "-i", "1", "--active-within", "2y"}, "a whole number and a unit"},
      {{"scan", "-i", "1", "--active-within", "99999999d"}, "a whole number and a unit"},
      {{"scan", "-i", "1", "--active-within", "1h", "--active-within", "2h"}, "given twice"},
      {{"numbers", "-i", "1", "--unused-by", "x"}, "--unused-by belongs to 'scan'"},
  };
  for (const auto& [args, fragment] : cases) {
    const ParseResult result = parse_arguments(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(fragment), std::string::npos)
        << "'" << result.error << "' lacks '" << fragment << "'";
  }
}

// --base-url may hold a password; a refused one is not repeated.
TEST(CliArguments, RefusedBaseUrlIsNotRepeated) {
  const ParseResult result =
      parse_arguments({"numbers", "-i", "1", "--base-url", "http://user:secret@host"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error.find("secret"), std::string::npos) << result.error;
}

// The help is laid out from the commands' definitions; this is what users read.
TEST(CliArguments, HelpText) {
  EXPECT_EQ(usage(),
            "usage: sms-fetch numbers (-i N | --site ID) [--base-url URL] [--config FILE]\n"
            "                         [--json] [--no-history]\n"
            "       sms-fetch message (-i N | --site ID) -n NUMBER [--base-url URL]\n"
            "                         [--config FILE] [--from TEXT] [--json] [--no-history]\n"
            "       sms-fetch inbox (-i N | --site ID) -n NUMBER [--base-url URL]\n"
            "                       [--config FILE] [--from TEXT] [--json] [--no-history]\n"
            "       sms-fetch watch (-i N | --site ID) -n NUMBER [--base-url URL]\n"
            "                       [--config FILE] [--from TEXT] [--count K] [--new-only]\n"
            "                       [--json] [--no-history]\n"
            "       sms-fetch code (-i N | --site ID) -n NUMBER [--base-url URL]\n"
            "                      [--config FILE] [--from TEXT] [--timeout SECONDS]\n"
            "                      [--since-now] [--no-history]\n"
            "       sms-fetch sites [--config FILE] [--json]\n"
            "       sms-fetch sites show ID [--config FILE]\n"
            "       sms-fetch check [-i N]... [--site ID]... [--config FILE] [--json]\n"
            "                       [--no-history] [--page FILE] [--as KIND]\n"
            "       sms-fetch scan (-i N | --site ID) [--base-url URL] [--config FILE]\n"
            "                      [--unused-by TEXT] [--active-within DURATION] [--json]\n"
            "                      [--no-history]\n"
            "       sms-fetch history [-i N | --site ID] [-n NUMBER] [--config FILE]\n"
            "                         [--from TEXT] [--since DURATION] [--codes] [--limit N]\n"
            "                         [--numbers] [--json]\n"
            "       sms-fetch --help\n"
            "\n"
            "Reads the receive-SMS sites: interfaces 1 to 4 (\"接口1\" to \"接口4\") and the\n"
            "sites defined in $XDG_CONFIG_HOME/sms-receiver/sites (else\n"
            "~/.config/sms-receiver/sites), one TOML file per site.\n"
            "\n"
            "  numbers     print the site's numbers, one row per line: sequence number,\n"
            "              country and phone number separated by tabs, top row first\n"
            "  message     print the first message of NUMBER as a log entry (with\n"
            "              --from, nothing when it is another's)\n"
            "  inbox       print every message on the page of NUMBER, newest first, each\n"
            "              as a log entry\n"
            "  watch       fetch the first message of NUMBER every 4 seconds, K times or\n"
            "              until interrupted (Ctrl+C)\n"
            "  code        fetch the messages of NUMBER at once and then every 4\n"
            "              seconds until one holds a verification code; print the code\n"
            "              alone on one line\n"
            "  sites       list every site, one per line: id, name, slot (the interface\n"
            "              it is, or -), where it is defined (built in, or the user's\n"
            "              file), its base URL and where that comes from\n"
            "  sites show  print the definition of site ID in force, as TOML that can\n"
            "              be saved in the sites folder and edited\n"
            "  check       fetch the number list of each site named (every site when none\n"
            "              is) and the first number's message page, all sites at once,\n"
            "              and say in one line per site whether it works and why not;\n"
            "              with --page, read a saved page instead, as --as says\n"
            "  scan        fetch the site's numbers, then every number's message page,\n"
            "              and print one line per number, the most recently used first:\n"
            "              number, country, messages, the newest message's time and its\n"
            "              age, the services that wrote to it, separated by tabs\n"
            "  history     print the messages kept in the history, newest first, each as\n"
            "              a log entry (with --json, one object a line, with its site and\n"
            "              when it was first seen); with --numbers, one line per number\n"
            "              instead: the number, its site's id and name, how many messages\n"
            "              and when the last one was seen\n"
            "\n"
            "  -i, --interface N   the interface, 1 to 4\n"
            "  --site ID           the site by its id, as 'sms-fetch sites' lists them\n"
            "  -n, --number NUMBER the phone number, as shown by 'numbers'\n"
            "  --base-url URL      the site's scheme and host, e.g. http://127.0.0.1:18081\n"
            "                      (default: the settings file's, else the definition's,\n"
            "                      else the address the program was built with)\n"
            "  --config FILE       the settings file (default:\n"
            "                      $XDG_CONFIG_HOME/sms-receiver/sms-receiver.conf, else\n"
            "                      ~/.config/sms-receiver/sms-receiver.conf)\n"
            "  --from TEXT         message, inbox, watch, code, history: only a message\n"
            "                      whose service, sender or text holds TEXT (case and width\n"
            "                      of letters ignored)\n"
            "  --json              numbers, message, watch, check, scan, history: print\n"
            "                      each result as one line of JSON; inbox: the messages as\n"
            "                      one JSON array; sites: the list as one JSON array\n"
            "  --no-history        keep nothing of this run in the history\n"
            "  --count K           watch: stop after K fetches\n"
            "  --new-only          watch: print the first message, then only the messages\n"
            "                      not seen before, oldest first\n"
            "  --timeout SECONDS   code: give up after SECONDS (default 120; 0: the first\n"
            "                      fetch only)\n"
            "  --since-now         code: take no code from the messages the first fetch\n"
            "                      finds; wait for a new message\n"
            "  ID                  sites show: the site's id\n"
            "  --page FILE         check: a page saved from the site, as a browser saves it\n"
            "  --as KIND           check --page: read the page as the site's number\n"
            "                      list (numbers) or as a number's message page (message)\n"
            "  --unused-by TEXT    scan: leave out every number with a message whose\n"
            "                      service, sender or text holds TEXT (as --from matches)\n"
            "  --active-within DURATION\n"
            "                      scan: keep only the numbers whose newest message is at\n"
            "                      most DURATION old: 30m, 2h, 1d\n"
            "  --since DURATION    history: only the messages seen in the last DURATION\n"
            "                      (90s, 15m, 2h, 3d, 1w)\n"
            "  --codes             history: only the messages that hold a code\n"
            "  --limit N           history: the newest N (default 100; 0: all)\n"
            "  --numbers           history: the numbers that received the messages asked\n"
            "                      for, the latest first\n"
            "\n"
            "Output is UTF-8. Exit status: 0 success, 1 a site (or the proxy on the way)\n"
            "did not answer (check: a site does not work; scan: its list did not answer;\n"
            "history: the history could not be read), 2 usage error (or a settings file\n"
            "that cannot be used, or an unknown site), 3 'code' got no verification code.\n");
}

}  // namespace
}  // namespace sms::cli
