#pragma once

#include <memory>
#include <string>

#include "routes.hpp"

namespace devcore {

// The local API on 127.0.0.1:7616: every request must carry the bearer token; each connection
// carries one reply and is then closed. Requests are recorded in devcore-requests.jsonl in the
// data home, with secret values redacted.
class Server {
 public:
  Server(const Routes& routes, std::string token);
  ~Server();

  bool bind();
  // Serves until `stop`, which any thread may call.
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devcore
