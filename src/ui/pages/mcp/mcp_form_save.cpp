// The form's two actions: saving the service (after the checks that need no core) and probing
// a remote address.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "base/unicode.hpp"
#include "mcp_import/field_names.hpp"
#include "mcp_import/find_on_path.hpp"
#include "ui/pages/mcp/form_checks.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/mcp_form.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/qstring.hpp"

namespace halvane::ui::pages::mcp {
namespace {

// For IDs, targets, row names and the client ID, where surrounding space is never meant. Row
// values, the display name, the working directory and the client secret are read as typed.
std::string trimmed(const QLineEdit* input) {
  return std::string(text::trim_white_space(input->text().toStdString()));
}

}  // namespace

// Walks the rows in screen order and stops at the first bad name. A row with a blank name is
// skipped without a message, even if it has a value, so an unused row does not block saving.
std::expected<api::KeptValues, std::string> McpForm::collect_rows(RowKind kind) const {
  const bool env = kind == RowKind::Env;
  api::KeptValues out;
  for (const FormRow& row : rows(kind)) {
    const std::string name = trimmed(row.name_input);
    if (name.empty()) continue;
    if (env && !mcp_import::is_valid_field_name(name)) {
      return std::unexpected("环境变量名「" + name +
                             "」不合法：只能用字母、数字和下划线，不能以数字开头");
    }
    if (!env && !mcp_import::is_valid_header_name(name)) {
      return std::unexpected("请求头名「" + name +
                             "」不合法：只能用字母、数字和 - _ 等符号，不能有空格或中文");
    }
    // Compares with each collected name ignoring ASCII case, so X-Key and x-key count as a repeat
    // although their spelling differs.
    if (std::ranges::any_of(out, [&](const auto& entry) {
          return text::same_ignoring_ascii_case(entry.first, name);
        })) {
      return std::unexpected((env ? "环境变量 " : "请求头 ") + name + " 重复了");
    }
    const std::string value = row.value_input->text().toStdString();
    // Three outcomes: a saved row left empty gives no value, which keeps the stored one; an
    // unsaved row left empty gives an empty string; typed text is sent as it is, replacing a
    // stored value.
    out.emplace(name, row.saved && value.empty() ? std::nullopt : std::optional(value));
  }
  return out;
}

// Looks only at the target of the current kind, so an address typed before switching to a local
// command does not count.
bool McpForm::can_save() const {
  return !trimmed(id_input_).empty() &&
         !trimmed(is_remote_ ? url_input_ : executable_input_).empty();
}

// Ends a check with a message. It leaves saving_ alone, so it belongs before start_save(), not
// after it.
void McpForm::fail(std::string message) {
  error_text_ = std::move(message);
  renders_.request();
}

// Enter in an input gets here without passing the button's disabled state, so the running save and
// the blank fields are checked again. Both cases are ignored without a message.
void McpForm::save() {
  if (saving_) return;
  const std::string id = trimmed(id_input_);
  const std::string target = trimmed(is_remote_ ? url_input_ : executable_input_);
  if (id.empty() || target.empty()) return;
  is_remote_ ? save_remote(id, target) : save_local(id, target);
}

// Checks the ID, then the address, then the headers, and shows the first failure only. Nothing is
// sent until all three pass.
void McpForm::save_remote(const std::string& id, const std::string& url) {
  error_text_.clear();
  const std::optional<std::string> editing_id =
      editing_ ? std::optional(editing_->id) : std::nullopt;
  std::optional<std::string> error = service_id_error(id, editing_id, services_);
  if (!error && !is_web_address(url)) error = "地址要以 https:// 或 http:// 开头";
  auto headers = collect_rows(RowKind::Header);
  if (!error && !headers) error = headers.error();
  // Past this line headers holds a value, since a failed collection would have set error. That
  // makes the dereference below valid.
  if (error) return fail(std::move(*error));

  api::RemoteSave service;
  service.id = id;
  service.name = name_input_->text().toStdString();
  service.url = url;
  // An edit keeps the service's on or off state, with an absent state counting as on. A new
  // service starts enabled.
  service.enabled = editing_ ? editing_->enabled.value_or(true) : true;
  service.headers = std::move(*headers);
  service.auth = std::string(oauth_ ? api::kAuthOAuth : api::kAuthNone);
  // The secret goes along only with a client ID, and only if typed. Left empty, the field stays
  // unset instead of being sent as an empty secret.
  if (const std::string client = trimmed(client_id_input_); oauth_ && !client.empty()) {
    service.oauth_client_id = client;
    const std::string secret = client_secret_input_->text().toStdString();
    if (!secret.empty()) service.oauth_client_secret = secret;
  }
  // Built before service is moved into the request, as it reads service.enabled. The login follows
  // only for a new, enabled OAuth service; editing one does not start it.
  SaveSent sent{id, *service.enabled, !editing_ && *service.enabled && oauth_};
  start_save(std::move(sent),
             [service = std::move(service)] { return api::save_remote_mcp(service); });
}

// Resolves the command first, so a name such as npx is stored as the path found for it, and a
// failed lookup ends the save with its message. The ID and the variables are checked after that.
void McpForm::save_local(const std::string& id, const std::string& command) {
  auto executable = mcp_import::find_on_path(command);
  if (!executable) return fail(std::move(executable.error()));
  error_text_.clear();
  const std::optional<std::string> editing_id =
      editing_ ? std::optional(editing_->id) : std::nullopt;
  if (auto error = service_id_error(id, editing_id, services_)) return fail(std::move(*error));
  const bool enabled = editing_ ? editing_->enabled.value_or(true) : true;
  const std::vector<std::string> stored = editing_ ? editing_->args : std::vector<std::string>{};
  auto env = collect_rows(RowKind::Env);
  if (!env) return fail(std::move(env.error()));

  api::McpProvider service;
  service.id = id;
  service.name = name_input_->text().toStdString();
  service.executable = std::move(*executable);
  service.args = form_args(args_input_->toPlainText().toStdString(), stored);
  if (const std::string cwd = cwd_input_->text().toStdString(); !cwd.empty()) service.cwd = cwd;
  service.enabled = enabled;
  // The service record carries only the names; the values travel separately in env. This loop must
  // come before env is moved into the request.
  for (const auto& [name, value] : *env) service.env_keys.push_back(name);
  start_save(SaveSent{id, enabled, false},
             [service = std::move(service), enabled, env = std::move(*env)] {
               return api::save_mcp_provider(service, enabled, env);
             });
}

// Shared end of both save paths. The flag blocks a second save and makes render() lock the form,
// and the store is told the modal is busy; on_saved() undoes both if the save fails. `work`
// carries its own copy of the data, so later changes to the form do not affect it.
void McpForm::start_save(SaveSent sent,
                         std::move_only_function<std::expected<api::Json, api::ApiError>()> work) {
  saving_ = true;
  store_->set_modal_busy(true);
  renders_.request();
  state::spawn_request(
      this, std::move(work),
      [sent = std::move(sent)](McpForm& form, std::expected<api::Json, api::ApiError> result) {
        form.on_saved(sent, std::move(result));
      });
}

// On failure the form stays open with its text and is unlocked for another try. On success saving_
// stays set while the modal closes.
void McpForm::on_saved(const SaveSent& sent, std::expected<api::Json, api::ApiError> result) {
  if (!result) {
    error_text_ = result.error().message;
    saving_ = false;
    store_->set_modal_busy(false);
    renders_.request();
    return;
  }
  store_->push_toast(
      widgets::qs("已保存 " + sent.id + (sent.enabled ? "，修改已生效" : "，仍保持停用")),
      state::ToastKind::Success);
  // The page may be gone by now; the toast and the closing happen anyway. The cached entry for
  // this ID is removed before the reload, so the reload starts without it, and a login starts
  // last.
  if (Mcp* page = page_.data()) {
    ToolListCache::remove(sent.id);
    page->reload();
    if (sent.login_after) page->start_login(sent.id);
  }
  store_->close_modal();
}

// Makes the request in the calling thread and returns when it is done, so the caller chooses where
// to wait. It uses no form state.
std::optional<std::string> save_remote_template(const api::RemoteSave& service) {
  auto saved = api::save_remote_mcp(service);
  if (!saved) return saved.error().message;
  return std::nullopt;
}

// Tries the address as typed, without needing an ID or a save. Headers are checked before the old
// result is cleared, so a bad header name leaves that result on screen.
void McpForm::probe() {
  const std::string url = trimmed(url_input_);
  if (url.empty() || probing_ || saving_) return;
  auto headers = collect_rows(RowKind::Header);
  if (!headers) return fail(std::move(headers.error()));
  error_text_.clear();
  probing_ = true;
  probe_text_.reset();
  renders_.request();
  api::TextMap sent;
  for (auto& [name, value] : *headers) {
    // Only typed values can be sent. A saved header left empty has no value here, so the probe
    // runs without it.
    if (value && !value->empty()) sent.emplace(name, std::move(*value));
  }
  state::spawn_request(
      this, [url, sent = std::move(sent)] { return api::probe_remote_mcp(url, sent); },
      [](McpForm& form, std::expected<api::ProbeResult, api::ApiError> result) {
        form.on_probed(std::move(result));
      });
}

// A failed request shows its error and leaves the login choice alone. An answer can also change
// that choice.
void McpForm::on_probed(std::expected<api::ProbeResult, api::ApiError> result) {
  probing_ = false;
  if (!result) {
    probe_tone_ = text::Tone::Err;
    probe_text_ = result.error().message;
    renders_.request();
    return;
  }
  const api::ProbeKind kind = result->probe_kind();
  // These two kinds settle the login mode. For any other kind the user's choice stands.
  if (kind == api::ProbeKind::Open) oauth_ = false;
  if (kind == api::ProbeKind::OAuth) oauth_ = true;
  // Success wins over the kind: a result that is not ok is a warning if it needs authorization,
  // and an error otherwise.
  probe_tone_ = result->ok                             ? text::Tone::Ok
                : kind == api::ProbeKind::AuthRequired ? text::Tone::Warn
                                                       : text::Tone::Err;
  std::string shown = result->message;
  // The name is added only on success and if not empty: message "ok" with name "GitHub" shows
  // "ok（服务名：GitHub）". A warning follows on its own line, whatever the outcome.
  if (result->ok && result->server_name && !result->server_name->empty()) {
    shown += "（服务名：" + *result->server_name + "）";
  }
  if (result->warning) shown += "\n" + *result->warning;
  probe_text_ = std::move(shown);
  renders_.request();
}

}  // namespace halvane::ui::pages::mcp
