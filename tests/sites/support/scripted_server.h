#pragma once

// A bare loopback server that can leave a request without any HTTP answer:
// for each request it asks a script for the page of the path, and a script
// that gives none makes it close the connection without a byte of reply.

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace sms::test {

class ScriptedServer {
 public:
  // Returns the UTF-8 body of a 200 reply, or nullopt to close unanswered.
  using Script = std::function<std::optional<std::string>(const std::string& path)>;

  explicit ScriptedServer(Script script);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string base_url() const;

 private:
  void serve();

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A loopback port with nothing listening on it.
int closed_port();

}  // namespace sms::test
