/*
 * Checks the palette's logic without any widget: a Store state, the labels and a query go in, a
 * flat list of entries comes out. That list holds pages and settings tabs first, then projects,
 * then actions, and the query filters it. A second stage turns the list into rows by adding
 * headings, and a small function moves the selection over a number of rows. The tests build a bare
 * StoreState, set only the fields that matter and compare titles, subtitles and commands.
 */
#include "ui/palette/palette_entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::ui;
using palette::filter_palette_entries;
using palette::kGroupActions;
using palette::kGroupProjects;
using palette::Navigate;
using palette::PaletteEntry;
using palette::PaletteHeading;
using palette::PaletteItem;
using palette::PaletteLabels;
using palette::PaletteRow;
using state::PageKind;
using state::StoreState;
using Titles = std::vector<std::string>;

// The first label is the title of the account tab, the second the subtitle of the sidebar action.
const PaletteLabels kLabels{"账号", "⌘B"};

// Numbered from 1: projects(2) gives proj-1 and proj-2. Zero gives an empty list, which is not the
// same state as projects that were never loaded.
std::vector<api::Project> projects(int n) {
  std::vector<api::Project> list;
  for (int i = 1; i <= n; ++i) {
    list.push_back({"p" + std::to_string(i), "proj-" + std::to_string(i),
                    "/Users/me/proj-" + std::to_string(i)});
  }
  return list;
}

std::vector<PaletteEntry> shown(const StoreState& s, std::string_view query = "") {
  return palette::palette_entries(s, kLabels, query);
}

// An empty group stands for all groups; the order of the entries is kept.
Titles titles(const std::vector<PaletteEntry>& entries, std::string_view group = {}) {
  Titles out;
  for (const PaletteEntry& e : entries) {
    if (group.empty() || e.group == group) out.push_back(e.title);
  }
  return out;
}

// These ten open the list whenever the query is empty, whatever the theme, and account for the 10
// in the totals below.
const Titles kPagesAndTabs = {"主页", "项目", "活动", "MCP 服务", "全局 Skill",
                              "设置", "账号", "设备", "通用",     "关于与诊断"};

// The theme in use is not offered again, so two of the three choices remain. An unknown value such
// as "sepia" gets the same two as "system".
TEST(PaletteEntries, ActionsFollowThemeSidebarAndOffer) {
  struct Case {
    std::string theme;
    bool collapsed;
    std::optional<std::string> offer;
    Titles actions;
  };
  const std::vector<Case> cases = {
      {"dark", false, {}, {"切换到浅色主题", "主题跟随系统", "收起侧边栏", "访问官网", "检查更新"}},
      {"light", true, {}, {"切换到深色主题", "主题跟随系统", "展开侧边栏", "访问官网", "检查更新"}},
      {"system",
       false,
       "0.0.56",
       {"切换到浅色主题", "切换到深色主题", "收起侧边栏", "访问官网", "更新到 0.0.56"}},
      {"sepia",
       false,
       {},
       {"切换到浅色主题", "切换到深色主题", "收起侧边栏", "访问官网", "检查更新"}},
  };
  for (const Case& c : cases) {
    StoreState s;
    s.prefs.theme = c.theme;
    s.prefs.sidebar_collapsed = c.collapsed;
    if (c.offer) {
      s.update_offer.emplace();
      s.update_offer->version = *c.offer;
    }
    const auto entries = shown(s);
    EXPECT_EQ(titles(entries, kGroupActions), c.actions) << c.theme;
    Titles all = titles(entries);
    // No project is loaded here, so the 15 titles are these ten and five actions; the cut leaves
    // the ten.
    all.resize(kPagesAndTabs.size());
    EXPECT_EQ(all, kPagesAndTabs) << c.theme;
    // The update action comes last. With an offer it opens the update, without one it leads to the
    // About tab.
    const PaletteEntry& update = entries.back();
    if (c.offer) {
      EXPECT_EQ(update.subtitle, "发现新版本");
      EXPECT_TRUE(std::holds_alternative<palette::ShowUpdate>(update.command));
    } else {
      EXPECT_EQ(update.subtitle, "关于与诊断");
      EXPECT_EQ(update.command,
                palette::PaletteCommand(Navigate{PageKind::Settings, state::SettingsTab::About}));
    }
  }
}

TEST(PaletteEntries, FixedSubtitlesAndCommands) {
  const auto entries = shown(StoreState{});
  // Returns a copy. An unknown title is recorded as a failure and gives an empty entry, so the
  // remaining checks still run.
  auto find = [&](std::string_view title) {
    for (const PaletteEntry& e : entries) {
      if (e.title == title) return e;
    }
    ADD_FAILURE() << title;
    return PaletteEntry{};
  };
  EXPECT_EQ(find("收起侧边栏").subtitle, "⌘B");
  EXPECT_EQ(find("访问官网").subtitle, "halvane.app");
  EXPECT_EQ(find("访问官网").command,
            palette::PaletteCommand(palette::OpenUrl{"https://halvane.app/"}));
  EXPECT_EQ(find("MCP 服务").subtitle, "扩展");
  EXPECT_EQ(find("MCP 服务").command,
            palette::PaletteCommand(Navigate{PageKind::Mcp, std::nullopt}));
  EXPECT_EQ(find("设备").command,
            palette::PaletteCommand(Navigate{PageKind::Settings, state::SettingsTab::Device}));
  EXPECT_EQ(find("切换到深色主题").command,
            palette::PaletteCommand(palette::SetTheme{style::ThemeMode::Dark}));
  // Title, an empty subtitle and the keywords, lower-cased.
  EXPECT_EQ(find("主页").search_text, "主页  home 首页 状态 远程访问");
}

