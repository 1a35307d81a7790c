// sms-fetch: the site adapters on the command line.

#include <csignal>
#include <functional>
#include <iostream>
#include <stop_token>
#include <thread>
#include <utility>

#include "arguments.h"
#include "commands.h"
#include "site_settings.h"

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

  const sms::cli::ChosenSettings chosen = sms::cli::choose_settings(arguments);
  if (!chosen.ok()) {
    std::cerr << "sms-fetch: " << chosen.error << "\n";
    return 2;
  }
  const sms::Settings& settings = chosen.settings;
  switch (arguments.command) {
    case sms::cli::Command::numbers:
      return sms::cli::run_numbers(arguments, settings, std::cout, std::cerr);
    case sms::cli::Command::message:
      return sms::cli::run_message(arguments, settings, std::cout, std::cerr);
    case sms::cli::Command::watch:
      return run_until_interrupted([&](std::stop_token stop) {
        return sms::cli::run_watch(arguments, settings, std::cout, std::cerr, std::move(stop));
      });
    case sms::cli::Command::code:
      return run_until_interrupted([&](std::stop_token stop) {
        return sms::cli::run_code(arguments, settings, std::cout, std::cerr, std::move(stop));
      });
    case sms::cli::Command::help:
      break;
  }
  return 0;
}
