// The signature check of a 256 MiB installer, and a whole download of one from a local HTTPS
// server. The download holds the installer once: the process's peak resident size stays close
// to one image (reported as peak_rss_mib; also run under /usr/bin/time -v).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "support/data_home.hpp"
#include "support/https_test_server.hpp"
#include "sys/child.hpp"
#include "update/app_bundle.hpp"
#include "update/download.hpp"
#include "update/installer.hpp"

namespace {
namespace fs = std::filesystem;
constexpr std::size_t kImageBytes = 256ull * 1024 * 1024;
// Names the file on disk and also goes into the signature's trusted comment, so the two agree.
const std::string kInstaller = "Halvane-1.0.0-arm64.dmg";

// The image on disk and its signature; made once, as the release tooling would.
struct SignedImage {
  fs::path dir;
  fs::path image;
  // The whole minisign signature file in base64, not the bare signature bytes.
  std::string signature;
};

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole input goes into the pipe before any output is read, so it must be small, as a
// signature file is. The -w0 option turns line wrapping off, which leaves no newlines in the
// result.
std::string base64(const std::string& bytes) {
  sys::SpawnOptions options;
  options.program = "/usr/bin/base64";
  options.args = {"-w0"};
  options.in = sys::Stdio::pipe;
  options.out = sys::Stdio::pipe;
  auto child = sys::spawn(options);
  (void)!::write(child->stdin_fd(), bytes.data(), bytes.size());
  return child->communicate()->out;
}

const SignedImage& signed_image() {
  // The first caller pays for writing and signing the image. Both benchmarks call this before
  // their timed loops, so that cost stays out of the results.
  static const SignedImage image = [] {
    SignedImage made;
    made.dir = test_support::use_test_data_home() / "bench-update";
    fs::create_directories(made.dir);
    made.image = made.dir / kInstaller;
    {
      // The inner scope closes the stream, so the image is complete on disk before minisign reads
      // it.
      std::ofstream out(made.image, std::ios::binary);
      std::string block(1 << 20, '\0');
      for (std::size_t i = 0; i < kImageBytes / block.size(); ++i) {
        // Marks one byte in every 4096. As j is a multiple of 4096, the cast leaves only the low
        // byte of i: block 5 is marked with 5 throughout, and the 256 blocks all differ.
        for (std::size_t j = 0; j < block.size(); j += 4096) block[j] = static_cast<char>(i + j);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    const fs::path minisig = made.dir / "image.minisig";
    sys::SpawnOptions sign;
    sign.program = "/usr/bin/minisign";
    sign.args = {"-S", "-s", std::string(HALVANE_SOURCE_DIR) + "/tests/fixtures/update/signing.key",
                 "-m", made.image, "-x", minisig, "-t",
                 "timestamp:1\tfile:" + kInstaller + "\tversion:1.0.0"};
    sign.out = sys::Stdio::null;
    auto child = sys::spawn(sign);
    // The signature file can only be read once minisign has ended.
    child->wait();
    made.signature = base64(read_file(minisig));
    return made;
  }();
  return image;
}

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux reports this in KiB, so 524288 becomes 512 MiB. It is a high-water mark that never
  // falls: memory held earlier in the same process, such as the image in
  // BM_VerifyInstallerSignature, counts too.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_VerifyInstallerSignature(benchmark::State& state) {
  const auto& image = signed_image();
  const std::string data = read_file(image.image);
  for (auto _ : state) {
    auto verified = update::verify_update_signature(data, image.signature, "1.0.0");
    if (!verified) state.SkipWithError(verified.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_VerifyInstallerSignature)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DownloadInstaller(benchmark::State& state) {
  const auto& image = signed_image();
  const fs::path exe = image.dir / "Apps/Halvane.app/Contents/MacOS/halvane";
  fs::create_directories(exe.parent_path());
  // Opening the stream is what creates the file; it stays empty.
  std::ofstream(exe) << "";
  update::set_executable_for_tests(exe);
  // The server streams the image from disk, so the process's memory is the download's own.
  test_support::HttpsTestServer server([&](const test_support::HttpsRequest&,
                                           test_support::ReplyWriter& reply) {
    std::ifstream in(image.image, std::ios::binary);
    reply.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kImageBytes) + "\r\n\r\n");
    // read() fails on a partial last piece, which would then not be sent. The image is exactly 256
    // pieces of 1 MiB, so keep its size a multiple of the piece size or the reply falls short of
    // its Content-Length.
    std::string piece(1 << 20, '\0');
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size()))) reply.write(piece);
  });
  // The offered version equals the one in the signature's trusted comment; change them together.
  const update::UpdateOffer offer{std::nullopt,         "1.0.0",         "0.0.55",
                                  server.url("/i.dmg"), image.signature, std::nullopt};
  for (auto _ : state) {
    auto saved = update::download_update(offer, nullptr);
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageBytes));
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_DownloadInstaller)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
