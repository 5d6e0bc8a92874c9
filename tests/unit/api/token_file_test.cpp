// The token file is read only when it is a small regular file: a FIFO, a link or an endless
// file planted in its place counts as no token, never blocks or floods the reader, and is
// reported (each kind of failure once while it lasts).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "api/token.hpp"
#include "api_home.hpp"

namespace api {
namespace {
namespace fs = std::filesystem;

TEST(TokenFile, OnlyASmallRegularFileGivesAToken) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& token, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"fifo",
       [](const fs::path& token, const fs::path&) { ASSERT_EQ(::mkfifo(token.c_str(), 0600), 0); }},
      {"link to /dev/zero",
       [](const fs::path& token, const fs::path&) { fs::create_symlink("/dev/zero", token); }},
      {"larger than a token can be",
       [](const fs::path& token, const fs::path&) {
         std::ofstream(token) << std::string(8192, 'a');
       }},
      {"link to a token outside",
       [](const fs::path& token, const fs::path& outside) { fs::create_symlink(outside, token); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api_test::ApiHome home;
    const fs::path token = home.data_dir() / "local_api_token";
    const fs::path outside = home.data_dir().parent_path() / "outside-token";
    std::ofstream(outside) << "tok-outside\n";
    c.plant(token, outside);

    EXPECT_EQ(local_api_token(), std::nullopt);
    EXPECT_NE(home.log_text().find("本机 API 令牌文件不可用"), std::string::npos);
    fs::remove(token);
  }
  api_test::ApiHome home;
  home.write_token("tok-1\n");
  EXPECT_EQ(local_api_token(), "tok-1");
}

// Requests on background threads may still read the token while the process exits: what they
// read is not destroyed under them.
TEST(TokenFileDeathTest, ReadersOnOtherThreadsSurviveTheExit) {
  // A child of its own: the exit must not remove the home the other tests share.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  api_test::ApiHome home;
  home.write_token("tok-1\n");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 4; ++i) {
          std::thread([] {
            for (;;) {
              forget_local_api_token();
              (void)local_api_token();
            }
          }).detach();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace api
