#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/tone.hpp"

// The built-in catalogue of well-known MCP services, added with one click.
namespace halvane::ui::pages::mcp {

enum class TemplateKind : std::uint8_t { Local = 0, Remote = 1 };

struct McpTemplate {
  TemplateKind kind = TemplateKind::Local;
  // Local: runs with uvx (needs uv) rather than npx (needs Node.js). Remote: logs in with OAuth.
  bool flag = false;
  // The command name, or the service's address.
  std::string_view target;
  std::vector<std::string_view> args;
  std::string_view id;
  std::string_view name;
  std::string_view category;
  std::string_view description;
  // A value may hold "{HOME}".
  std::vector<std::pair<std::string_view, std::string_view>> env;
  // A request header the user must fill in.
  std::optional<std::string_view> header;
  std::optional<std::string_view> note;

  bool oauth() const { return kind == TemplateKind::Remote && flag; }
};

inline constexpr std::array<std::string_view, 4> MCP_TEMPLATE_CATEGORIES = {
    "文档与知识", "搜索与网页", "推理与记忆", "项目协作"};

extern const std::array<McpTemplate, 16> MCP_TEMPLATES;

struct TemplateBadge {
  std::string_view text;
  text::Tone tone;
  bool operator==(const TemplateBadge&) const = default;
};

// What the template needs: a login, a token, nothing, uv or Node.js.
TemplateBadge template_badge(const McpTemplate& t);

}  // namespace halvane::ui::pages::mcp
