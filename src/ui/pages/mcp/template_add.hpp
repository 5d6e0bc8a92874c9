#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/mcp.hpp"
#include "ui/pages/mcp/template_catalogue.hpp"

// What adding a template sends, prepared on the UI thread, and the background step that sends
// it.
namespace halvane::ui::pages::mcp {

// The folder "{HOME}" stands for: USERPROFILE when set, else HOME, else empty.
std::string template_home_folder();

// The message when the runtime a local template runs with is not installed.
std::string missing_runtime_message(bool uv);

// A local template as a service: the command found at `executable`, the variables with "{HOME}"
// replaced by `home`, and the folders that "_PATH" variables point into.
struct LocalTemplateSave {
  api::McpProvider service;
  api::KeptValues env;
  std::vector<std::string> folders;
  // Without a home folder a folder would land at the root of the file system.
  bool home_missing = false;
};
LocalTemplateSave local_template_save(const McpTemplate& t, const std::string& executable,
                                      const std::string& home);

api::RemoteSave remote_template_save(const McpTemplate& t);

// Creates the folders (a failure is logged), then saves the service enabled; the error message
// of either, or none.
std::optional<std::string> add_local_template(const LocalTemplateSave& save);

}  // namespace halvane::ui::pages::mcp
