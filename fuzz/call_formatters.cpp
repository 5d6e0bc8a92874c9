// Tool-call arguments and results are written by AI assistants: no input may crash the
// formatters or exhaust the stack while it is parsed or printed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fmt/call_args.hpp"
#include "fmt/call_result.hpp"
#include "fmt/json_texts.hpp"
#include "fmt/result_lists.hpp"
#include "fmt/shell_quote.hpp"

namespace {

constexpr std::string_view kTools[] = {"run_shell",
                                       "run_script",
                                       "run_process",
                                       "mcp_tool",
                                       "read_files",
                                       "observe_jobs",
                                       "edit_project_files",
                                       "search_and_read",
                                       "plugin_tool",
                                       "search_project_texts",
                                       "wait_for_job_readiness",
                                       "call_runtime_tool"};

}  // namespace

// Passes the same bytes to the formatters as arguments and as result, and discards what they
// return, since a crash is what the run looks for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  api::CallEvent call;
  // The input's size picks the other fields, so a given input replays the same way. Size 25 gives
  // `run_script` (25 % 12 = 1), state `error` and a project, but no exit code.
  call.tool = kTools[size % std::size(kTools)];
  call.state = size % 3 == 0 ? "ok" : "error";
  if (size % 5 == 0) call.project = "p";
  if (size % 7 == 0) call.exit_code = 1;
  call.args = input;
  call.result = std::string(input);

  fmt::format_call_args(call);
  fmt::format_call_result(call);
  fmt::format_result_lists(call);
  fmt::pretty_json_text(input);
  const std::string quoted = fmt::shell_quote(input);
  // Quoting may add characters but must not lose length; the trap turns a shorter result into a
  // crash that the fuzzer reports.
  if (quoted.size() < input.size()) __builtin_trap();
  return 0;
}
