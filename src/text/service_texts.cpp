/*
 * Maps the service's status words to Chinese labels. The api classifiers turn a word into an
 * enumerator; for Other the switch falls through to the return of the original text.
 */
#include "text/service_texts.hpp"

#include "api/service_words.hpp"

namespace text {

std::string runtime_readiness_text(std::string_view runtime) {
  if (runtime.empty()) return "—";
  // Tested before the switch, so this label wins over whatever runtime_word would answer.
  if (api::runtime_uninitialized(runtime)) return "未准备";
  switch (api::runtime_word(runtime)) {
    case api::Runtime::Ready:
      return "已就绪";
    case api::Runtime::Failed:
      return "启动失败";
    case api::Runtime::Preparing:
      return "准备中";
    case api::Runtime::Other:
      break;
  }
  return std::string(runtime);
}

std::string runtime_state_text(std::string_view state) {
  if (state.empty()) return "—";
  // With no default label, compilers that check enum switches can report an enumerator left
  // without a text.
  switch (api::service_state_word(state)) {
    case api::ServiceState::Starting:
      return "启动中";
    case api::ServiceState::Stopped:
      return "未运行";
    case api::ServiceState::Running:
      return "运行中";
    case api::ServiceState::Backoff:
      return "正在重启";
    case api::ServiceState::Other:
      break;
  }
  return std::string(state);
}

}  // namespace text
