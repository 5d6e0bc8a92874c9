// What the core reports about itself, and the diagnostics package: a tar archive under
// diagnostics/ in the data home with the versions, the state without secrets and the recent
// logs with tokens and MCP addresses hidden, selected in the file manager once written.
#include <sys/stat.h>
#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include "account_record.hpp"
#include "mcp_services.hpp"
#include "platform/tool_paths.hpp"
#include "product.hpp"
#include "routes.hpp"
#include "sys/child.hpp"
#include "tar_archive.hpp"
#include "text/masking.hpp"
#include "this_device.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

// Only the end of a long log goes into the package.
constexpr std::size_t kLogTailBytes = 256 * 1024;

// The last two entries are worked out from the state document, and the others are fixed strings. A
// document without an account and without a registration gives "empty" and "absent".
Json startup_states(const Json& document) {
  return {{"data_dir", "ok"},
          {"migration", "none"},
          {"engine_port", "ok"},
          {"login_store", devcore::signed_in_account(document) ? "signed_in" : "empty"},
          {"device_credentials", devcore::registered_here(document) ? "present" : "absent"}};
}

// Serves both the GET route and diagnostics.json in the package. package() writes this object
// without passing it through mask_secrets, so a field added here is exported exactly as it stands.
Json diagnostics(const devcore::Routes& routes, const Json& document) {
  // Zero-filled so that sysname and machine are empty strings, not garbage, should uname fail,
  // since its result is not looked at.
  utsname system{};
  ::uname(&system);
  std::string os = system.sysname;
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF. "Darwin" comes out as "darwin".
  for (auto& c : os) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {{"core_version", product::kVersion},
          {"lumaport_version", "dev"},
          {"os", os},
          {"arch", system.machine},
          {"gateway_url", routes.gateway_url},
          {"data_dir", routes.data_dir.string()},
          {"logs_dir", (routes.data_dir / "logs").string()},
          {"local_api_listen", "127.0.0.1:7616"},
          {"lumaport_listen", ""},
          {"startup", startup_states(document)}};
}

// Reads the whole file and then drops the front, so a log of 300 KiB loses its first 44 KiB. The
// cut counts bytes, so the first line kept may be a partial one. A file that cannot be opened
// gives an empty string.
std::string tail_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto content = text.str();
  if (content.size() > kLogTailBytes) content.erase(0, content.size() - kLogTailBytes);
  return content;
}

// Builds the archive contents in memory, as strings that no longer depend on the document.
std::vector<devcore::ArchiveEntry> package(const devcore::Routes& routes, const Json& document) {
  Json services = Json::array();
  const auto& mcp = DevState::section(document, "mcp");
  for (const auto& service : mcp.value("services", Json::array())) {
    services.push_back(devcore::service_view(service));
  }
  std::vector<devcore::ArchiveEntry> entries = {
      {"diagnostics.json", diagnostics(routes, document).dump(2) + "\n"},
      {"status.json", text::mask_secrets(DevState::section(document, "status").dump(2)) + "\n"},
      {"mcp-services.json", text::mask_secrets(services.dump(2)) + "\n"}};
  // With the error code, a logs folder that cannot be opened gives an empty range instead of an
  // exception, and the package then holds just the three JSON files.
  std::error_code ignored;
  for (const auto& log : std::filesystem::directory_iterator(routes.data_dir / "logs", ignored)) {
    // extension() looks at the last dot only, so "core.log" is taken while "core.log.1", whose
    // extension is ".1", is left out.
    if (!log.is_regular_file() || log.path().extension() != ".log") continue;
    entries.push_back(
        {"logs/" + log.path().filename().string(), text::mask_secrets(tail_of(log.path()))});
  }
  return entries;
}

std::string package_name() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // The finished name has 39 characters and a terminator, which fits; a longer prefix has to stay
  // within this size.
  char name[64];
  std::strftime(name, sizeof name, "halvane-diagnostics-%Y%m%d-%H%M%S.tar", &local);
  return name;
}

// Selects the package in the file manager as the real core does with Finder. When the tool does
// not run to success the client copies the path instead.
bool reveal(const std::filesystem::path& package) {
  sys::SpawnOptions options;
  options.program = platform::tool_path(platform::Tool::open);
  options.args = {"-R", package.string()};
  options.out = sys::Stdio::null;
  options.err = sys::Stdio::null;
  auto child = sys::spawn(options);
  if (!child) {
    devcore::dev_log("diagnostics package not revealed: " + child.error().message());
    return false;
  }
  // Blocks the export request until the tool exits. A failed wait and an unsuccessful exit both
  // give false.
  const auto status = child->wait();
  return status && status->success();
}

}  // namespace

DEVCORE_ROUTES(diagnostics) {
  // The handlers hold routes by reference, so it has to outlive them.
  routes.get("/v1/diagnostics", [&routes](const Call&) {
    return Reply::ok(routes.state.read(
        [&routes](const Json& document) { return diagnostics(routes, document); }));
  });

  routes.post("/v1/diagnostics/export", [&routes](const Call&) {
    // The entries are collected inside the read callback, while writing the archive and starting
    // the file manager come after it has returned.
    const auto entries =
        routes.state.read([&routes](const Json& document) { return package(routes, document); });
    const auto folder = routes.data_dir / "diagnostics";
    // The folder usually exists after the first export, which is no error here. The outcome of
    // write_tar decides the reply.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
    const auto path = folder / package_name();
    if (auto written = devcore::write_tar(path, entries); !written) {
      devcore::dev_log("diagnostics package not written: " + written.error());
      return Reply::error(500, "export_failed", "诊断包写入失败。");
    }
    devcore::dev_log("diagnostics package written to " + path.string());
    // The archive is already complete at this point, so a failed reveal still answers with success
    // and sets only "opened" to false.
    return Reply::ok({{"path", path.string()}, {"opened", reveal(path)}});
  });
}
