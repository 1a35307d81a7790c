#pragma once

// The four sample sites: pages shaped like the real ones, served on loopback,
// with fresh messages holding new verification codes appearing over time.
// Used by the tests (in-process) and by the run command (the sample-sites
// program) so a fresh build works without the real sites.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace sms {

struct SampleSitesOptions {
  std::string host = "127.0.0.1";
  // Port of interface 1..4; 0 picks a free port.
  std::array<int, 4> ports{0, 0, 0, 0};
  // How often each number receives a new message.
  std::chrono::milliseconds message_interval{std::chrono::seconds(20)};
  // What the numbers and messages are made from; 0 picks one at random. A
  // test that knows the seed can tell which code each message holds.
  std::uint64_t seed = 0;
  // The most connection attempts each site keeps waiting to be accepted; 0:
  // the system's largest, so that no client waits on a dropped attempt. A
  // small one (5, as many small sites have) shows how clients fare there.
  int listen_backlog = 0;
  // How many numbers each site lists (interface 4 spreads them over its ten
  // pages), each with its own activity and form of times (MessageFeed); 0:
  // the usual few.
  int numbers = 0;
};

class SampleSites {
 public:
  explicit SampleSites(SampleSitesOptions options = {});
  ~SampleSites();  // stops the servers
  SampleSites(const SampleSites&) = delete;
  SampleSites& operator=(const SampleSites&) = delete;

  // Starts serving; returns once all four servers accept connections.
  void start();
  // Stops serving; returns once every server thread has ended (delayed
  // responses are released at once).
  void stop();

  int port(int interface_number) const;
  // "http://127.0.0.1:PORT" for interface 1..4.
  std::string base_url(int interface_number) const;

  // Makes every response of one interface wait this long before it is sent
  // (0: none), to test slow sites and closing while a request waits.
  void set_response_delay(int interface_number, std::chrono::milliseconds delay);
  // How many responses of one interface are being held back by its delay
  // right now, so that a test can act once its requests are waiting.
  int held_responses(int interface_number) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sms
