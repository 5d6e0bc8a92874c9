// Drives the command sockets and instance locks from a process of its own, for tests (there is
// no socat or nc here):
//   testctl hold <data dir> <role>        takes the role's lock, prints "held" or "busy", then
//                                         keeps it until standard input ends or it is killed
//   testctl send <data dir> <role> <text> exits 0 when the request was acknowledged
//   testctl sock <socket path> <text>     writes the text, ends its side, prints the raw reply;
//                                         exits 2 when it cannot connect
//   testctl serve <data dir>              serves the host socket, printing "serving <path>" and
//                                         each request; no connection thread can start
//                                         (RLIMIT_NPROC 1, which root ignores) until a line "relax"
//                                         arrives
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "datadir/guard.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/run_paths.hpp"
#include "macos/ipc/unix_socket.hpp"

namespace {
// What this process logs goes to the data home it was given.
void use_data_home(const char* data_dir) {
  ::setenv("OSTREL_HOME", data_dir, 1);
  (void)datadir::force_data_home();
}

int hold(const char* data_dir, const char* role) {
  const bool held = ipc::acquire_instance_lock(data_dir, role);
  std::cout << (held ? "held" : "busy") << std::endl;
  char byte;
  while (held && ::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}

int serve(const char* data_dir) {
  const auto started = ipc::start_host_command_server(data_dir, "host", [](std::string_view text) {
    std::cout << "request " << text << std::endl;
    return true;
  });
  if (!started) {
    std::cout << "failed " << started.error() << std::endl;
    return 1;
  }
  rlimit limit{};
  ::getrlimit(RLIMIT_NPROC, &limit);
  const rlim_t relaxed = limit.rlim_cur;
  limit.rlim_cur = 1;
  ::setrlimit(RLIMIT_NPROC, &limit);
  std::cout << "serving " << ipc::command_socket_path(data_dir, "host").value().native()
            << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line != "relax") continue;
    limit.rlim_cur = relaxed;
    ::setrlimit(RLIMIT_NPROC, &limit);
    std::cout << "relaxed" << std::endl;
  }
  return 0;
}

int raw_request(const char* socket_path, std::string_view text) {
  auto fd = ipc::connect_unix(socket_path);
  if (!fd) return 2;
  ipc::send_all(fd->get(), text);
  ::shutdown(fd->get(), SHUT_WR);
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fd->get(), buffer, sizeof buffer)) > 0) {
    std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if ((command == "hold" || command == "send" || command == "serve") && argc >= 3) {
    use_data_home(argv[2]);
  }
  if (command == "serve" && argc == 3) return serve(argv[2]);
  if (command == "hold" && argc == 4) return hold(argv[2], argv[3]);
  if (command == "send" && argc == 5) return ipc::send_command(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (command == "sock" && argc == 4) return raw_request(argv[2], argv[3]);
  std::cerr << "usage: testctl hold|send|sock|serve ...\n";
  return 64;
}
