// The MCP page with every badge, an open tool panel and a login waiting in the browser; the
// service form for a remote OAuth address after a probe, and for a local command; the import
// modal with a row of every kind, and the template catalogue.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "api/decode.hpp"
#include "screenshot_runtime.hpp"
#include "ui/pages/mcp/import_modal.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/mcp_form.hpp"
#include "ui/pages/mcp/mcp_templates.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace mcp_views {
namespace {

using namespace halvane::ui;
using pages::mcp::ToolListCache;
namespace tool_state = pages::mcp::tool_state;

const char* kServices = R"([
  {"id":"github-work","name":"GitHub（工作）","executable":"/opt/homebrew/bin/npx","args":["-y","@modelcontextprotocol/server-github"],"enabled":true,"env_keys":["GITHUB_TOKEN","GITHUB_HOST"]},
  {"id":"fetch","name":"","executable":"/usr/local/bin/uvx","args":["mcp-server-fetch"],"enabled":null,"env_keys":[]},
  {"id":"linear","name":"Linear","executable":"","args":[],"enabled":true,"env_keys":[],"remote":{"url":"https://mcp.linear.example/mcp","headers":[],"auth":"oauth"}},
  {"id":"notion","name":"Notion","executable":"","args":[],"enabled":true,"env_keys":[],"remote":{"url":"https://mcp.notion.example/mcp","headers":[],"auth":"oauth"}},
  {"id":"broken","name":"旧脚本","executable":"/Users/me/bin/old-mcp","args":[],"enabled":true,"env_keys":[]},
  {"id":"slow","name":"慢服务","executable":"/Users/me/bin/slow-mcp","args":["--stdio"],"enabled":true,"env_keys":[]},
  {"id":"waiting","name":"排队中","executable":"/Users/me/bin/queued","args":[],"enabled":true,"env_keys":[]},
  {"id":"search","name":"搜索","executable":"","args":[],"enabled":true,"env_keys":[],"remote":{"url":"https://search.example/mcp?api_key=k3y","headers":["X-API-Key"],"auth":"none"}},
  {"id":"paused","name":"暂停的服务","executable":"/usr/bin/paused","args":[],"enabled":false,"env_keys":["KEY"]}
])";

// A Store on a core that lists the services, starts a login and probes an address; the page's
// tool lists start empty and are forgotten again when the view goes.
state::Store& scripted_store(ViewState& view_state) {
  test_support::ScriptedCore& core = view_state.core();
  core.ok("GET /v1/mcp/providers", kServices);
  core.ok("POST /v1/mcp/remote/notion/login",
          R"({"auth_url":"https://mcp.notion.example/oauth/authorize?client=halvane"})");
  core.ok(
      "POST /v1/mcp/remote/probe",
      R"({"ok":true,"kind":"oauth","message":"可以连接，这个服务使用 OAuth 登录","server_name":"linear-mcp","warning":"服务地址使用 http，请求头会明文传输。"})");
  ToolListCache::clear();
  view_state.on_end(ToolListCache::clear);
  return view_state.add_store();
}

// Runs the newest background job and delivers its answer; older ones stay unanswered.
void run_last() {
  auto& executor = screenshot_runtime().executor();
  executor.run_job(executor.pending() - 1);
  test_support::process_ui_events();
}

std::unique_ptr<QWidget> mcp_page() {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = scripted_store(*view_state);
  ToolListCache::set(
      "github-work",
      tool_state::Tools{{{"create_issue", "创建 Issue", "在指定仓库里创建一个 Issue"},
                         {"search_code", std::nullopt, "按关键词搜索代码"},
                         {"list_pulls", "列出 PR", std::nullopt}}});
  ToolListCache::set("fetch", tool_state::Tools{});
  ToolListCache::set("linear", tool_state::NeedsLogin{"需要先登录这个服务"});
  ToolListCache::set("notion", tool_state::NeedsLogin{"需要先登录这个服务"});
  ToolListCache::set("broken", tool_state::Failed{"服务启动后立即退出（退出码 1）"});
  ToolListCache::set("search", tool_state::Tools{{{"web_search", std::nullopt, "搜索网页"}}});
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new pages::mcp::Mcp(store);
  layout->addWidget(page);
  run_last();  // the list; the check of "slow" starts and stays unanswered
  page->toggle_tools("github-work");
  page->start_login("notion");
  run_last();
  return held(std::move(view_state), std::move(frame));
}

std::unique_ptr<QWidget> form_view(bool remote) {
  auto view_state = std::make_unique<ViewState>();
  auto frame = std::make_unique<QWidget>();
  auto* form = new pages::mcp::McpForm(scripted_store(*view_state), nullptr, {}, std::nullopt);
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form);
  if (remote) {
    form->set_kind(true);
    form->findChild<QLineEdit*>("mcp-id")->setText("linear");
    form->findChild<QLineEdit*>("mcp-name")->setText("Linear");
    form->findChild<QLineEdit*>("mcp-url")->setText("http://mcp.linear.example/mcp");
    form->findChild<QLineEdit*>("mcp-client-id")->setText("halvane-desktop");
    form->add_row(pages::mcp::RowKind::Header, "X-Workspace", false);
    form->probe();
    run_last();
  } else {
    form->findChild<QLineEdit*>("mcp-id")->setText("github-work");
    form->findChild<QLineEdit*>("mcp-name")->setText("GitHub（工作）");
    form->findChild<QLineEdit*>("mcp-executable")->setText("npx");
    form->findChild<QPlainTextEdit*>("mcp-args")
        ->setPlainText("-y\n@modelcontextprotocol/server-github");
    form->add_row(pages::mcp::RowKind::Env, "GITHUB_TOKEN", true);
    form->add_row(pages::mcp::RowKind::Env, "GITHUB_HOST", false);
  }
  test_support::process_ui_events();
  return held(std::move(view_state), std::move(frame));
}

