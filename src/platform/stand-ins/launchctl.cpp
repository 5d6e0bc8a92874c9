// Stands in for the macOS service manager's command-line tool, for the login item. It keeps which
// jobs the user enabled or disabled in a state file (HALVANE_LAUNCHCTL_STATE, else
// ~/.local/state/halvane-launchctl.json) and answers "print-disabled" in the real tool's format.
// Tests make it misbehave: HALVANE_LAUNCHCTL_HANG=1 never answers, HALVANE_LAUNCHCTL_EXIT=<n>
// ends with that status before doing anything.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/invocation_log.hpp"

namespace {

using Json = nlohmann::ordered_json;
constexpr int kUsage = 64;

// An empty variable counts as unset. Without HOME the path begins at ".local", relative to the
// working directory.
std::filesystem::path state_path() {
  if (const char* path = std::getenv("HALVANE_LAUNCHCTL_STATE"); path != nullptr && *path != 0) {
    return path;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".local" / "state" /
         "halvane-launchctl.json";
}

// A missing, unparsable or non-object file reads as an empty object, so the first call needs no
// set-up. With exceptions off, parse returns a discarded value, which is_object() turns down.
Json read_state() {
  std::ifstream in(state_path());
  if (!in) return Json::object();
  auto state = Json::parse(in, nullptr, false);
  return state.is_object() ? state : Json::object();
}

// Writes a ".tmp" neighbour and renames it over the state file, so a reader finds the old text or
// the new one. The inner block closes the stream before the rename.
bool write_state(const Json& state) {
  const auto path = state_path();
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  const auto temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << state.dump(2) << '\n';
    if (!out) return false;
  }
  // Sets the error code anew, so a folder error from above does not linger; that case already
  // shows as a failed stream.
  std::filesystem::rename(temporary, path, ignored);
  return !ignored;
}

int print_disabled(std::string_view domain) {
  const auto state = read_state();
  std::string out = "disabled services = {\n";
  // An unknown domain leaves the list empty and still ends with 0.
  if (auto jobs = state.find(domain); jobs != state.end() && jobs->is_object()) {
    for (const auto& [label, value] : jobs->items()) {
      out += "\t\"" + label + "\" => " + value.get<std::string>() + "\n";
    }
  }
  out += "}\n\nlogin item associations = {\n}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}

// "enable gui/501/app.example.job": the label follows the domain's last "/".
int set_job(std::string_view target, bool enabled) {
  // In "gui/501/app.example.job" the slash is at 7, which gives the domain "gui/501". A target
  // with nothing before or after its last slash is refused.
  const auto slash = target.rfind('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == target.size()) {
    std::fputs("Unrecognized target specifier.\n", stderr);
    return kUsage;
  }
  auto state = read_state();
  auto& jobs = state[std::string(target.substr(0, slash))];
  // A domain seen for the first time comes back from [] as null and must become an object before
  // it can take a label.
  if (!jobs.is_object()) jobs = Json::object();
  jobs[std::string(target.substr(slash + 1))] = enabled ? "enabled" : "disabled";
  return write_state(state) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Logged ahead of the switches below, so tests also see the calls that hang or fail.
  stand_in::record_invocation("launchctl", argc, argv);
  if (const char* hang = std::getenv("HALVANE_LAUNCHCTL_HANG"); hang != nullptr && *hang != 0) {
    // pause() returns after a handled signal, hence the loop.
    for (;;) ::pause();
  }
  if (const char* code = std::getenv("HALVANE_LAUNCHCTL_EXIT"); code != nullptr && *code != 0) {
    return std::atoi(code);
  }
  if (argc != 3) {
    std::fputs("Usage: launchctl <subcommand> ... | help [subcommand]\n", stderr);
    return kUsage;
  }
  const std::string_view command = argv[1];
  if (command == "print-disabled") return print_disabled(argv[2]);
  if (command == "enable") return set_job(argv[2], true);
  if (command == "disable") return set_job(argv[2], false);
  std::fprintf(stderr, "Unrecognized subcommand: %s\n", argv[1]);
  return kUsage;
}
