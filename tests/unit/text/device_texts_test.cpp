#include "text/device_texts.hpp"

#include <gtest/gtest.h>

namespace {

std::vector<api::DeviceProject> device_projects(std::size_t count) {
  std::vector<api::DeviceProject> projects;
  for (std::size_t i = 1; i <= count; ++i) {
    projects.push_back({.id = "p" + std::to_string(i), .name = "项目" + std::to_string(i)});
  }
  return projects;
}

std::string joined_names(std::size_t count) {
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) out += (i > 1 ? "、项目" : "项目") + std::to_string(i);
  return out;
}

TEST(DeviceSlotNotice, FirstMatchingRowWins) {
  api::Status allowance;
  allowance.bind.kind = "allowance";
  const api::Status plain;
  struct Case {
    const api::Status& status;
    std::int64_t limit, count;
    std::string_view title, body;
    std::optional<std::string> hint;
  } cases[] = {
      {allowance, 0, 5, "无法登记电脑", "当前账号不能登记电脑（设备数量上限为 0），请联系管理员。",
       std::nullopt},
      {allowance, 3, 1, "近期更换电脑的次数已用完", "30 天内更换电脑的次数已用完，请过些天再试。",
       "需要更多次数时，请联系管理员。"},
      {plain, 3, 2, "设备数量(2 / 3 台)", "现在有空位了，可以登记这台电脑。", std::nullopt},
      {plain, 3, 3, "设备数量已满(3 / 3 台)", "要使用这台电脑，请先删除一台不用的设备。",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto notice = text::device_slot_notice(c.status, c.limit, c.count);
    EXPECT_EQ(notice.title, c.title);
    EXPECT_EQ(notice.body, c.body);
    EXPECT_EQ(notice.hint, c.hint);
  }
}

TEST(DeviceProjectsText, NamesTotalsAndOlderVersions) {
  struct Case {
    std::string_view name;
    bool announced;
    std::size_t listed;
    std::optional<std::int64_t> total;
    bool any_announces;
    std::optional<std::string> text;
  } cases[] = {
      {"twenty of 25 names", true, 25, 25, false, "项目:" + joined_names(20) + " 等 25 个"},
      {"negative total", true, 3, -1, false, "项目:" + joined_names(3)},
      {"total below the list", true, 3, 2, false, "项目:" + joined_names(3)},
      {"more than listed", true, 2, 9, false, "项目:" + joined_names(2) + " 等 9 个"},
      {"none", true, 0, std::nullopt, false, "没有项目"},
      {"older version", false, 2, 2, true, "项目：暂时看不到（这台电脑的 Halvane 版本较旧）"},
      {"nobody announces", false, 2, 2, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::device_projects_text(c.announced, device_projects(c.listed), c.total,
                                         c.any_announces),
              c.text)
        << c.name;
  }
}

TEST(JoinNames, FiveNamesThenTheTotal) {
  EXPECT_EQ(text::join_names(device_projects(3), 0), std::nullopt);
  EXPECT_EQ(text::join_names(device_projects(3), 7),
            "将移除的项目:" + joined_names(3) + " 等 7 个。");
  EXPECT_EQ(text::join_names(device_projects(8), 8),
            "将移除的项目:" + joined_names(5) + " 等 8 个。");
  EXPECT_EQ(text::join_names(device_projects(2), 2), "将移除的项目:" + joined_names(2) + "。");
}

TEST(ProjectNamesCollect, NameElseLabelOfTheId) {
  const std::vector<api::DeviceProject> projects{
      {.id = "p1", .name = "官网"},
      {.id = "agent:a1:0f8fad5b-d9cb-469f-a165-70867728950e", .name = ""},
      {.id = "agent:a1:web", .name = std::nullopt},
      {.id = "p4", .name = "不会收集"}};
  EXPECT_EQ(text::project_names_collect(projects, 3),
            (std::vector<std::string>{"官网", "0f8fad5b…", "web"}));
}

TEST(ProjectRefs, KeysLabelsAndLookup) {
  struct Case {
    std::string_view ref, key, label;
  } cases[] = {
      {"agent:claude:site", "site", "site"},
      {"agent:claude:a:b", "a:b", "a:b"},
      {"agent:nocolon", "agent:nocolon", "agent:nocolon"},
      {"agent:", "agent:", "agent:"},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b…"},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0F8FAD5B-D9CB-469F-A165-70867728950E",
       "0F8FAD5B-D9CB-469F-A165-70867728950E"},
      {"0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950",
       "0f8fad5b-d9cb-469f-a165-70867728950"},
      {"0f8fad5bxd9cb-469f-a165-70867728950e", "0f8fad5bxd9cb-469f-a165-70867728950e",
       "0f8fad5bxd9cb-469f-a165-70867728950e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::project_ref_key(c.ref), c.key) << c.ref;
    EXPECT_EQ(text::project_ref_label(c.ref), c.label) << c.ref;
  }

  const std::vector<api::Project> projects{
      {.id = "agent:x:site", .name = "官网", .path = "/p/site"},
      {.id = "p2", .name = "工具", .path = "/p/tools"},
      {.id = "p3", .name = "site", .path = "/p/other"}};
  EXPECT_EQ(text::project_label(projects, "p2"), "工具");            // by id
  EXPECT_EQ(text::project_label(projects, "agent:y:site"), "官网");  // by key, first in order
  EXPECT_EQ(text::project_label(projects, "工具"), "工具");          // by name
  EXPECT_EQ(text::project_label(projects, "agent:y:0f8fad5b-d9cb-469f-a165-70867728950e"),
            "0f8fad5b…");
  EXPECT_EQ(text::project_label(std::nullopt, "agent:x:site"), "site");
}

// A job without a project leaves no empty part or separator in its lines.
TEST(DottedLine, LeavesOutEmptyParts) {
  const struct {
    std::vector<std::string> parts;
    std::string line;
  } cases[] = {
      {{"web-shop", "命令", "3 分钟前"}, "web-shop · 命令 · 3 分钟前"},
      {{"", "命令", "3 分钟前"}, "命令 · 3 分钟前"},
      {{"web-shop", "", "3 分钟前", ""}, "web-shop · 3 分钟前"},
      {{"", ""}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::dotted_line(c.parts), c.line) << c.line;
}

TEST(DeleteDeviceWarning, ParagraphsByDeviceAndAddress) {
  constexpr std::string_view kProjectsGone =
      "\n\n删除电脑时，它上面的项目也会从 MCP "
      "地址里移除；等那台电脑再次联网后，这些项目才会重新出现。\n\n确定删除？";
  constexpr std::string_view kMayReturn =
      "\n\n如果那台电脑还处于登录状态，有空位时它可能过一会儿自己又登记回来。"
      "电脑丢失或被盗时，请先修改账号密码，再删除它";
  constexpr std::string_view kKeptHint =
      "\n\n如果电脑丢失或地址可能泄露，删除后请到「设置 › 设备」点「重置 MCP "
      "地址」。只删除电脑不会让旧地址失效。";

  EXPECT_EQ(text::delete_device_warning("旧电脑", true, true, 1, 3, true),
            std::string("要删除的是「这台电脑」。删除后它会立刻断开，需要重新登记才能再用。MCP "
                        "地址不会改变。\n\n注意：30 天内最多能更换 3 台电脑，已更换 1 台。") +
                std::string(kKeptHint) + std::string(kProjectsGone));
  EXPECT_EQ(text::delete_device_warning("旧电脑", false, true, std::nullopt, 3, true),
            std::string("「旧电脑」现在在线。删除后它会立刻断开。MCP 地址不会改变，已填到 AI "
                        "助手里的地址继续有效。\n\n注意：30 天内最多能更换 3 台电脑。") +
                std::string(kMayReturn) + "，最后点「重置 MCP 地址」。" + std::string(kKeptHint) +
                std::string(kProjectsGone));
  EXPECT_EQ(text::delete_device_warning("旧电脑", false, false, 2, 0, false),
            std::string("删除「旧电脑」后，它对应的 MCP "
                        "地址永久失效，无法恢复。\n\n注意：30 天内能更换的电脑数量有限。") +
                std::string(kMayReturn) + "。" + std::string(kProjectsGone));

  struct First {
    bool this_device, online, kept;
    std::string_view opening;
  } openings[] = {
      {false, false, true, "删除「旧电脑」后，它需要重新登记才能再用。MCP 地址不会改变"},
      {true, false, false, "要删除的是「这台电脑」。删除后它的连接和 MCP 地址会立刻失效"},
      {false, true, false, "「旧电脑」现在在线。删除后它会立刻断开，对应的 MCP 地址永久失效"},
  };
  for (const auto& o : openings) {
    const auto warning = text::delete_device_warning("旧电脑", o.this_device, o.online,
                                                     std::nullopt, std::nullopt, o.kept);
    EXPECT_TRUE(warning.starts_with(o.opening)) << warning;
    // The paragraph about another computer coming back never appears for this one.
    EXPECT_EQ(warning.find("自己又登记回来") != std::string::npos, !o.this_device);
  }
}

TEST(ComponentVersionLine, VersionAndShortHash) {
  struct Case {
    std::string_view text, line;
  } cases[] = {
      {"lumaport 1.4.2 (commit 3f9a2c1d88, 2026-01-02)", "1.4.2 · 3f9a2c1"},
      {"  1.4.2 commit 3f9a ", "1.4.2 · 3f9a"},
      {"1.4.2 (commit 3f9ax2c1)", "1.4.2 · 3f9a"},
      {"1.4.2 (commit zz) commit 3f9a", "1.4.2"},
      {"1.4.2(build 7)", "1.4.2"},
      {"lumaport", "lumaport"},
      {"  halvane-core 1.4.2 ", "halvane-core 1.4.2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::component_version_line(c.text), c.line) << c.text;
}

}  // namespace
