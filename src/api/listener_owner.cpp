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
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace api {
namespace {

constexpr unsigned kListenState = 10;  // TCP_LISTEN

// Owns the descriptor, so that each return from diagnostics_scan closes it; copying is deleted
// because two owners would close the same number twice. A failed open leaves a negative fd() for
// the caller to check.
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

// The address words as the kernel keeps them (network order in each 32-bit word).
bool reaches_loopback(int family, const std::uint32_t* words) {
  if (family == AF_INET) {
    return words[0] == htonl(INADDR_LOOPBACK) || words[0] == htonl(INADDR_ANY);
  }
  const bool unspecified = (words[0] | words[1] | words[2] | words[3]) == 0;
  const bool mapped_loopback = words[0] == 0 && words[1] == 0 && words[2] == htonl(0xffff) &&
                               words[3] == htonl(INADDR_LOOPBACK);
  return unspecified || mapped_loopback;
}

// Reads errno, so it has to run before another system call can overwrite it; the returned text is
// built before the NetlinkSocket destructor calls close.
std::string os_reason(std::string_view what) {
  return std::string(what) + "：" + std::strerror(errno);
}

ListenerScan diagnostics_scan(int family, std::uint16_t port, uid_t self) {
  NetlinkSocket netlink;
  if (netlink.fd() < 0) return std::unexpected(os_reason("无法打开套接字诊断"));
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  query.request.sdiag_family = static_cast<std::uint8_t>(family);
  query.request.sdiag_protocol = IPPROTO_TCP;
  // A mask with one bit per TCP state: 1 << 10 asks for listening sockets alone. The zeroed id
  // sets no port or address, so those are compared on each answer below.
  query.request.idiag_states = 1u << kListenState;
  if (::send(netlink.fd(), &query, sizeof query, 0) < 0) {
    return std::unexpected(os_reason("无法发送套接字诊断查询"));
  }

  // Aligned because the bytes are read in place as nlmsghdr; one datagram may hold several
  // messages.
  alignas(nlmsghdr) std::array<char, 16384> buffer;
  // A dump may span several datagrams and is complete only at NLMSG_DONE, so running out of
  // messages leads to another recv, not to "none".
  for (;;) {
    const auto got = ::recv(netlink.fd(), buffer.data(), buffer.size(), 0);
    if (got < 0) return std::unexpected(os_reason("无法读取套接字诊断"));
    if (got == 0) return std::unexpected("套接字诊断没有回答");
    auto length = static_cast<unsigned>(got);
    for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
      if (message->nlmsg_type == NLMSG_DONE) return std::nullopt;
      if (message->nlmsg_type == NLMSG_ERROR) return std::unexpected("套接字诊断报告错误");
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
      if (ntohs(socket->id.idiag_sport) == port &&
          reaches_loopback(socket->idiag_family, socket->id.idiag_src) &&
          socket->idiag_uid != self) {
        return socket->idiag_uid;
      }
    }
  }
}

std::optional<std::string> read_proc_table(int family) {
  const char* path = family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6";
  std::ifstream file(path);
  if (!file) {
    // Without IPv6 the kernel has no tcp6 table and no such listener can exist.
    if (family == AF_INET6 && errno == ENOENT) return std::string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

template <class Number>
bool read_hex(std::string_view text, Number& out) {
  // The whole text must be a number that fits: "1F90" gives 8080, while an empty text, "12G" or a
  // port above FFFF fails.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    // The last field has no space after it; find then gives npos, which min turns into the end of
    // the line. The views point into the line, which must outlive them.
    const auto end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

struct ProcRow {
  std::array<std::uint32_t, 4> words{};
  std::uint16_t port = 0;
  unsigned state = 0;
  uid_t uid = 0;
};

// "sl local_address rem_address st tx:rx tr:when retrnsmt uid ..."; the address is printed as
// the host reads the kernel's words, so parsing it back gives them in network order.
std::optional<ProcRow> read_proc_row(int family, std::string_view line) {
  const auto fields = fields_of(line);
  if (fields.size() < 8) return std::nullopt;
  const auto local = fields[1];
  const auto colon = local.find(':');
  const std::size_t word_count = family == AF_INET ? 1 : 4;
  // The length of the address tells the families apart: 8 hex digits before the colon for IPv4, 32
  // for IPv6. A missing colon gives npos and is refused too.
  if (colon != word_count * 8) return std::nullopt;
  ProcRow row;
  for (std::size_t i = 0; i < word_count; ++i) {
    if (!read_hex(local.substr(i * 8, 8), row.words[i])) return std::nullopt;
  }
  if (!read_hex(local.substr(colon + 1), row.port) || !read_hex(fields[3], row.state)) {
    return std::nullopt;
  }
  // The uid column is decimal, unlike the port and state columns, where "0A" stands for state 10.
  unsigned long uid = 0;
  const auto [end, error] =
      std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
  if (error != std::errc() || end != fields[7].data() + fields[7].size()) return std::nullopt;
  row.uid = static_cast<uid_t>(uid);
  return row;
}

ListenerSources system_sources() { return {diagnostics_scan, read_proc_table}; }

}  // namespace

ListenerScan foreign_listener_in_proc_table(int family, std::string_view table, std::uint16_t port,
                                            uid_t self) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    const auto row = read_proc_row(family, line);
    // One unreadable row fails the whole scan, since that row might be the foreign listener.
    if (!row) return std::unexpected("无法识别 /proc/net/tcp 的内容");
    if (row->state == kListenState && row->port == port &&
        reaches_loopback(family, row->words.data()) && row->uid != self) {
      return row->uid;
    }
  }
  return std::nullopt;
}

ListenerScan foreign_loopback_listener(std::uint16_t port, uid_t self,
                                       const ListenerSources& sources) {
  for (int family : {AF_INET, AF_INET6}) {
    auto scan = sources.socket_diagnostics(family, port, self);
    if (!scan) {
      const auto table = sources.proc_table(family);
      if (!table) return std::unexpected(scan.error() + "；也无法读取 /proc/net/tcp");
      scan = foreign_listener_in_proc_table(family, *table, port, self);
    }
    // Goes on to the next family only after a successful scan that found nobody. *scan is the
    // optional itself, so a listener owned by uid 0 still counts as found.
    if (!scan || *scan) return scan;
  }
  return std::nullopt;
}

ListenerScan foreign_loopback_listener(std::uint16_t port) {
  static const ListenerSources sources = system_sources();
  return foreign_loopback_listener(port, ::geteuid(), sources);
}

}  // namespace api
