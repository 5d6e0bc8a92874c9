/*
 * Turns the argument list and two environment variables into an Options value, or into a message
 * for the first thing wrong. Switches stand alone, other flags consume the next argument, and the
 * environment is consulted only after the whole list has parsed.
 */
#include "options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace devcore {
namespace {

std::optional<long long> number(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be one number: "12x" stops early, an overflow sets the error, and both
  // give none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& flag = args[i];
    if (flag == "--ignore-term") {
      options.ignore_term = true;
      continue;
    }
    if (flag == "--simulate") {
      options.simulate = true;
      continue;
    }
    if (i + 1 >= args.size()) return std::unexpected(flag + " needs a value");
    // Advancing i here keeps the loop from reading the value as a flag.
    const auto& value = args[++i];
    if (flag == "--data-dir") {
      options.data_dir = value;
    } else if (flag == "--require-datadir-protocol") {
      if (value != "1") return std::unexpected("unsupported data-directory protocol " + value);
    } else if (flag == "--datadir-budget-ms") {
      const auto ms = number(value);
      if (!ms || *ms < 1 || *ms > 60000) return std::unexpected("--datadir-budget-ms out of range");
      options.datadir_budget_ms = static_cast<std::uint32_t>(*ms);
    } else if (flag == "--exit-with") {
      const auto status = number(value);
      if (!status || *status < 0 || *status > 255) return std::unexpected("bad --exit-with");
      options.exit_with = static_cast<int>(*status);
    } else {
      return std::unexpected("unknown argument " + flag);
    }
  }
  // The variable can only switch simulation on; any value but 1 leaves the flag as parsed.
  if (const char* simulate = std::getenv("HALVANE_DEVCORE_SIMULATE");
      simulate != nullptr && std::string_view(simulate) == "1") {
    options.simulate = true;
  }
  // An empty --data-dir value falls back to the environment as well.
  if (options.data_dir.empty()) {
    const char* home = std::getenv("OSTREL_HOME");
    if (home == nullptr || *home == '\0') return std::unexpected("--data-dir is missing");
    options.data_dir = home;
  }
  return options;
}

}  // namespace devcore
