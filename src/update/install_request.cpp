#include "update/install_request.hpp"

#include "datadir/guard.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/instance_role.hpp"

namespace update {

std::expected<void, std::string> request_update_install(const std::filesystem::path& staged) {
  const auto& data_dir = datadir::require_data_home().data_dir;
  // Runs apart from the UI thread, so the wait for the host's check holds up nothing.
  if (ipc::send_command(data_dir, ipc::kHostRole, "install\n" + staged.string(),
                        kInstallReplyTimeout)) {
    return {};
  }
  return std::unexpected(
      std::string("没能完成更新。请退出 Halvane，从「应用程序」重新打开后再试。"));
}

}  // namespace update