std::vector<api::McpProvider> services() {
  return api::decode<std::vector<api::McpProvider>>(api::parse_json(kServices)).value();
}

// A modal view alone in a frame of the window's size.
std::unique_ptr<QWidget> modal_frame(std::unique_ptr<ViewState> view_state, QWidget* view) {
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  test_support::process_ui_events();
  return held(std::move(view_state), std::move(frame));
}

// Commands that every machine has, so that only "figma-mcp" is not found.
const char* kImportText = R"({
  "mcpServers": {
    "github-work": {"command": "/bin/sh", "args": ["-c", "exec github-mcp"], "env": {"GITHUB_TOKEN": "<YOUR_TOKEN>"}},
    "docs": {"type": "http", "url": "https://bot:s3cret@docs.example.com/mcp", "headers": {"Authorization": "Bearer ${input:token}", "X-Team": "core"}},
    "notes": {"command": "/bin/cat", "disabled": true},
    "events": {"url": "https://events.example.com/sse"},
    "figma": {"command": "figma-mcp"}
  }
})";

std::unique_ptr<QWidget> import_view() {
  auto view_state = std::make_unique<ViewState>();
  auto* view = new pages::mcp::McpImport(scripted_store(*view_state), nullptr, services());
  view->set_text(kImportText);
  return modal_frame(std::move(view_state), view);
}

// Scrolled to the end, where the token template and the added OAuth services stand.
std::unique_ptr<QWidget> templates_view() {
  auto view_state = std::make_unique<ViewState>();
  auto* templates = new pages::mcp::McpTemplates(scripted_store(*view_state), nullptr, services());
  auto frame = modal_frame(std::move(view_state), templates);
  // The dialog's body holds the list and scrolls.
  QScrollArea* body = nullptr;
  for (QWidget* w = frame->findChild<QWidget*>("mcp-tpl-list")->parentWidget(); !body;
       w = w->parentWidget()) {
    body = qobject_cast<QScrollArea*>(w);
  }
  // Once the window has laid the body out.
  QTimer::singleShot(0, body, [body] { body->verticalScrollBar()->setValue(10'000); });
  return frame;
}

[[maybe_unused]] const bool registered =
    register_screenshot_view("mcp", {mcp_page, QSize(1000, 900)}) &&
    register_screenshot_view("mcp-form", {[] { return form_view(true); }, QSize(900, 1000)}) &&
    register_screenshot_view("mcp-form-local",
                             {[] { return form_view(false); }, QSize(900, 1000)}) &&
    register_screenshot_view("mcp-import", {import_view, QSize(900, 1000)}) &&
    register_screenshot_view("mcp-templates", {templates_view, QSize(900, 1000)});

}  // namespace
}  // namespace mcp_views
