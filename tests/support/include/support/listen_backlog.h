#pragma once

// What the kernel says about a listening socket, read through sock_diag.

#include <optional>

namespace sms::test {

// The backlog of the TCP socket listening on 127.0.0.1:port (the most
// connections the kernel queues for it before dropping new attempts), or
// nullopt when none listens there.
std::optional<int> listen_backlog(int port);

}  // namespace sms::test
