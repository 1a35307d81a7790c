/*
 * Answers one request per connection with the page a script returns for its path.
 */
#include "support/scripted_server.h"

namespace sms::test {

ScriptedServer::ScriptedServer(Script script)
    : script_(std::move(script)), server_([this](int socket, int) { answer(socket); }) {}

// Without a body from the script nothing is sent; script_mutex_ keeps script calls from
// overlapping.
void ScriptedServer::answer(int connection) {
  const std::string path = request_path(read_request_head(connection));
  std::optional<std::string> body;
  {
    std::lock_guard lock(script_mutex_);
    body = script_(path);
  }
  if (body) {
    send_all(connection,
             "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
             "Content-Length: " +
                 std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n" + *body);
  }
}

}  // namespace sms::test
