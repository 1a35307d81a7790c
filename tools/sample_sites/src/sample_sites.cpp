#include "sample_sites/sample_sites.h"

#include <httplib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "sample_sites/message_feed.h"
#include "sample_sites/site_pages.h"

namespace sms {

using sample::MessageFeed;
using sample::Page;

namespace {

// Enough workers that many overlapping (possibly delayed) requests are served
// at once.
constexpr std::size_t kWorkersPerSite = 24;

// The library listens with a backlog of 5: a client opening more connections
// at once than that (a browser, a client without a connection pool) would
// see the rest dropped and retried a second later. The system's largest
// backlog keeps every connection attempt of a demo waiting for its turn
// instead.
constexpr int kLargestBacklog = SOMAXCONN;

void check_interface(int interface_number) {
  if (interface_number < 1 || interface_number > sample::kSiteCount) {
    throw std::out_of_range("interface number must be 1..4");
  }
}

void send(httplib::Response& response, const Page& page) {
  response.status = page.status;
  response.set_content(page.body, page.content_type.c_str());
}

}  // namespace

struct SampleSites::Impl {
  explicit Impl(SampleSitesOptions given)
      : options(std::move(given)),
        feed(options.seed != 0 ? options.seed : std::random_device{}(), options.message_interval,
             options.numbers) {}

  // Holds a response back for the interface's delay, or until stop(). The
  // delay is read again on every wake-up, so changing it also changes the
  // waits already in progress.
  void wait_response_delay(int interface_number) {
    const auto since = std::chrono::steady_clock::now();
    const auto slot = static_cast<std::size_t>(interface_number - 1);
    std::unique_lock lock(mutex);
    ++held[slot];
    while (!stopping) {
      const auto until = since + delays[slot];
      if (std::chrono::steady_clock::now() >= until) {
        break;
      }
      released.wait_until(lock, until);
    }
    --held[slot];
  }

  void route(httplib::Server& server, int interface_number);
  void start();
  void stop();
  void stop_locked();

  SampleSitesOptions options;
  const MessageFeed feed;

  std::array<std::unique_ptr<httplib::Server>, sample::kSiteCount> servers;
  std::array<std::thread, sample::kSiteCount> threads;
  std::array<int, sample::kSiteCount> bound_ports{};

  mutable std::mutex mutex;  // guards delays, held and stopping
  std::condition_variable released;
  std::array<std::chrono::milliseconds, sample::kSiteCount> delays{};
  std::array<int, sample::kSiteCount> held{};
  bool stopping = false;

  std::mutex lifecycle;  // serialises start() and stop()
  bool running = false;
};

void SampleSites::Impl::route(httplib::Server& server, int interface_number) {
  // Every handler first waits out the interface's delay.
  auto serve = [this, interface_number](std::function<Page(const httplib::Request&)> make) {
    return [this, interface_number, make = std::move(make)](const httplib::Request& request,
                                                            httplib::Response& response) {
      wait_response_delay(interface_number);
      send(response, make(request));
    };
  };
  const MessageFeed& f = feed;
  switch (interface_number) {
    case 1:
      server.Get("/", serve([&f](const auto&) { return sample::site1_home(f); }));
      server.Get(R"(/info/86(.*)\.html)", serve([&f](const auto& request) {
                   return sample::site1_messages(f, request.matches[1].str());
                 }));
      break;
    case 2:
      server.Get("/", serve([&f](const auto&) { return sample::site2_home(f); }));
      server.Post("/admin/redis/smslistSB.php", serve([&f](const auto& request) {
                    return sample::site2_messages(f, request.get_param_value("PhoNum"));
                  }));
      break;
    case 3:
      server.Get("/", serve([&f](const auto&) { return sample::site3_home(f); }));
      server.Get(R"(/receive-freesms-86(.*)\.html)", serve([&f](const auto& request) {
                   return sample::site3_messages(f, request.matches[1].str());
                 }));
      break;
    default:
      server.Get(
          "/", [](const auto&, httplib::Response& response) { response.set_redirect("/index/1"); });
      server.Get(R"(/index/(\d{1,3}))", serve([&f](const auto& request) {
                   return sample::site4_index(f, std::stoi(request.matches[1].str()));
                 }));
      server.Get(R"(/info/86(.*)\.html)", serve([&f](const auto& request) {
                   return sample::site4_messages(f, request.matches[1].str());
                 }));
      break;
  }
  // Anything else: the site's 404 page (after the same delay).
  server.set_error_handler([this, interface_number](const auto&, httplib::Response& response) {
    if (response.status == 404) {
      wait_response_delay(interface_number);
      send(response, sample::not_found_page(sample::site_name(interface_number)));
    }
  });
}

void SampleSites::Impl::start() {
  std::lock_guard guard(lifecycle);
  if (running) {
    return;
  }
  {
    std::lock_guard lock(mutex);
    stopping = false;
  }
  for (int i = 0; i < sample::kSiteCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerSite); };
    // One request per connection and a short idle wait, so that stop() never
    // waits for a client's idle keep-alive connection.
    server->set_keep_alive_max_count(1);
    server->set_keep_alive_timeout(1);
    // SO_REUSEADDR only: the library's default SO_REUSEPORT would let a second
    // instance share a port that is already served instead of failing.
    auto listening_socket = std::make_shared<int>(-1);
    server->set_socket_options([listening_socket](int socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      *listening_socket = socket;
    });
    route(*server, i + 1);

