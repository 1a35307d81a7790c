// sms-fetch: the site adapters on the command line.

#include <csignal>
#include <iostream>
#include <stop_token>
#include <thread>

#include "arguments.h"
#include "commands.h"

namespace {

using sms::cli::Arguments;

// Runs watch with SIGINT and SIGTERM turned into a clean stop: the signals are
// blocked before any other thread exists and received by one thread of ours,
// which requests the stop the watch's wait and requests listen to.
int watch_until_interrupted(const Arguments& arguments, const sms::SiteUrls& urls) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // our own: the watch is over
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::stop_source stop;
  std::thread receiver([&signals, &stop] {
    int received = 0;
    sigwait(&signals, &received);
    if (received != SIGUSR1) {
      stop.request_stop();
    }
  });
  const int status = sms::cli::run_watch(arguments, urls, std::cout, std::cerr, stop.get_token());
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
    std::cout << sms::cli::kUsage;
    return 0;
  }

  sms::SiteUrls urls = sms::default_site_urls();
  if (arguments.base_url) {
    urls.base[static_cast<std::size_t>(arguments.interface_number - 1)] = *arguments.base_url;
  }
  switch (arguments.command) {
    case sms::cli::Command::numbers:
      return sms::cli::run_numbers(arguments, urls, std::cout, std::cerr);
    case sms::cli::Command::message:
      return sms::cli::run_message(arguments, urls, std::cout, std::cerr);
    case sms::cli::Command::watch:
      return watch_until_interrupted(arguments, urls);
    case sms::cli::Command::help:
      break;
  }
  return 0;
}
