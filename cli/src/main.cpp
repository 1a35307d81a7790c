// sms-fetch: the site adapters on the command line.

#include <unistd.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "arguments.h"
#include "check_command.h"
#include "commands.h"
#include "history_command.h"
#include "kept_history.h"
#include "scan_command.h"
#include "site_settings.h"
#include "sites_command.h"

namespace {

using sms::cli::Arguments;

// Runs a command with SIGINT and SIGTERM turned into a clean stop: the
// signals are blocked before any other thread exists and received by one
// thread of ours, which requests the stop the command's waits and requests
// listen to.
int run_until_interrupted(const std::function<int(std::stop_token)>& command) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // our own: the command is over
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::stop_source stop;
  std::thread receiver([&signals, &stop] {
    int received = 0;
    sigwait(&signals, &received);
    if (received != SIGUSR1) {
      stop.request_stop();
    }
  });
  const int status = command(stop.get_token());
  if (!stop.stop_requested()) {
    pthread_kill(receiver.native_handle(), SIGUSR1);
  }
  receiver.join();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = sms::cli::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok()) {
    std::cerr << "sms-fetch: " << parsed.error << "\n"
              << "Try 'sms-fetch --help'.\n";
    return 2;
  }
  const Arguments& arguments = parsed.arguments;
  if (arguments.command == sms::cli::Command::help) {
    std::cout << sms::cli::usage();
    return 0;
  }

  const sms::cli::ChosenSettings chosen =
      sms::cli::choose_settings(arguments, sms::default_sites_folder());
  if (!chosen.ok()) {
    std::cerr << "sms-fetch: " << chosen.error << "\n";
    return 2;
  }
  const sms::cli::LoadedSites& sites = chosen.sites;
  for (const sms::DefinitionError& error : sites.catalog.errors) {
    std::cerr << "sms-fetch: " << sms::describe(error) << "\n";
  }
  switch (arguments.command) {
    case sms::cli::Command::sites:
      return sms::cli::run_sites(arguments, sites, std::cout);
    case sms::cli::Command::sites_show:
      return sms::cli::run_sites_show(arguments, sites, std::cout, std::cerr);
    case sms::cli::Command::check:
      return arguments.page ? sms::cli::run_check_page(arguments, sites, std::cout, std::cerr)
                            : sms::cli::run_check(arguments, sites, std::cout, std::cerr);
    case sms::cli::Command::history:
      return sms::cli::run_history(arguments, sites.settings.history, std::cout, std::cerr);
    default:
      break;
  }

  const std::optional<sms::cli::FetchSetup> setup = sms::cli::fetch_setup(sites, arguments);
  if (!setup) {
    std::cerr << "sms-fetch: " << sms::cli::unknown_site(arguments.site) << "\n";
    return 2;
  }
  sms::cli::KeptHistory history(arguments, sites.settings.history, std::cerr);
  switch (arguments.command) {
    case sms::cli::Command::numbers:
      return sms::cli::run_numbers(arguments, *setup, std::cout, std::cerr);
    case sms::cli::Command::message:
      return sms::cli::run_message(arguments, *setup, history, std::cout, std::cerr);
    case sms::cli::Command::inbox:
      return sms::cli::run_inbox(arguments, *setup, history, std::cout, std::cerr);
    case sms::cli::Command::watch:
      return run_until_interrupted([&](std::stop_token stop) {
        return sms::cli::run_watch(arguments, *setup, history, std::cout, std::cerr,
                                   std::move(stop));
      });
    case sms::cli::Command::code:
      return run_until_interrupted([&](std::stop_token stop) {
        return sms::cli::run_code(arguments, *setup, history, std::cout, std::cerr,
                                  std::move(stop));
      });
    case sms::cli::Command::scan:
      return run_until_interrupted([&](std::stop_token stop) {
        return sms::cli::run_scan(arguments, *setup, std::cout, std::cerr, std::move(stop),
                                  isatty(STDERR_FILENO) == 1);
      });
    default:
      break;
  }
  return 0;
}