    const int wanted = options.ports[slot];
    int port = wanted;
    if (wanted == 0) {
      port = server->bind_to_any_port(options.host);
    } else if (!server->bind_to_port(options.host, wanted)) {
      port = -1;
    }
    // Listening again on a listening socket only changes its backlog.
    const int backlog = options.listen_backlog > 0 ? options.listen_backlog : kLargestBacklog;
    if (port > 0 && ::listen(*listening_socket, backlog) != 0) {
      port = -1;
    }
    if (port <= 0) {
      stop_locked();  // releases the sites already started
      throw std::runtime_error("sample sites: cannot listen on " + options.host + ":" +
                               std::to_string(wanted));
    }
    bound_ports[slot] = port;
    httplib::Server& listening = *server;
    servers[slot] = std::move(server);
    threads[slot] = std::thread([&listening] { listening.listen_after_bind(); });
    // The socket already accepts connections; wait until the accept loop runs
    // too, since stop() can only end a loop that has begun.
    while (!listening.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  running = true;
}

void SampleSites::Impl::stop() {
  std::lock_guard guard(lifecycle);
  if (running) {
    stop_locked();
  }
}

void SampleSites::Impl::stop_locked() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  released.notify_all();
  for (std::size_t slot = 0; slot < servers.size(); ++slot) {
    if (servers[slot]) {
      servers[slot]->stop();
    }
    if (threads[slot].joinable()) {
      threads[slot].join();
    }
    servers[slot].reset();
  }
  running = false;
}

SampleSites::SampleSites(SampleSitesOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

SampleSites::~SampleSites() {
  stop();
}

void SampleSites::start() {
  impl_->start();
}

void SampleSites::stop() {
  impl_->stop();
}

int SampleSites::port(int interface_number) const {
  check_interface(interface_number);
  const auto slot = static_cast<std::size_t>(interface_number - 1);
  std::lock_guard guard(impl_->lifecycle);
  return impl_->running ? impl_->bound_ports[slot] : impl_->options.ports[slot];
}

std::string SampleSites::base_url(int interface_number) const {
  return "http://" + impl_->options.host + ":" + std::to_string(port(interface_number));
}

void SampleSites::set_response_delay(int interface_number, std::chrono::milliseconds delay) {
  check_interface(interface_number);
  {
    std::lock_guard lock(impl_->mutex);
    impl_->delays[static_cast<std::size_t>(interface_number - 1)] = delay;
  }
  // A shorter delay also shortens the waits already in progress.
  impl_->released.notify_all();
}

int SampleSites::held_responses(int interface_number) const {
  check_interface(interface_number);
  std::lock_guard lock(impl_->mutex);
  return impl_->held[static_cast<std::size_t>(interface_number - 1)];
}

}  // namespace sms
