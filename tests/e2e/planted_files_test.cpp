// A data home with something other than a regular file where the host keeps its log and locks:
// the host and its window still start, nothing is written through a link, and the log says
// what was replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "host_session.hpp"
#include "macos/ipc/command_client.hpp"
#include "support/hostile_core.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_support::kMemoryBound;

enum class Planted { fifo, link_outside, link_to_zero };

struct PlantedCase {
  const char* name;
  const char* file;  // inside the data home
  Planted kind;
  const char* reported;  // the log line that tells of it
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

class PlantedFile : public HostSession, public ::testing::WithParamInterface<PlantedCase> {
 protected:
  void plant(const fs::path& at, Planted kind) {
    fs::create_directories(at.parent_path());
    switch (kind) {
      case Planted::fifo:
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        break;
      case Planted::link_outside:
        std::ofstream(outside_).flush();
        fs::create_symlink(outside_, at);
        break;
      case Planted::link_to_zero:
        fs::create_symlink("/dev/zero", at);
        break;
    }
  }

  fs::path outside_ = home_.path() / "outside.txt";
};

TEST_P(PlantedFile, HostAndWindowStartAndReportIt) {
  const PlantedCase& c = GetParam();
  plant(data_dir_ / c.file, c.kind);

  const auto started = std::chrono::steady_clock::now();
  start_host_with_window();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(ipc::send_command(data_dir_, "host", "refresh"));
  // Far below the time-outs of a blocked start; the window opens in about a second.
  EXPECT_LT(took, 10s);

  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data_dir_ / c.file))) << c.file;
  EXPECT_EQ(count_log(c.reported), 1u) << log_dump();
  if (c.kind == Planted::link_outside) {
    EXPECT_EQ(fs::file_size(outside_), 0u);
  }
  if (test_support::kMemoryIsMeasurable) {
    EXPECT_LT(test_support::peak_resident_bytes(host_->pid()), kMemoryBound);
  }
}

constexpr const char* kLogReplaced = "日志文件不是普通文件，已换成新文件";
constexpr const char* kLockReplaced = "实例锁不是普通文件，已换成新文件";

INSTANTIATE_TEST_SUITE_P(
    DataHome, PlantedFile,
    ::testing::Values(
        PlantedCase{"LogFifo", "logs/desktop.log", Planted::fifo, kLogReplaced},
        PlantedCase{"LogLinkOutside", "logs/desktop.log", Planted::link_outside, kLogReplaced},
        PlantedCase{"LogLinkToZero", "logs/desktop.log", Planted::link_to_zero, kLogReplaced},
        PlantedCase{"HostLockFifo", "run/host.lock", Planted::fifo, kLockReplaced},
        PlantedCase{"HostLockLinkOutside", "run/host.lock", Planted::link_outside, kLockReplaced},
        PlantedCase{"HostLockLinkToZero", "run/host.lock", Planted::link_to_zero, kLockReplaced},
        PlantedCase{"UiLockFifo", "run/ui.lock", Planted::fifo, kLockReplaced},
        PlantedCase{"UiLockLinkOutside", "run/ui.lock", Planted::link_outside, kLockReplaced},
        PlantedCase{"UiLockLinkToZero", "run/ui.lock", Planted::link_to_zero, kLockReplaced}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
