/*
 * Builds the IPv4 loopback address on the first call and hands every caller that same constant
 * object.
 */
#include "api/address.hpp"

#include <arpa/inet.h>

namespace api {

const sockaddr_in& local_api_address() {
  static const sockaddr_in address = [] {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kLocalApiPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }();
  return address;
}

}  // namespace api
