/*
 * Builds the sentences about an account's computers and resolves the project references that tool
 * calls carry. The slot notice, project line and deletion warning are each chosen from counts and
 * flags passed in by the caller. Project names pass through project_names_collect, which falls
 * back to project_ref_label, and that in turn relies on project_ref_key to strip the agent part.
 * The functions keep no state, so the result depends on the arguments alone.
 */
#include "text/device_texts.hpp"

#include "base/char_filters.hpp"
#include "base/unicode.hpp"
#include "text/joined.hpp"

namespace text {
namespace {

// Names of the first `limit` projects, then " 等 {total} 个" when they are fewer than total.
std::string names_with_total(const std::vector<api::DeviceProject>& projects, std::size_t limit,
                             std::int64_t total) {
  const auto names = project_names_collect(projects, limit);
  std::string text = joined(names, "、");
  // Compares with the names actually collected, so the count also appears when the list itself is
  // short: 3 projects, limit 5 and total 8 give three names and " 等 8 个".
  if (static_cast<std::int64_t>(names.size()) < total) {
    text += " 等 " + std::to_string(total) + " 个";
  }
  return text;
}

// Checks the shape only: 8-4-4-4-12 lower-case hex digits with dashes between the groups.
// Upper-case digits fail, so such a key is not shortened.
bool is_lower_uuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (dash_place ? c != '-' : !hex) return false;
  }
  return true;
}

// address_kept picks the promise made about the MCP address. Within each half this_device is
// tested before online, so the user's own computer gets its own warning whether or not it is
// online.
std::string first_paragraph(std::string_view name, bool this_device, bool online,
                            bool address_kept) {
  const std::string quoted = "「" + std::string(name) + "」";
  if (address_kept) {
    if (this_device) {
      return "要删除的是「这台电脑」。删除后它会立刻断开，需要重新登记才能再用。MCP 地址不会改变。";
    }
    if (online) {
      return quoted +
             "现在在线。删除后它会立刻断开。MCP 地址不会改变，已填到 AI "
             "助手里的地址继续有效。";
    }
    return "删除" + quoted +
           "后，它需要重新登记才能再用。MCP 地址不会改变，已填到 AI "
           "助手里的地址继续有效。";
  }
  if (this_device) {
    return "要删除的是「这台电脑」。删除后它的连接和 MCP "
           "地址会立刻失效，无法恢复，需要重新登记才能再用。";
  }
  if (online) return quoted + "现在在线。删除后它会立刻断开，对应的 MCP 地址永久失效，无法恢复。";
  return "删除" + quoted + "后，它对应的 MCP 地址永久失效，无法恢复。";
}

std::string limit_note(std::optional<std::int64_t> used, std::optional<std::int64_t> allowed) {
  // Without a positive allowance no figure is given, even when used is known.
  if (!allowed || *allowed <= 0) return "注意：30 天内能更换的电脑数量有限。";
  const std::string most = "注意：30 天内最多能更换 " + std::to_string(*allowed) + " 台电脑";
  if (!used) return most + "。";
  return most + "，已更换 " + std::to_string(*used) + " 台。";
}

}  // namespace

SlotNotice device_slot_notice(const api::Status& status, std::int64_t limit, std::int64_t count) {
  // A zero limit is tested first because neither waiting nor deleting a device would help then;
  // the exhausted allowance comes next, since a free slot does not lift it.
  if (limit == 0) {
    return {"无法登记电脑", "当前账号不能登记电脑（设备数量上限为 0），请联系管理员。",
            std::nullopt};
  }
  if (api::allowance_exhausted(status.bind)) {
    return {"近期更换电脑的次数已用完", "30 天内更换电脑的次数已用完，请过些天再试。",
            "需要更多次数时，请联系管理员。"};
  }
  // Ends with the parenthesis that both titles below open: count 3 and limit 5 give "3 / 5 台)".
  const std::string numbers = std::to_string(count) + " / " + std::to_string(limit) + " 台)";
  if (count < limit) {
    return {"设备数量(" + numbers, "现在有空位了，可以登记这台电脑。", std::nullopt};
  }
  return {"设备数量已满(" + numbers, "要使用这台电脑，请先删除一台不用的设备。", std::nullopt};
}

std::optional<std::string> device_projects_text(bool announced,
                                                const std::vector<api::DeviceProject>& projects,
                                                std::optional<std::int64_t> total,
                                                bool any_device_announces) {
  if (announced) {
    const auto listed = static_cast<std::int64_t>(projects.size());
    // A total smaller than the list is ignored: 4 listed projects with a total of 2 count as 4.
    const std::int64_t t = total && *total >= listed ? *total : listed;
    if (t == 0) return "没有项目";
    return "项目:" + names_with_total(projects, 20, t);
  }
  // The older-version hint needs another computer that does report projects; otherwise the line is
  // left out.
  if (any_device_announces) return "项目：暂时看不到（这台电脑的 Halvane 版本较旧）";
  return std::nullopt;
}

