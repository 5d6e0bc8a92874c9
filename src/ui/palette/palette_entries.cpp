/*
 * Builds the palette's offer from the Store's state and narrows it to a query. all_palette_entries
 * runs the group builders in display order, and each appends through add_entry, which also
 * prepares the search text. filter_palette_entries splits the query into terms and keeps the
 * entries that hold them; palette_rows then puts headings between the groups that are left.
 * Nothing is remembered between calls, so an index into a filtered list holds only for the state
 * and query it was made from.
 */
#include "ui/palette/palette_entries.hpp"

#include "base/unicode.hpp"
#include "product.hpp"
#include "text/display_forms.hpp"

namespace halvane::ui::palette {
namespace {

using state::PageKind;
using state::SettingsTab;
using style::Icon;

constexpr std::optional<SettingsTab> kKeep;

Navigate to_settings(SettingsTab tab) { return {PageKind::Settings, tab}; }

void add_pages(std::vector<PaletteEntry>& list) {
  const auto g = kGroupPages;
  add_entry(list, g, Icon::home, "主页", {}, "home 首页 状态 远程访问",
            Navigate{PageKind::Home, kKeep});
  add_entry(list, g, Icon::folder, "项目", {}, "projects 目录 工作区",
            Navigate{PageKind::Projects, kKeep});
  add_entry(list, g, Icon::activity, "活动", {}, "activity 调用 记录 后台任务 命令 日志 jobs",
            Navigate{PageKind::Activity, kKeep});
  add_entry(list, g, Icon::plug, "MCP 服务", "扩展", "mcp 服务 provider 模板 导入 oauth",
            Navigate{PageKind::Mcp, kKeep});
  add_entry(list, g, Icon::book, "全局 Skill", "扩展", "skill 技能 模板",
            Navigate{PageKind::Skills, kKeep});
  add_entry(list, g, Icon::settings, "设置", {}, "settings 偏好",
            Navigate{PageKind::Settings, kKeep});
}

void add_settings_tabs(std::vector<PaletteEntry>& list, const PaletteLabels& labels) {
  const auto g = kGroupSettings;
  add_entry(list, g, Icon::user, labels.account_title, {}, "account 密码 邮箱 登录 退出 注销",
            to_settings(SettingsTab::Account));
  add_entry(list, g, Icon::monitor, "设备", {}, "device 令牌 mcp 地址 重置 来源 ip 白名单 访问记录",
            to_settings(SettingsTab::Device));
  add_entry(list, g, Icon::sliders, "通用", {}, "general 主题 外观 开机自启 自启动 通知 深色 浅色",
            to_settings(SettingsTab::General));
  add_entry(list, g, Icon::info, "关于与诊断", {}, "about 版本 更新 检查更新 诊断 日志 关于",
            to_settings(SettingsTab::About));
}

// Without a project list nothing is added. All projects go in here and the limits are applied by
// the filter, so a query can find one beyond the first six, by its path too.
void add_projects(std::vector<PaletteEntry>& list, const state::StoreState& s) {
  if (!s.projects) return;
  for (const api::Project& project : *s.projects) {
    add_entry(list, kGroupProjects, Icon::folder, project.name, text::display_path(project.path),
              "project", Navigate{PageKind::Projects, kKeep});
  }
}

// Leaves out the mode already in force: under Dark, only Light and System are offered.
void add_theme_entries(std::vector<PaletteEntry>& list, std::string_view theme) {
  using style::ThemeMode;
  const auto g = kGroupActions;
  const ThemeMode mode = style::theme_mode_from_text(theme);
  if (mode != ThemeMode::Light) {
    add_entry(list, g, Icon::sun, "切换到浅色主题", {}, "theme 主题 外观 light",
              SetTheme{ThemeMode::Light});
  }
  if (mode != ThemeMode::Dark) {
    add_entry(list, g, Icon::moon, "切换到深色主题", {}, "theme 主题 外观 dark 夜间",
              SetTheme{ThemeMode::Dark});
  }
  if (mode != ThemeMode::System) {
    add_entry(list, g, Icon::monitor, "主题跟随系统", {}, "theme 主题 外观 system 自动",
              SetTheme{ThemeMode::System});
  }
}

void add_actions(std::vector<PaletteEntry>& list, const state::StoreState& s,
                 const PaletteLabels& labels) {
  const auto g = kGroupActions;
  add_theme_entries(list, s.prefs.theme);
  // The title names what the toggle will do, so a collapsed sidebar offers to expand.
  add_entry(list, g, Icon::sidebar, s.prefs.sidebar_collapsed ? "展开侧边栏" : "收起侧边栏",
            labels.sidebar_key, "sidebar 侧栏 导航", ToggleSidebar{});
  add_entry(list, g, Icon::external, "访问官网", text::strip_https(product::kWebsite),
            "site website home 官网 主页 下载", OpenUrl{std::string(product::kWebsite)});
  if (s.update_offer) {
    add_entry(list, g, Icon::download, "更新到 " + s.update_offer->version, "发现新版本",
              "update 更新 升级 新版本", ShowUpdate{});
  } else {
    add_entry(list, g, Icon::download, "检查更新", "关于与诊断", "update 更新 升级 版本",
              to_settings(SettingsTab::About));
  }
}

// Plain substring tests, so the order of terms is free: "oauth mcp" finds the MCP entry. Both
// sides have been through text::lower_case already.
bool holds_every_term(const PaletteEntry& entry, const std::vector<std::string>& terms) {
  for (const std::string& term : terms) {
    if (entry.search_text.find(term) == std::string::npos) return false;
  }
  return true;
}

}  // namespace

void add_entry(std::vector<PaletteEntry>& list, std::string_view group, style::Icon icon,
               std::string title, std::optional<std::string> subtitle, std::string_view keywords,
               PaletteCommand command) {
  // Built before title and subtitle are moved from. Spaces part the fields and a term holds no
  // white space, so a term cannot match across two fields.
  std::string search =
      text::lower_case(title + " " + subtitle.value_or("") + " " + std::string(keywords));
  list.push_back(
      {group, icon, std::move(title), std::move(subtitle), std::move(search), std::move(command)});
}

// Each group must stay one unbroken run: palette_rows adds a heading at every change, and the
// palette uses the group's name as a row key.
std::vector<PaletteEntry> all_palette_entries(const state::StoreState& s,
                                              const PaletteLabels& labels) {
  std::vector<PaletteEntry> list;
  add_pages(list);
  add_settings_tabs(list, labels);
  add_projects(list, s);
  add_actions(list, s, labels);
  return list;
}

std::vector<std::string> palette_query_terms(std::string_view query) {
  std::vector<std::string> terms;
  std::size_t start = 0;
  std::size_t pos = 0;
  // start marks the current piece and at the character just read, which next_char has moved pos
  // past. For " Ab c" the space at 0 ends an empty piece, the one at 3 yields "ab", and "c" is
  // added after the loop.
  while (pos < query.size()) {
    const std::size_t at = pos;
    if (text::is_white_space(text::next_char(query, pos))) {
      if (at > start) terms.push_back(text::lower_case(query.substr(start, at - start)));
      start = pos;
    }
  }
  if (query.size() > start) terms.push_back(text::lower_case(query.substr(start)));
  return terms;
}

std::vector<PaletteEntry> filter_palette_entries(std::vector<PaletteEntry> all,
                                                 std::string_view query) {
  const std::vector<std::string> terms = palette_query_terms(query);
  std::vector<PaletteEntry> kept;
  std::size_t projects = 0;
  for (PaletteEntry& entry : all) {
    // Projects come before actions, so a query that matches many projects can fill the 40 places
    // before any action is reached.
    if (kept.size() == kMaxShownEntries) break;
    if (terms.empty()) {
      // The counter rises for projects only: the sixth sees 5 and stays, the seventh sees 6 and is
      // skipped, and the actions after them still follow.
      if (entry.group == kGroupProjects && projects++ >= kMaxProjectsUnqueried) continue;
    } else if (!holds_every_term(entry, terms)) {
      continue;
    }
    kept.push_back(std::move(entry));
  }
  return kept;
}

// Groups A, A, B give heading, item 0, item 1, heading, item 2. A heading only views the group's
// text, which must outlive the rows; the group constants do.
std::vector<PaletteRow> palette_rows(const std::vector<PaletteEntry>& entries) {
  std::vector<PaletteRow> rows;
  std::string_view previous;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].group != previous) {
      previous = entries[i].group;
      rows.emplace_back(PaletteHeading{previous});
    }
    rows.emplace_back(PaletteItem{i});
  }
  return rows;
}

// Signed values let the sum fall below zero, and adding n before the second % lifts the negative
// remainder back into range. With 5 entries, 0 and step -1 give (-1 + 5) % 5 = 4, and 4 with step
// 1 gives 0.
std::size_t step_selection(std::size_t selected, int step, std::size_t count) {
  const auto n = static_cast<long long>(count);
  return static_cast<std::size_t>(((static_cast<long long>(selected) + step) % n + n) % n);
}

}  // namespace halvane::ui::palette
