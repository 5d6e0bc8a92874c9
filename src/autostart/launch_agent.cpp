/*
 * Builds the login property list for an executable and puts it in the user's LaunchAgents folder.
 * The text is made in memory, written to a temporary file beside the target, then renamed over it.
 * System error codes travel up to the outermost writer, which logs the cause and returns a
 * sentence for the user instead. The overloads without an argument use the running executable's
 * path.
 */
#include "autostart/launch_agent.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/utf8_lossy.hpp"
#include "platform/executable_path.hpp"
#include "product.hpp"
#include "sys/log.hpp"

namespace autostart {
namespace {

// Escapes in a single pass over the input, so the ampersand of an inserted entity is not escaped
// again: "A&B" becomes "A&amp;B".
std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string plist_file_name() { return std::string(product::kClientIdentifier) + ".plist"; }

std::expected<void, std::error_code> write_file(const std::filesystem::path& path,
                                                const std::string& content) {
  // Truncation clears what an interrupted earlier attempt may have left under the same temporary
  // name. The umask narrows the 0666 mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at the first unwritten byte. Empty
  // content skips it and leaves an empty file.
  while (done < content.size()) {
    const auto wrote = ::write(fd, content.data() + done, content.size() - done);
    // A signal arrived before anything was written; the same range is tried again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      // Saved before close, which may overwrite errno.
      const std::error_code error(errno, std::generic_category());
      ::close(fd);
      return std::unexpected(error);
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Some file systems report a failed write as late as close. Failing here keeps a possibly
  // incomplete file from being renamed into place.
  if (::close(fd) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return {};
}

std::expected<void, std::error_code> put_in_place(const std::filesystem::path& folder,
                                                  const std::filesystem::path& temporary,
                                                  const std::string& content) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(error);
  if (auto written = write_file(temporary, content); !written) return written;
  // Both names lie in the same folder, so the rename normally stays within one file system and
  // replaces an existing target in one step.
  std::filesystem::rename(temporary, folder / plist_file_name(), error);
  if (error) return std::unexpected(error);
  return {};
}

}  // namespace

std::optional<std::filesystem::path> launch_agents_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home) / "Library" / "LaunchAgents";
}

std::optional<std::filesystem::path> launch_agent_plist_path() {
  auto folder = launch_agents_folder();
  if (!folder) return std::nullopt;
  return *folder / plist_file_name();
}

// The path is made valid UTF-8 first and escaped second; the identifier goes in unescaped, so it
// must hold no XML markup. The output has to stay the same for the same path, because the refresh
// at start compares it with the file byte for byte.
std::string launch_agent_plist_text(const std::filesystem::path& exe) {
  const std::string id(product::kClientIdentifier);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "    <key>Label</key><string>" +
         id +
         "</string>\n"
         "    <key>ProgramArguments</key>\n"
         "    <array><string>" +
         xml_escaped(text::utf8_lossy(exe.native())) +
         "</string><string>--minimized</string></array>\n"
         "    <key>RunAtLoad</key><true/>\n"
         "    <key>LimitLoadToSessionType</key><string>Aqua</string>\n"
         "</dict>\n"
         "</plist>\n";
}

std::string launch_agent_plist_text() {
  return launch_agent_plist_text(platform::current_exe_path());
}

std::expected<void, std::string> write_launch_agent(const std::filesystem::path& exe) {
  const auto folder = launch_agents_folder();
  if (!folder) return std::unexpected("找不到用户文件夹，无法设置登录时自动启动。");
  const auto temporary = *folder / ("." + plist_file_name() + ".tmp");
  // Any failed step may leave the temporary file behind. Its removal is best effort and cannot
  // hide the first error, which is still the one logged.
  if (auto placed = put_in_place(*folder, temporary, launch_agent_plist_text(exe)); !placed) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    sys::desktop_log("写入开机自启失败:" + placed.error().message());
    return std::unexpected("设置登录时自动启动没有成功，请稍后重试。");
  }
  return {};
}

std::expected<void, std::string> write_launch_agent() {
  return write_launch_agent(platform::current_exe_path());
}

}  // namespace autostart
