/*
 * Builds the JSON bodies for the skill operations and sends them through the shared request
 * helpers. Operations whose reply has a record type go through request_record, which decodes it;
 * the open and set calls use request_json and hand back the plain value. Both create operations
 * meet in create_skill and differ only in path and in the key that names the target. Nothing is
 * kept between calls, and failures come back as ApiError.
 */
#include "api/skills.hpp"

#include "api/request.hpp"

namespace api {
namespace {

// Used only by list_global_skills; the other calls here wait the default time.
constexpr std::uint64_t kGlobalListTimeoutSecs = 30;

}  // namespace

std::expected<ProjectSkills, ApiError> list_project_skills(std::string_view id) {
  // The inner pair starts with a string, so the braces build the object {"id": ...} and not an
  // array.
  return request_record<ProjectSkills>("POST", "/v1/projects/skills/list", Json{{"id", id}},
                                       kDefaultReadTimeoutSecs);
}

std::expected<CreatedSkill, ApiError> create_project_skill(std::string_view id,
                                                           std::string_view name,
                                                           std::string_view description) {
  return create_skill("/v1/projects/skills/create",
                      Json{{"id", id}, {"name", name}, {"description", description}});
}

std::expected<Json, ApiError> open_project_skills(std::string_view id) {
  return request_json("POST", "/v1/projects/skills/open", Json{{"id", id}},
                      kDefaultReadTimeoutSecs);
}

std::expected<GlobalSkills, ApiError> list_global_skills() {
  return request_record<GlobalSkills>("GET", "/v1/skills/list", std::nullopt,
                                      kGlobalListTimeoutSecs);
}

std::expected<CreatedSkill, ApiError> create_global_skill(std::string_view root,
                                                          std::string_view name,
                                                          std::string_view description) {
  return create_skill("/v1/skills/create",
                      Json{{"root", root}, {"name", name}, {"description", description}});
}

std::expected<InstalledSkill, ApiError> install_skill(std::optional<std::string_view> root,
                                                      std::string_view name,
                                                      std::string_view content) {
  Json body = Json::object();
  // The key is sent even without a folder, as an explicit null. An empty string_view is still a
  // value and goes out as "", so callers must pass nullopt to ask for the default folder.
  body["root"] = root ? Json(*root) : Json(nullptr);
  body["name"] = name;
  body["content"] = content;
  return request_record<InstalledSkill>("POST", "/v1/skills/install", body,
                                        kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> open_skill_root(std::string_view root) {
  return request_json("POST", "/v1/skills/open", Json{{"root", root}}, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> set_skill_roots(const std::vector<std::string>& roots) {
  Json body = Json::object();
  // Set before the loop so that an empty list still sends {"roots": []}, which replaces the list
  // with none, instead of a body without the key.
  body["roots"] = Json::array();
  for (const auto& root : roots) body["roots"].push_back(root);
  return request_json("PUT", "/v1/skills/roots", body, kDefaultReadTimeoutSecs);
}

std::expected<CreatedSkill, ApiError> create_skill(std::string_view path, const Json& body) {
  return request_record<CreatedSkill>("POST", path, body, kDefaultReadTimeoutSecs);
}

}  // namespace api
