#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dev_state.hpp"

namespace devcore {

// Moves the activity on once a second: jobs asked to stop end, simulated calls and jobs run
// their course, and with `inventing` a new call starts on every tick from a fixed cycle of
// scenes, so running, finished and failed calls and jobs all appear within a few seconds.
class ActivitySimulation {
 public:
  explicit ActivitySimulation(bool inventing) : inventing_(inventing) {}

  bool has_work(const Json& document) const;
  // Under the state's lock.
  void tick(Json& document);

 private:
  struct Pending {
    int ticks_left = 0;
    Json ending;  // members the call or job takes when it ends
  };

  void start_scene(Json& document);
  void advance_calls(Json& record);
  void advance_jobs(Json& record);

  bool inventing_;
  std::uint64_t scene_ = 0;
  std::map<std::uint64_t, Pending> calls_;
  std::map<std::string, Pending> jobs_;
};

}  // namespace devcore
