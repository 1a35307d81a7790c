// Starts a program on the X display and reports, from outside it, how long it
// took until its first window was mapped and how much memory it held one
// second after it started; then ends it.
//
//   window_probe PROGRAM [ARGUMENT...]
//
// prints "mapped_ms=M rss_kb=R". Needs DISPLAY (an Xvfb is enough); exits 1
// when the program maps no window within ten seconds.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kGiveUp = std::chrono::seconds(10);
constexpr auto kMemoryAfter = std::chrono::seconds(1);

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// The resident size of the process, from the kernel's own count.
long resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

// Waits for the first top-level window to be mapped: the root window
// reports every map of its children once asked for its structure events.
bool wait_for_map(xcb_connection_t* connection, Clock::time_point deadline) {
  const int fd = xcb_get_file_descriptor(connection);
  while (Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                          !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
      std::free(event);
      if (mapped) {
        return true;
      }
    }
    if (xcb_connection_has_error(connection) != 0) {
      return false;
    }
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, 5);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_probe PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
      xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) {
    std::fprintf(stderr, "window_probe: cannot open the display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection.get(), root, XCB_CW_EVENT_MASK, &mask);
  xcb_discard_reply(connection.get(), xcb_get_input_focus(connection.get()).sequence);
  xcb_flush(connection.get());

  const Clock::time_point start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(argv[1], argv + 1);
    std::_Exit(127);
  }
  if (child < 0) {
    std::perror("window_probe: fork");
    return 2;
  }
  const bool mapped = wait_for_map(connection.get(), start + kGiveUp);
  const auto mapped_us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  std::this_thread::sleep_until(start + kMemoryAfter);
  const long rss = resident_kb(child);
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!mapped) {
    std::fprintf(stderr, "window_probe: %s mapped no window\n", argv[1]);
    return 1;
  }
  std::printf("mapped_ms=%.2f rss_kb=%ld\n", static_cast<double>(mapped_us) / 1000.0, rss);
  return 0;
}
