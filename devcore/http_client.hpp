#pragma once

#include <chrono>
#include <expected>
#include <map>
#include <string>

// The core's own outgoing requests to remote MCP servers. Header values are credentials: they
// go to the server and nowhere else.
namespace devcore {

struct HttpReply {
  long status = 0;
  std::string body;
  std::string content_type;
  std::string www_authenticate;
  std::string session_id;  // Mcp-Session-Id
};

// POSTs a JSON body over http or https (no other scheme, no redirects). A failure to reach the
// server is the error text.
std::expected<HttpReply, std::string> post_json(const std::string& url,
                                                const std::map<std::string, std::string>& headers,
                                                const std::string& body,
                                                std::chrono::seconds timeout);

}  // namespace devcore
