#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/devices.hpp"
#include "api/projects.hpp"
#include "api/status.hpp"

// Texts about the account's computers and the projects that tool calls name.
namespace text {

struct SlotNotice {
  std::string title;
  std::string body;
  std::optional<std::string> hint;
};

// What registering this computer runs into: no slots at all, no changes left, or the count.
SlotNotice device_slot_notice(const api::Status& status, std::int64_t limit, std::int64_t count);

// The project line of a computer in the device list; none when no computer reports projects.
std::optional<std::string> device_projects_text(bool announced,
                                                const std::vector<api::DeviceProject>& projects,
                                                std::optional<std::int64_t> total,
                                                bool any_device_announces);

// The confirmation text for deleting a computer. `used` and `allowed` are the computer changes
// of the last 30 days, when the account is known.
std::string delete_device_warning(std::string_view name, bool this_device, bool online,
                                  std::optional<std::int64_t> used,
                                  std::optional<std::int64_t> allowed, bool address_kept);

// The projects that deleting a computer removes; none when it has none.
std::optional<std::string> join_names(const std::vector<api::DeviceProject>& projects,
                                      std::int64_t total);

std::vector<std::string> project_names_collect(const std::vector<api::DeviceProject>& projects,
                                               std::size_t n);

// "agent:<agent>:<key>" references name a project by key.
std::string project_ref_key(std::string_view ref);

// The key, with a lower-case UUID shortened to its first 8 characters.
std::string project_ref_label(std::string_view ref);

// The name of the project a reference points at (by id, key or name), else its label.
std::string project_label(const std::optional<std::vector<api::Project>>& projects,
                          std::string_view ref);

// The non-empty parts joined with " · ": an absent part leaves no separator behind.
std::string dotted_line(const std::vector<std::string>& parts);

// "1.4.2 · 3f9a2c1" from a component's version output.
std::string component_version_line(std::string_view version);

}  // namespace text
