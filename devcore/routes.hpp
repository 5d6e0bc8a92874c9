#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dev_state.hpp"

// The development core's endpoints. Each domain lives in one file, routes_<domain>.cpp, that
// installs its handlers with DEVCORE_ROUTES; nothing else needs an edit to add one:
//
//   DEVCORE_ROUTES(projects) {
//     routes.get("/v1/projects", [&state = routes.state](const devcore::Call&) {
//       return devcore::Reply::ok(state.read([](const devcore::Json& doc) { ... }));
//     });
//   }
namespace devcore {

// One request, already past the bearer check.
struct Call {
  std::string method;
  std::string path;
  // The captures of the route's pattern, e.g. the id of "/v1/devices/([^/]+)".
  std::vector<std::string> params;
  std::map<std::string, std::string> query;
  // None for an empty body; a body that is not JSON never reaches a handler.
  std::optional<Json> body;

  std::optional<std::string> query_value(const std::string& name) const;
  // A member of the body object, if the body has it with that type.
  std::optional<std::string> body_text(const std::string& key) const;
  std::optional<bool> body_bool(const std::string& key) const;
  // A member of the body object as sent; null when the body is no object or lacks it.
  const Json& body_member(const std::string& key) const;
};

struct Reply {
  int status = 200;
  Json body = Json::object();
  // Sent with chunked transfer encoding, as the real core may.
  bool chunked = false;

  static Reply ok(Json body = Json::object());
  // The core's error reply: {"error":{"code":...,"message":...}}.
  static Reply error(int status, std::string_view code, std::string_view message);
  static Reply invalid_request(std::string_view message);
  // {"ok":true}, the answer of a command that has nothing else to say.
  static Reply done();
  static Reply signed_out();
};

class Routes {
 public:
  using Handler = std::function<Reply(const Call&)>;
  struct Route {
    std::string method;
    std::string pattern;  // a regular expression over the whole path
    Handler handler;
  };

  Routes(DevState& state, std::filesystem::path data_dir, bool simulate = false,
         std::string gateway_url = {})
      : state(state),
        data_dir(std::move(data_dir)),
        simulate(simulate),
        gateway_url(std::move(gateway_url)) {}

  void get(std::string pattern, Handler handler);
  void post(std::string pattern, Handler handler);
  void put(std::string pattern, Handler handler);
  void del(std::string pattern, Handler handler);
  // Runs once a second on the core's ticker thread, for simulated progress.
  void every_second(std::function<void()> tick);

  const std::vector<Route>& routes() const { return routes_; }
  const std::vector<std::function<void()>>& ticks() const { return ticks_; }

  DevState& state;
  const std::filesystem::path data_dir;
  // Started with --simulate: domains may invent activity on their ticks.
  const bool simulate;
  // Where the simulated service's loopback side serves (authorisation pages, sample servers).
  const std::string gateway_url;

 private:
  std::vector<Route> routes_;
  std::vector<std::function<void()>> ticks_;
};

using RouteInstaller = void (*)(Routes&);

// Collects the installers of every routes_<domain>.cpp at start-up; `install_all_routes`
// then runs them.
bool register_routes(RouteInstaller installer);
void install_all_routes(Routes& routes);

// A line for the developer: standard error and logs/halvane-core.log in the data home.
void dev_log(std::string_view message);
void set_dev_log_dir(const std::filesystem::path& data_dir);

}  // namespace devcore

#define DEVCORE_ROUTES(domain)                                      \
  static void install_##domain##_routes(::devcore::Routes& routes); \
  [[maybe_unused]] static const bool domain##_routes_registered =   \
      ::devcore::register_routes(&install_##domain##_routes);       \
  static void install_##domain##_routes(::devcore::Routes& routes)
