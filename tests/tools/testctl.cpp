// Drives the command sockets and instance locks from a process of its own, for tests (there is
// no socat or nc here):
//   testctl hold <data dir> <role>        takes the role's lock, prints "held" or "busy", then
//                                         keeps it until standard input ends or it is killed
//   testctl send <data dir> <role> <text> exits 0 when the request was acknowledged
//   testctl sock <socket path> <text>     writes the text, ends its side, prints the raw reply;
//                                         exits 2 when it cannot connect
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "datadir/guard.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/instance_lock.hpp"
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
  if ((command == "hold" || command == "send") && argc >= 4) use_data_home(argv[2]);
  if (command == "hold" && argc == 4) return hold(argv[2], argv[3]);
  if (command == "send" && argc == 5) return ipc::send_command(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (command == "sock" && argc == 4) return raw_request(argv[2], argv[3]);
  std::cerr << "usage: testctl hold|send|sock ...\n";
  return 64;
}
