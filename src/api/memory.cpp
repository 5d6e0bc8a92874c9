/*
 * Builds the JSON bodies of the memory calls and sends them through the shared request helpers.
 * Loading and saving decode the reply into a record, while the settings and open calls pass the
 * raw Json on. A save follows a load: the revision received with a file goes back as
 * `base_revision`.
 */
#include "api/memory.hpp"

#include "api/request.hpp"

namespace api {
namespace {

// Load, save and open start from this object, so they name the project alike; a save adds its own
// keys to it.
Json project_body(std::optional<std::string_view> project) {
  Json body = Json::object();
  body["project"] = or_null(project);
  return body;
}

}  // namespace

std::expected<MemoryInfo, ApiError> get_memory(std::optional<std::string_view> project) {
  return request_record<MemoryInfo>("POST", "/v1/memory", project_body(project),
                                    kDefaultReadTimeoutSecs);
}

std::expected<MemSaved, ApiError> save_memory(std::optional<std::string_view> project,
                                              std::string_view target, std::string_view content,
                                              std::string_view base_revision) {
  Json body = project_body(project);
  body["target"] = target;
  body["content"] = content;
  body["base_revision"] = base_revision;
  return request_record<MemSaved>("POST", "/v1/memory/save", body, kDefaultReadTimeoutSecs);
}

bool save_asks_reload(std::string_view message) {
  // The test is a byte search for one phrase, so a core message worded or translated differently
  // gives false.
  return message.find("重新载入") != std::string_view::npos;
}

std::expected<Json, ApiError> set_memory_settings(std::optional<bool> enabled,
                                                  std::optional<bool> auto_inject) {
  Json body = Json::object();
  body["enabled"] = or_null(enabled);
  body["auto_inject"] = or_null(auto_inject);
  return request_json("PUT", "/v1/memory/settings", body, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> open_memory_file(std::optional<std::string_view> project) {
  return request_json("POST", "/v1/memory/open", project_body(project), kDefaultReadTimeoutSecs);
}

}  // namespace api
