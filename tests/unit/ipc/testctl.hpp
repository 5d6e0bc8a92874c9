#pragma once

#include <string>
#include <vector>

#include "sys/child.hpp"

// The testctl program, so that locks and requests come from another process or another user.
sys::Child start_testctl(const std::vector<std::string>& args);
sys::Child start_testctl_as_nobody(const std::vector<std::string>& args);

// From a pipe or a socket: one line without its line feed, or everything up to the end.
std::string read_line(int fd);
std::string read_to_end(int fd);
