// sample-sites: serves the four sample sites until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sample_sites/sample_sites.h"

namespace {

constexpr const char* kUsage =
    "usage: sample-sites [--host HOST] [--ports P1,P2,P3,P4 | --port-base B]\n"
    "                    [--interval-seconds S] [--backlog N] [--numbers N]\n"
    "\n"
    "Serves the four sample receive-SMS sites (interfaces 1 to 4) until SIGINT or\n"
    "SIGTERM.\n"
    "\n"
    "  --host HOST             address to listen on (default 127.0.0.1)\n"
    "  --ports P1,P2,P3,P4     the port of each interface (0 picks a free one)\n"
    "  --port-base B           ports B+1 .. B+4 (default 18080: 18081 .. 18084)\n"
    "  --interval-seconds S    every number receives a new message every S seconds\n"
    "                          (default 20; 0: no new messages)\n"
    "  --backlog N             connection attempts kept waiting to be accepted\n"
    "                          (default: the system's largest; 5 is what many\n"
    "                          small sites have)\n"
    "  --numbers N             list N numbers on each site (interface 4 over its ten\n"
    "                          pages), some receiving messages, some quiet for hours\n"
    "                          or days, some without any, their times written in\n"
    "                          the forms sites use (default: a few numbers each)\n";

// The whole text must be the number: stoi stops at the first odd character, so "80x" leaves used
// at 2 and is refused. Empty or overflowing text makes stoi throw, which also ends in nullopt.
std::optional<int> parse_int(const std::string& text, int low, int high) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size() && value >= low && value <= high) {
      return value;
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Returns the exit status for a bad command line, so main() can return the call directly; 1 is
// kept for sites that fail to start.
int usage_error(const std::string& message) {
  std::cerr << "sample-sites: " << message << "\n\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sms::SampleSitesOptions options;
  options.ports = {18081, 18082, 18083, 18084};
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= args.size()) {
      return usage_error(option.rfind("--", 0) == 0 ? option + " needs a value"
                                                    : "unknown argument " + option);
    }
    const std::string& value = args[++i];
    if (option == "--host") {
      options.host = value;
    } else if (option == "--ports") {
      std::stringstream list(value);
      std::string item;
      std::size_t count = 0;
      while (std::getline(list, item, ',')) {
        const auto port = parse_int(item, 0, 65535);
        if (!port || count >= options.ports.size()) {
          return usage_error("--ports takes four ports separated by commas");
        }
        options.ports[count++] = *port;
      }
      if (count != options.ports.size()) {
        return usage_error("--ports takes four ports separated by commas");
      }
    } else if (option == "--port-base") {
      const auto base = parse_int(value, 0, 65531);
      if (!base) {
        return usage_error("--port-base takes a number from 0 to 65531");
      }
      for (std::size_t n = 0; n < options.ports.size(); ++n) {
        options.ports[n] = *base + static_cast<int>(n) + 1;
      }
    } else if (option == "--interval-seconds") {
      const auto seconds = parse_int(value, 0, 24 * 3600);
      if (!seconds) {
        return usage_error("--interval-seconds takes a number of seconds from 0 to 86400");
      }
      options.message_interval = std::chrono::seconds(*seconds);
    } else if (option == "--backlog") {
      const auto backlog = parse_int(value, 1, 65535);
      if (!backlog) {
        return usage_error("--backlog takes a number from 1 to 65535");
      }
      options.listen_backlog = *backlog;
    } else if (option == "--numbers") {
      const auto numbers = parse_int(value, 1, 100000);
      if (!numbers) {
        return usage_error("--numbers takes a number from 1 to 100000");
      }
      options.numbers = *numbers;
    } else {
      return usage_error("unknown option " + option);
    }
  }

  // Block the stop signals before any server thread exists, so every thread
  // inherits the mask and only sigwait() below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  sms::SampleSites sites(options);
  try {
    sites.start();
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  for (int n = 1; n <= 4; ++n) {
    std::cout << "interface " << n << ": " << sites.base_url(n) << "\n";
  }
  std::cout << "serving; press Ctrl+C to stop" << std::endl;

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  sites.stop();
  std::cout << "stopped" << std::endl;
  return 0;
}