std::string delete_device_warning(std::string_view name, bool this_device, bool online,
                                  std::optional<std::int64_t> used,
                                  std::optional<std::int64_t> allowed, bool address_kept) {
  std::string text = first_paragraph(name, this_device, online, address_kept);
  text += "\n\n" + limit_note(used, allowed);
  if (!this_device) {
    // Ends without punctuation on purpose: the next statement adds either the address reset as a
    // last step or just the full stop.
    text +=
        "\n\n如果那台电脑还处于登录状态，有空位时它可能过一会儿自己又登记回来。"
        "电脑丢失或被盗时，请先修改账号密码，再删除它";
    text += address_kept ? "，最后点「重置 MCP 地址」。" : "。";
  }
  if (address_kept) {
    text +=
        "\n\n如果电脑丢失或地址可能泄露，删除后请到「设置 › 设备」点「重置 MCP "
        "地址」。只删除电脑不会让旧地址失效。";
  }
  text +=
      "\n\n删除电脑时，它上面的项目也会从 MCP "
      "地址里移除；等那台电脑再次联网后，这些项目才会重新出现。\n\n确定删除？";
  return text;
}

std::optional<std::string> join_names(const std::vector<api::DeviceProject>& projects,
                                      std::int64_t total) {
  // The total alone decides, not the length of the list.
  if (total == 0) return std::nullopt;
  return "将移除的项目:" + names_with_total(projects, 5, total) + "。";
}

std::vector<std::string> project_names_collect(const std::vector<api::DeviceProject>& projects,
                                               std::size_t n) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < projects.size() && i < n; ++i) {
    const auto& project = projects[i];
    names.push_back(project.name && !project.name->empty() ? *project.name
                                                           : project_ref_label(project.id));
  }
  return names;
}

std::string project_ref_key(std::string_view ref) {
  constexpr std::string_view kAgentPrefix = "agent:";
  if (ref.size() > 5 && ref.starts_with(kAgentPrefix)) {
    // The search starts behind the prefix, so it finds the colon that ends the agent part.
    // "agent:a1:web:x" gives "web:x", as later colons belong to the key; without a second colon
    // the reference is returned whole.
    const auto colon = ref.find(':', kAgentPrefix.size());
    if (colon != std::string_view::npos) return std::string(ref.substr(colon + 1));
  }
  return std::string(ref);
}

std::string project_ref_label(std::string_view ref) {
  const std::string key = project_ref_key(ref);
  return is_lower_uuid(key) ? key.substr(0, 8) + "…" : key;
}

std::string project_label(const std::optional<std::vector<api::Project>>& projects,
                          std::string_view ref) {
  if (projects) {
    const std::string key = project_ref_key(ref);
    for (const auto& project : *projects) {
      // Both sides are reduced to their keys, so a full reference also finds a project listed by
      // bare key, and the reverse. The first match in list order wins.
      if (project.id == ref || project_ref_key(project.id) == key || project.name == ref) {
        return project.name;
      }
    }
  }
  return project_ref_label(ref);
}

std::string dotted_line(const std::vector<std::string>& parts) {
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += " · ";
    line += part;
  }
  return line;
}

// For "lumaport 1.4.2 (commit 3f9a2c1d)", the name is dropped, the version ends at the space, and
// up to 7 hex digits after "commit " follow it: "1.4.2 · 3f9a2c1".
std::string component_version_line(std::string_view version) {
  const std::string_view whole = trim_white_space(version);
  std::string_view t = whole;
  if (t.starts_with("lumaport")) t = trim_white_space(t.substr(8));
  const std::string_view v = trim_white_space(t.substr(0, t.find_first_of(" (")));
  // Text that does not start with a digit is no version, so the whole trimmed input is shown, with
  // its name prefix.
  if (v.empty() || v.front() < '0' || v.front() > '9') return std::string(whole);
  constexpr std::string_view kCommit = "commit ";
  if (const auto at = t.find(kCommit); at != std::string_view::npos) {
    std::string_view after = t.substr(at + kCommit.size());
    // Stops at a second "commit ", so the hash is read only from the text right after the first.
    after = after.substr(0, after.find(kCommit));
    const std::string hash = leading_hex(after, 7);
    if (!hash.empty()) return std::string(v) + " · " + hash;
  }
  return std::string(v);
}

}  // namespace text
