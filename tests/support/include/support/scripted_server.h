#pragma once

// A bare loopback server that can leave a request without any HTTP answer:
// for each request it asks a script for the page of the path, and a script
// that gives none makes it close the connection without a byte of reply.
// The script is asked about one request at a time.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "support/loopback_sockets.h"

namespace sms::test {

class ScriptedServer {
 public:
  // Returns the UTF-8 body of a 200 reply, or nullopt to close unanswered.
  using Script = std::function<std::optional<std::string>(const std::string& path)>;

  explicit ScriptedServer(Script script);

  std::string base_url() const { return server_.url(""); }

 private:
  void answer(int connection);

  Script script_;
  std::mutex script_mutex_;  // one request at a time, whatever the connections
  ConnectionServer server_;  // last: its handlers use the members above
};

}  // namespace sms::test
