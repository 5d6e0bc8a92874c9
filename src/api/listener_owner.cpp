#include "api/listener_owner.hpp"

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

namespace api {
namespace {

constexpr unsigned kListenState = 10;  // TCP_LISTEN

class NetlinkSocket {
 public:
  NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
  ~NetlinkSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool reaches_loopback(const inet_diag_msg& socket) {
  const auto* words = socket.id.idiag_src;
  if (socket.idiag_family == AF_INET) {
    return words[0] == htonl(INADDR_LOOPBACK) || words[0] == htonl(INADDR_ANY);
  }
  const bool unspecified = (words[0] | words[1] | words[2] | words[3]) == 0;
  const bool mapped_loopback = words[0] == 0 && words[1] == 0 && words[2] == htonl(0xffff) &&
                               words[3] == htonl(INADDR_LOOPBACK);
  return unspecified || mapped_loopback;
}

// Walks the kernel's answer for one address family; none when every listener is ours.
std::optional<uid_t> foreign_listener(int family, std::uint16_t port, uid_t self) {
  NetlinkSocket netlink;
  if (netlink.fd() < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  query.request.sdiag_family = static_cast<std::uint8_t>(family);
  query.request.sdiag_protocol = IPPROTO_TCP;
  query.request.idiag_states = 1u << kListenState;
  if (::send(netlink.fd(), &query, sizeof query, 0) < 0) return std::nullopt;

  alignas(nlmsghdr) std::array<char, 16384> buffer;
  for (;;) {
    const auto got = ::recv(netlink.fd(), buffer.data(), buffer.size(), 0);
    if (got <= 0) return std::nullopt;
    auto length = static_cast<unsigned>(got);
    for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
        return std::nullopt;
      }
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
      if (ntohs(socket->id.idiag_sport) == port && reaches_loopback(*socket) &&
          socket->idiag_uid != self) {
        return socket->idiag_uid;
      }
    }
  }
}

}  // namespace

std::optional<uid_t> foreign_loopback_listener(std::uint16_t port) {
  for (int family : {AF_INET, AF_INET6}) {
    if (auto owner = foreign_listener(family, port, ::geteuid())) return owner;
  }
  return std::nullopt;
}

}  // namespace api
