// What the rows' controls do: switch a service on or off, delete it after asking, copy it as a
// configuration for other clients, open its tools; and the page's modals: the form, the
// template catalogue and the import.
#include <QClipboard>
#include <QGuiApplication>

#include "text/confirm_questions.hpp"
#include "ui/pages/mcp/import_modal.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/mcp_form.hpp"
#include "ui/pages/mcp/mcp_templates.hpp"
#include "ui/pages/mcp/services.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/confirmed_outcomes.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/qstring.hpp"

namespace halvane::ui::pages::mcp {

using state::ToastKind;
using widgets::qs;

// The switch is inert while a change runs, so a double click sends one request.
void Mcp::set_enabled(const api::McpProvider& service, bool shown) {
  if (busy_) return;
  busy_ = true;
  error_text_.clear();
  renders_.request();
  // shown is what the switch displayed, so a click on a switch shown as on sends false.
  const bool on = !shown;
  state::spawn_request(
      this, [id = service.id, on] { return api::set_mcp_provider_enabled(id, on); },
      [id = service.id, on](Mcp& page, std::expected<api::Json, api::ApiError> result) {
        page.apply_enabled(id, on, std::move(result));
      });
}

void Mcp::apply_enabled(const std::string& id, bool on,
                        std::expected<api::Json, api::ApiError> result) {
  busy_ = false;
  // No reload after a failure: the list still holds the old state, and a successful reload would
  // clear the error text in apply_list.
  if (!result) {
    error_text_ = result.error().message;
  } else {
    if (on) {
      store_->push_toast(QStringLiteral("已启用 %1").arg(qs(id)), ToastKind::Success);
    } else {
      store_->push_toast(QStringLiteral("已停用 %1，配置保留在本机").arg(qs(id)), ToastKind::Info);
    }
    // Dropped before the reload: apply_list starts check_tools, which asks only about services
    // without a cache entry, so a service just enabled gets a fresh check.
    ToolListCache::remove(id);
    reload();
  }
  renders_.request();
}

void Mcp::on_delete_click(const api::McpProvider& service) {
  if (busy_) return;
  // Only the id is kept for the answer, since the page's list may be replaced while the question
  // is open.
  state::confirm_then(this, text::mcp_delete_question(service),
                      [id = service.id](Mcp& page) { page.delete_service(id); });
}

void Mcp::delete_service(const std::string& id) {
  busy_ = true;
  error_text_.clear();
  renders_.request();
  state::spawn_request(
      this, [id] { return api::delete_mcp_provider(id); },
      [id](Mcp& page, std::expected<api::Json, api::ApiError> result) {
        page.apply_deleted(id, std::move(result));
      });
}

void Mcp::apply_deleted(const std::string& id, std::expected<api::Json, api::ApiError> result) {
  busy_ = false;
  // The outcome decides what follows; this method just carries it out. The tool entry goes before
  // the reload, so that the check after it does not meet an old result.
  const state::McpDeleteOutcome out = state::mcp_delete_outcome(id, expanded_id_, result);
  if (out.toast) store_->push_toast(qs(out.toast->text), out.toast->kind);
  if (out.error) error_text_ = *out.error;
  if (out.collapse) expanded_id_.reset();
  if (out.forget_tools) ToolListCache::remove(id);
  if (out.reload) reload();
  // Needed even with a reload, which draws only once its answer is in; this one shows that the
  // page is no longer busy.
  renders_.request();
}

void Mcp::copy_json_config(const api::McpProvider& service) {
  QGuiApplication::clipboard()->setText(qs(json_config(service)));
  store_->push_toast(QStringLiteral("已复制 JSON 配置（可粘贴到别的 MCP 客户端）"),
                     ToastKind::Success);
}

void Mcp::toggle_tools(const std::string& id) {
  // At most one service is open: with A open, a click on B moves to B, and a second click on B
  // closes it.
  if (expanded_id_ == id) {
    expanded_id_.reset();
  } else {
    expanded_id_ = id;
  }
  renders_.request();
}

void Mcp::open_form(std::optional<api::McpProvider> service) {
  if (busy_) return;
  // value_or makes a copy of the list, empty before the first load, so the form gets the services
  // as they are at this moment.
  auto* form = new McpForm(*store_, this, services_.value_or(std::vector<api::McpProvider>{}),
                           std::move(service));
  store_->open_modal(form);
}

void Mcp::open_templates() {
  store_->open_modal(
      new McpTemplates(*store_, this, services_.value_or(std::vector<api::McpProvider>{})));
}

void Mcp::open_import() {
  store_->open_modal(
      new McpImport(*store_, this, services_.value_or(std::vector<api::McpProvider>{})));
}

}  // namespace halvane::ui::pages::mcp
