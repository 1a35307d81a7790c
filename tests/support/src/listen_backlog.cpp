#include "support/listen_backlog.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace sms::test {

namespace {

// Closes the descriptor on every way out of listen_backlog().
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<int> listen_backlog(int port) {
  const Fd diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (diag.get() < 0) {
    return std::nullopt;
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // A dump lists all sockets that fit the family, protocol and state, so port and address are
  // compared here, on each answer.
  query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  query.request.sdiag_family = AF_INET;
  query.request.sdiag_protocol = IPPROTO_TCP;
  // The field is a mask with one bit per TCP state; only listening sockets are wanted.
  query.request.idiag_states = 1U << TCP_LISTEN;
  if (::send(diag.get(), &query, sizeof query, 0) != static_cast<ssize_t>(sizeof query)) {
    return std::nullopt;
  }
  std::optional<int> backlog;
  std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t length = ::recv(diag.get(), buffer.data(), buffer.size(), 0);
    if (length <= 0) {
      return backlog;
    }
    // The messages one after the other, each aligned to 4 bytes (what the
    // NLMSG_ macros do, without their casts).
    std::size_t offset = 0;
    const auto end = static_cast<std::size_t>(length);
    while (offset + sizeof(nlmsghdr) <= end) {
      nlmsghdr message;
      std::memcpy(&message, buffer.data() + offset, sizeof message);
      // A length below the header size could keep the offset from advancing, and one past the end
      // would reach beyond the received bytes.
      if (message.nlmsg_len < sizeof message || offset + message.nlmsg_len > end) {
        return backlog;
      }
      if (message.nlmsg_type == NLMSG_DONE || message.nlmsg_type == NLMSG_ERROR) {
        return backlog;
      }
      inet_diag_msg socket;
      std::memcpy(&socket, buffer.data() + offset + NLMSG_HDRLEN, sizeof socket);
      // For a listening socket the send queue field holds its backlog.
      if (ntohs(socket.id.idiag_sport) == port &&
          socket.id.idiag_src[0] == htonl(INADDR_LOOPBACK)) {
        backlog = static_cast<int>(socket.idiag_wqueue);
      }
      // The length covers header and payload but not the padding: after 98 bytes the next message
      // starts at 100.
      offset += NLMSG_ALIGN(message.nlmsg_len);
    }
  }
}

}  // namespace sms::test
