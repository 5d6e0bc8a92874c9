#include "api/listener_owner.hpp"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace api {
namespace {

constexpr std::string_view kListenState = "0A";

// Addresses as the kernel prints them (32-bit words in host order): 127.0.0.1 and 0.0.0.0,
// and their IPv6 forms that also accept IPv4 connections.
bool reaches_loopback(std::string_view address) {
  return address == "0100007F" || address == "00000000" ||
         address == "00000000000000000000000000000000" ||
         address == "0000000000000000FFFF00000100007F";
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const auto start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    if (pos > start) out.push_back(line.substr(start, pos - start));
  }
  return out;
}

std::optional<uid_t> owner_in_line(std::string_view line, std::uint16_t port) {
  // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
  const auto w = words(line);
  if (w.size() < 8 || w[3] != kListenState) return std::nullopt;
  const auto colon = w[1].rfind(':');
  if (colon == std::string_view::npos || !reaches_loopback(w[1].substr(0, colon))) {
    return std::nullopt;
  }
  const auto port_text = w[1].substr(colon + 1);
  unsigned listen_port = 0;
  std::from_chars(port_text.data(), port_text.data() + port_text.size(), listen_port, 16);
  if (listen_port != port) return std::nullopt;
  uid_t uid = 0;
  const auto [end, error] = std::from_chars(w[7].data(), w[7].data() + w[7].size(), uid);
  if (error != std::errc()) return std::nullopt;
  return uid;
}

std::string read_all(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::optional<uid_t> foreign_listener_in_table(std::string_view table, std::uint16_t port,
                                               uid_t self) {
  std::size_t pos = 0;
  while (pos < table.size()) {
    auto end = table.find('\n', pos);
    if (end == std::string_view::npos) end = table.size();
    const auto owner = owner_in_line(table.substr(pos, end - pos), port);
    if (owner && *owner != self) return owner;
    pos = end + 1;
  }
  return std::nullopt;
}

std::optional<uid_t> foreign_loopback_listener(std::uint16_t port) {
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (auto owner = foreign_listener_in_table(read_all(path), port, geteuid())) return owner;
  }
  return std::nullopt;
}

}  // namespace api
