/*
 * Checks the search for a listener on the local port that belongs to another user. A scan ends in
 * a foreign uid, in nullopt for none, or in an error text, and the tests keep "none" and "could
 * not tell" apart. Made-up kernel tables exercise the table reader first; then scripted sources
 * check that socket diagnostics are asked before the proc table, which serves as the fallback. The
 * last test asks the running system.
 */
#include "api/listener_owner.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>

namespace api {
namespace {

constexpr std::uint16_t kPort = 7616;
constexpr uid_t kSelf = 1000;
constexpr uid_t kOther = 1001;
// The column titles that open the table. A table with nothing else in it is a valid one without
// listeners.
constexpr const char* kTitles =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

// One row as the kernel prints it: each address word as the host reads it, in hex.
std::string row(std::initializer_list<std::uint32_t> words, std::uint16_t port, unsigned state,
                uid_t uid) {
  std::string address;
  char hex[16];
  for (auto word : words) {
    std::snprintf(hex, sizeof hex, "%08X", word);
    address += hex;
  }
  char line[256];
  std::snprintf(line, sizeof line,
                "   0: %s:%04X 00000000:0000 %02X 00000000:00000000 00:00000000 00000000 %5u "
                "       0 4242 1 0000000000000000 100 0 0 10 0\n",
                address.c_str(), port, state, uid);
  return line;
}

// The bytes stay in network order while row() prints the word as a host number, so a little-endian
// host gets 0100007F and a big-endian one 7F000001. Writing the hex out by hand would tie the
// cases to one byte order.
const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

TEST(ForeignListenerInProcTable, FindsOnlyAnotherUsersLoopbackListenerOnThePort) {
  struct Case {
    const char* what;
    int family;
    std::string rows;
    ListenerScan expected;
  };
  const Case cases[] = {
      {"foreign on loopback", AF_INET, row({kLoopback}, kPort, 0x0A, kOther), kOther},
      {"foreign on every address", AF_INET, row({0}, kPort, 0x0A, kOther), kOther},
      {"ours", AF_INET, row({kLoopback}, kPort, 0x0A, kSelf), std::nullopt},
      {"another port", AF_INET, row({kLoopback}, kPort + 1, 0x0A, kOther), std::nullopt},
      {"not listening", AF_INET, row({kLoopback}, kPort, 0x01, kOther), std::nullopt},
      {"another address", AF_INET, row({htonl(0x0A000001)}, kPort, 0x0A, kOther), std::nullopt},
      {"ours, then foreign", AF_INET,
       row({kLoopback}, kPort, 0x0A, kSelf) + row({0}, kPort, 0x0A, kOther), kOther},
      {"IPv6 every address", AF_INET6, row({0, 0, 0, 0}, kPort, 0x0A, kOther), kOther},
      {"IPv6 mapped loopback", AF_INET6, row({0, 0, htonl(0xffff), kLoopback}, kPort, 0x0A, kOther),
       kOther},
      {"IPv6 ::1 cannot be reached at 127.0.0.1", AF_INET6,
       row({0, 0, 0, htonl(1)}, kPort, 0x0A, kOther), std::nullopt},
      {"no rows", AF_INET, "", std::nullopt},
      {"a short row", AF_INET, "   0: 0100007F:1DC0 00000000:0000 0A\n",
       std::unexpected(std::string("无法识别 /proc/net/tcp 的内容"))},
      {"an IPv4 row in the IPv6 table", AF_INET6, row({kLoopback}, kPort, 0x0A, kOther),
       std::unexpected(std::string("无法识别 /proc/net/tcp 的内容"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foreign_listener_in_proc_table(c.family, kTitles + c.rows, kPort, kSelf), c.expected)
        << c.what;
  }
}

// Sources that answer from a script and count what was asked.
struct ScriptedSources {
  ListenerScan diagnostics_v4 = std::nullopt;
  ListenerScan diagnostics_v6 = std::nullopt;
  std::optional<std::string> proc_v4 = std::string(kTitles);
  std::optional<std::string> proc_v6 = std::string(kTitles);
  int proc_reads = 0;

  // The returned functions hold a pointer to this object, so it must outlive them. They read its
  // fields when called, so a test can change the script between scans.
  ListenerSources sources() {
    return {[this](int family, std::uint16_t, uid_t) {
              return family == AF_INET ? diagnostics_v4 : diagnostics_v6;
            },
            [this](int family) {
              ++proc_reads;
              return family == AF_INET ? proc_v4 : proc_v6;
            }};
  }
};

const ListenerScan kDiagnosticsFail = std::unexpected(std::string("无法打开套接字诊断"));

TEST(ForeignLoopbackListener, DiagnosticsAnswerWithoutReadingTheTable) {
  ScriptedSources script;
  // With the table unreadable, a needless fallback would show up as an error.
  script.proc_v4 = std::nullopt;
  EXPECT_EQ(foreign_loopback_listener(kPort, kSelf, script.sources()), std::nullopt);
  // IPv4 still reports no listener, so finding this one proves that both families are asked.
  script.diagnostics_v6 = kOther;
  EXPECT_EQ(foreign_loopback_listener(kPort, kSelf, script.sources()), kOther);
  EXPECT_EQ(script.proc_reads, 0);
}

TEST(ForeignLoopbackListener, FallsBackToTheProcTable) {
  ScriptedSources script;
  script.diagnostics_v4 = kDiagnosticsFail;
  script.proc_v4 = kTitles + row({kLoopback}, kPort, 0x0A, kOther);
  EXPECT_EQ(foreign_loopback_listener(kPort, kSelf, script.sources()), kOther);

  script.proc_v4 = std::string(kTitles);
  script.diagnostics_v6 = kDiagnosticsFail;
  // Empty text is a table without rows and means no listener, whereas nullopt in its place would
  // mean the table could not be read.
  script.proc_v6 = std::string();  // a kernel without IPv6
  EXPECT_EQ(foreign_loopback_listener(kPort, kSelf, script.sources()), std::nullopt);
}

TEST(ForeignLoopbackListener, FailsWhenNeitherSourceAnswers) {
  // One family without an answer fails the whole scan, even though the other reports no listener,
  // because a foreign listener could be in the part nobody saw.
  for (const bool v4_fails : {true, false}) {
    ScriptedSources script;
    (v4_fails ? script.diagnostics_v4 : script.diagnostics_v6) = kDiagnosticsFail;
    (v4_fails ? script.proc_v4 : script.proc_v6) = std::nullopt;
    const auto scan = foreign_loopback_listener(kPort, kSelf, script.sources());
    ASSERT_FALSE(scan.has_value()) << v4_fails;
    EXPECT_EQ(scan.error(), "无法打开套接字诊断；也无法读取 /proc/net/tcp");
  }
}

TEST(ForeignLoopbackListener, TheSystemTableNamesNoForeignListenerOfAFreshPort) {
  // The real sources: a port nobody listens on has no foreign listener, and the check answers.
  EXPECT_EQ(foreign_loopback_listener(1), std::nullopt);
}

}  // namespace
}  // namespace api
