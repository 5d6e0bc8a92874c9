#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The command socket of a role: one request per connection, answered "ok\n" once the handler has
// returned, or "err\n" when the handler refused it, the request was too long or came from
// another user.
namespace ipc {

// Called on the connection's own thread; work for the UI or the menu must be handed on from there.
// False refuses the request.
using CommandHandler = std::function<bool(std::string_view request)>;

// Connections served at once; further ones are closed unanswered until a slot frees.
inline constexpr int kMaxCommandConnections = 16;

// Both start serving the role's socket for the life of the process; they differ in the handler.
std::expected<void, std::string> start_host_command_server(const std::filesystem::path& data_dir,
                                                           std::string_view role,
                                                           CommandHandler handle_host_command);
std::expected<void, std::string> start_ui_command_server(const std::filesystem::path& data_dir,
                                                         std::string_view role);

// Serves one accepted connection and closes it.
void serve_command_connection(int stream, const CommandHandler& handler);

// Waits, at most `limit`, until every request already read has its reply written: a process
// that ends on a request ("quit") still answers it.
void await_command_replies(std::chrono::milliseconds limit);

// Deletes the role's socket file at an orderly exit; errors are ignored.
void remove_command_socket(const std::filesystem::path& data_dir, std::string_view role);

}  // namespace ipc
