#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

// The memory files the core hands to assistants: one global file of personal preferences, and
// per project a shared `.agents/MEMORY.md` and this computer's `.agents/MEMORY.local.md`.
namespace api {

// The template a new file starts from, per save target.
struct MemTemplates {
  std::string project;
  std::string local;
  std::string global;

  static constexpr std::string_view kName = "MemTemplates";
  static constexpr auto fields() {
    return std::tuple{field("project", &MemTemplates::project),
                      field("local", &MemTemplates::local), field("global", &MemTemplates::global)};
  }
  bool operator==(const MemTemplates&) const = default;
};

struct MemFile {
  std::string path;
  bool exists = false;
  std::string revision;  // sent back as `base_revision` when the content is saved
  std::uint64_t chars = 0;
  std::uint64_t bytes = 0;
  std::optional<std::int64_t> modified_ms;
  std::string content;
  std::optional<std::string> error;  // why the core did not read the file

  static constexpr std::string_view kName = "MemFile";
  static constexpr auto fields() {
    return std::tuple{
        field("path", &MemFile::path),         field("exists", &MemFile::exists),
        field("revision", &MemFile::revision), field("chars", &MemFile::chars),
        field("bytes", &MemFile::bytes),       field("modified_ms", &MemFile::modified_ms),
        field("content", &MemFile::content),   field("error", &MemFile::error)};
  }
  bool operator==(const MemFile&) const = default;
};

struct MemoryInfo {
  bool enabled = false;
  bool auto_inject = false;
  std::uint64_t max_bytes = 0;  // 0: no limit is checked
  MemTemplates templates;
  MemFile global;
  std::optional<MemFile> shared;
  std::optional<MemFile> local;

  static constexpr std::string_view kName = "MemoryInfo";
  static constexpr auto fields() {
    return std::tuple{
        field("enabled", &MemoryInfo::enabled),     field("auto_inject", &MemoryInfo::auto_inject),
        field("max_bytes", &MemoryInfo::max_bytes), field("templates", &MemoryInfo::templates),
        field("global", &MemoryInfo::global),       field("shared", &MemoryInfo::shared),
        field("local", &MemoryInfo::local)};
  }
  bool operator==(const MemoryInfo&) const = default;
};

struct MemSaved {
  std::string revision;

  static constexpr std::string_view kName = "MemSaved";
  static constexpr auto fields() { return std::tuple{field("revision", &MemSaved::revision)}; }
  bool operator==(const MemSaved&) const = default;
};

// Save targets: the project's shared file, this computer's file, the global file.
inline constexpr std::string_view kMemoryTargetProject = "project";
inline constexpr std::string_view kMemoryTargetLocal = "local";
inline constexpr std::string_view kMemoryTargetGlobal = "global";

// `project` is a project's id, or none for the global file alone; it is always sent, as null
// when none.

// POST /v1/memory {"project"}.
std::expected<MemoryInfo, ApiError> get_memory(std::optional<std::string_view> project);

// POST /v1/memory/save {"project", "target", "content", "base_revision"}: the whole new text
// over the revision the edit started from; the empty text removes the file.
std::expected<MemSaved, ApiError> save_memory(std::optional<std::string_view> project,
                                              std::string_view target, std::string_view content,
                                              std::string_view base_revision);

// A save or delete refused because the file changed since it was loaded: the core's message asks
// the user to reload.
bool save_asks_reload(std::string_view message);

// PUT /v1/memory/settings {"enabled", "auto_inject"}: none is sent as null.
std::expected<Json, ApiError> set_memory_settings(std::optional<bool> enabled,
                                                  std::optional<bool> auto_inject);

// POST /v1/memory/open {"project"}: the core shows the memory files' folder.
std::expected<Json, ApiError> open_memory_file(std::optional<std::string_view> project);

}  // namespace api