TEST(PaletteEntries, ProjectsGroupAndItsLimits) {
  struct Case {
    const char* name;
    std::optional<int> count;
    std::string query;
    std::size_t projects_shown;
    std::size_t total;
  };
  // Empty query: 10 pages and tabs, the projects (at most 6), 5 actions.
  const std::vector<Case> cases = {
      {"not loaded", std::nullopt, "", 0, 15},
      {"empty", 0, "", 0, 15},
      {"three", 3, "", 3, 18},
      {"fifty", 50, "", 6, 21},
      {"fifty, queried", 50, "project", 39, 40},
  };
  // With an empty query, fifty projects give 10 + 6 + 5 = 21 entries. With "project" the limit of
  // six does not apply but the whole result stops at 40: the projects page and 39 projects, so
  // proj-40 to proj-50 drop out. Neither "proj-1" nor its path contains "project", so project
  // entries must match through their other search text.
  for (const Case& c : cases) {
    StoreState s;
    // Projects that were not loaded and an empty list are different states but give the same
    // entries.
    if (c.count) s.projects = projects(*c.count);
    const auto entries = shown(s, c.query);
    EXPECT_EQ(titles(entries, kGroupProjects).size(), c.projects_shown) << c.name;
    EXPECT_EQ(entries.size(), c.total) << c.name;
  }
  StoreState s;
  s.projects = projects(50);
  const auto queried = shown(s, "project");
  EXPECT_EQ(queried.front().title, "项目") << "the projects page's keywords hold \"projects\"";
  EXPECT_EQ(queried.back().title, "proj-39");
  EXPECT_EQ(queried[1].command,
            palette::PaletteCommand(Navigate{PageKind::Projects, std::nullopt}));
}

// The subtitle of \\?\C:\work\app starts at the drive letter, and other paths stay as they are.
// Entry 0 is the projects page, which the query matches too, so the projects are entries 1 and 2.
TEST(PaletteEntries, LongWindowsPathsLoseTheirPrefix) {
  StoreState s;
  s.projects = {{"p1", "app", R"(\\?\C:\work\app)"}, {"p2", "<b>x</b>", "/srv/x"}};
  const auto entries = shown(s, "project");
  ASSERT_EQ(titles(entries, kGroupProjects), (Titles{"app", "<b>x</b>"}));
  EXPECT_EQ(entries[1].subtitle, R"(C:\work\app)");
  EXPECT_EQ(entries[2].subtitle, "/srv/x");
}

// All terms must occur, in either order and whatever their case. "theme dark" finds the dark
// theme's action under "system" but nothing under "dark", where that action is not offered. A
// match can also come from the subtitle, as "扩展" does for the MCP page.
TEST(PaletteEntries, QueriesMatchEveryTermAnywhere) {
  struct Case {
    std::string theme;
    std::string query;
    Titles found;
  };
  const std::vector<Case> cases = {
      {"system", "MCP", {"MCP 服务", "设备"}},
      {"system", "主页", {"主页", "访问官网"}},
      {"system", "theme dark", {"切换到深色主题"}},
      {"system", "DARK   Theme", {"切换到深色主题"}},
      {"dark", "theme dark", {}},
      {"system", "扩展", {"MCP 服务", "全局 Skill"}},
      {"system", "没有这一项", {}},
  };
  for (const Case& c : cases) {
    StoreState s;
    s.prefs.theme = c.theme;
    EXPECT_EQ(titles(shown(s, c.query)), c.found) << c.theme << " / " << c.query;
  }
  StoreState s;
  s.projects = projects(8);
  // White space only, Unicode spaces included, is no query at all.
  EXPECT_EQ(shown(s, " \t\u3000\u00a0"), shown(s, ""));
}

// The ideographic and the no-break space separate terms like a blank or a tab does, and a run of
// them yields no empty term.
TEST(PaletteQueryTerms, SplitAtAnyWhiteSpaceAndLowerCased) {
  EXPECT_EQ(palette::palette_query_terms("  Foo\u3000BAR\tbaz \u00a0"),
            (Titles{"foo", "bar", "baz"}));
  EXPECT_TRUE(palette::palette_query_terms(" \n ").empty());
}

// A heading goes in wherever an entry's group differs from the one before it. An item holds its
// index in the entry list, not in the rows: the fourth row is item 1.
TEST(PaletteRows, HeadingsWhereTheGroupChanges) {
  StoreState s;
  s.projects = projects(1);
  const auto rows = palette::palette_rows(shown(s, "proj"));
  // "项目" (page, keywords "projects"), "proj-1" (project).
  const std::vector<PaletteRow> expected = {PaletteHeading{"页面"}, PaletteItem{0},
                                            PaletteHeading{"项目"}, PaletteItem{1}};
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(palette::palette_rows({}).empty());
}

// Arguments are the current index, the step and the count. With five entries, 0 − 1 wraps to 4 and
// 4 + 1 wraps to 0; a single entry stays selected.
TEST(StepSelection, WrapsBothWays) {
  EXPECT_EQ(palette::step_selection(0, -1, 5), 4u);
  EXPECT_EQ(palette::step_selection(4, 1, 5), 0u);
  EXPECT_EQ(palette::step_selection(2, 1, 5), 3u);
  EXPECT_EQ(palette::step_selection(0, -1, 1), 0u);
}

}  // namespace
