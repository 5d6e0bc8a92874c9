/*
 * Checks the two fixtures that isolate other tests: a temporary home folder and a private network.
 * Both change the state of the whole process.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/fixture_home.hpp"
#include "support/private_network.hpp"

TEST(FixtureHome, PointsHomeAtAPrivateFolderAndRestoresIt) {
  // Copied into a string because changing the environment may invalidate the pointer from getenv.
  // An unset HOME is treated like an empty one.
  const std::string before = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::filesystem::path path;
  {
    test_support::FixtureHome home;
    path = home.path();
    EXPECT_EQ(std::getenv("HOME"), path.string());
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", before);
}

TEST(PrivateNetwork, GivesAFreshLoopbackWithTheCorePortUnbound) {
  if (!test_support::enter_private_network()) GTEST_SKIP() << "network namespaces unavailable";
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(7616);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The bind succeeds only if nothing in this network already holds the port on loopback.
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}
