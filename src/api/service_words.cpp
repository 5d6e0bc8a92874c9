/*
 * Turns the raw status words for the runtime and its services into enum values through word_of,
 * with Other as the fallback for text outside the tables.
 */
#include "api/service_words.hpp"

#include "api/words.hpp"

namespace api {

Runtime runtime_word(std::string_view runtime) {
  return word_of(
      runtime, Runtime::Other,
      {{"preparing", Runtime::Preparing}, {"ready", Runtime::Ready}, {"failed", Runtime::Failed}});
}

// Tests the raw text because the table in runtime_word has no entry for this word.
bool runtime_uninitialized(std::string_view runtime) { return runtime == "uninitialized"; }

ServiceState service_state_word(std::string_view state) {
  return word_of(state, ServiceState::Other,
                 {{"starting", ServiceState::Starting},
                  {"running", ServiceState::Running},
                  {"stopped", ServiceState::Stopped},
                  {"backoff", ServiceState::Backoff}});
}

}  // namespace api
