#pragma once

#include <memory>
#include <string>

#include "dev_state.hpp"

// The simulated service's side that a browser or a remote MCP client reaches, on a loopback
// port of its own (no bearer token there): the OAuth authorisation page of remote MCP logins and
// two sample remote MCP servers, "/mcp/open" for anyone and "/mcp/oauth" for the holders of an
// approved login's token.
namespace devcore {

class Gateway {
 public:
  explicit Gateway(DevState& state);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // Binds 127.0.0.1 on a free port and serves on a thread of its own; false when it cannot.
  bool start();
  // "http://127.0.0.1:<port>", empty before a successful start.
  const std::string& url() const { return url_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string url_;
};

}  // namespace devcore
