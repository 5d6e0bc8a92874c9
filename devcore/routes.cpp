/*
 * Collects route installers at start-up, stores the handlers they add, and gives handlers helpers
 * for reading a call, building replies and logging. The DEVCORE_ROUTES macro calls register_routes
 * while statics are initialised; install_all_routes later passes one Routes object through each
 * installer, which fills its route and tick lists. The log path is shared state under log_mutex
 * and stays empty until set_dev_log_dir is called.
 */
#include "routes.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <mutex>

namespace devcore {
namespace {

// A function-local static exists from the first call on, so it is ready whichever source file's
// statics are initialised first.
std::vector<RouteInstaller>& installers() {
  static std::vector<RouteInstaller> list;
  return list;
}

std::mutex log_mutex;
std::filesystem::path log_file;

}  // namespace

std::optional<std::string> Call::query_value(const std::string& name) const {
  const auto found = query.find(name);
  if (found == query.end()) return std::nullopt;
  return found->second;
}

const Json& Call::body_member(const std::string& key) const {
  // Returned by reference when there is nothing to return, so it has to outlive the call;
  // otherwise the reference points into this Call's body.
  static const Json kAbsent;
  if (!body || !body->is_object()) return kAbsent;
  const auto member = body->find(key);
  return member == body->end() ? kAbsent : *member;
}

std::optional<std::string> Call::body_text(const std::string& key) const {
  const auto& member = body_member(key);
  if (!member.is_string()) return std::nullopt;
  return member.get<std::string>();
}

std::optional<bool> Call::body_bool(const std::string& key) const {
  const auto& member = body_member(key);
  if (!member.is_boolean()) return std::nullopt;
  return member.get<bool>();
}

Reply Reply::ok(Json body) { return Reply{200, std::move(body), false}; }

Reply Reply::error(int status, std::string_view code, std::string_view message) {
  return Reply{status, Json{{"error", {{"code", code}, {"message", message}}}}, false};
}

Reply Reply::invalid_request(std::string_view message) {
  return error(400, "invalid_request", message);
}

Reply Reply::done() { return ok({{"ok", true}}); }

Reply Reply::signed_out() { return error(401, "unauthorized", "请先登录。"); }

void Routes::get(std::string pattern, Handler handler) {
  routes_.push_back({"GET", std::move(pattern), std::move(handler)});
}
void Routes::post(std::string pattern, Handler handler) {
  routes_.push_back({"POST", std::move(pattern), std::move(handler)});
}
void Routes::put(std::string pattern, Handler handler) {
  routes_.push_back({"PUT", std::move(pattern), std::move(handler)});
}
void Routes::del(std::string pattern, Handler handler) {
  routes_.push_back({"DELETE", std::move(pattern), std::move(handler)});
}
void Routes::every_second(std::function<void()> tick) { ticks_.push_back(std::move(tick)); }

// The result only gives the macro's static bool something to be initialised with.
bool register_routes(RouteInstaller installer) {
  installers().push_back(installer);
  return true;
}

void install_all_routes(Routes& routes) {
  for (auto installer : installers()) installer(routes);
}

void set_dev_log_dir(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  std::filesystem::create_directories(data_dir / "logs", ignored);
  ::chmod((data_dir / "logs").c_str(), 0700);
  std::lock_guard lock(log_mutex);
  log_file = data_dir / "logs" / "halvane-core.log";
}

void dev_log(std::string_view message) {
  // Held across both writes, so lines from different threads do not mix.
  std::lock_guard lock(log_mutex);
  std::cerr << "halvane-core: " << message << std::endl;
  if (!log_file.empty()) std::ofstream(log_file, std::ios::app) << message << '\n';
}

}  // namespace devcore
