/*
 * Shows the version, update, site, diagnostics and support actions of the settings tab and runs
 * the requests behind them. Each action sets its own flag or result field and asks renders_ for a
 * new drawing, then its reply handler stores the outcome and asks again. Changes in the Store also
 * lead to a drawing. The diagnostics_ value is shared: copying it and opening the log folder do
 * nothing until a load has filled it, and a repair may have it read again.
 */
#include "ui/pages/settings/about_section.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "api/remote_access.hpp"
#include "product.hpp"
#include "sys/open.hpp"
#include "text/confirm_questions.hpp"
#include "text/diagnostics_texts.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/confirmed_outcomes.hpp"
#include "ui/state/open_link.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/qstring.hpp"

namespace halvane::ui::pages::settings {
namespace {

using state::ToastKind;
using widgets::qs;

void put_on_clipboard(const std::string& text) { QGuiApplication::clipboard()->setText(qs(text)); }

}  // namespace

AboutSection::AboutSection(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("about-section");
  column_ = widgets::vbox(this, 16);
  // The site card takes no model, so it is built once here and needs no state.
  column_->addWidget(render_site());
  load_diagnostics();
  connect(store_, &state::Store::changed, this, [this] { renders_.request(); });
  render();
}

void AboutSection::load_diagnostics() {
  state::spawn_request(
      this, [] { return api::get_diagnostics(); },
      [](AboutSection& section, std::expected<api::Diagnostics, api::ApiError> result) {
        section.on_diagnostics_loaded(std::move(result));
      });
}

// A failure leaves diagnostics_ empty and keeps only the message, so copy_diagnostics() and
// open_logs() still return at once.
void AboutSection::on_diagnostics_loaded(std::expected<api::Diagnostics, api::ApiError> result) {
  if (result) {
    diagnostics_ = std::move(*result);
  } else {
    load_error_ = result.error().message;
  }
  renders_.request();
}

// Clears what the last check left, so an old note, offer or "up to date" mark is not shown beside
// the running check. checked_here_ is set before the reply comes, so it holds even when the check
// fails.
void AboutSection::check_update() {
  if (checking_) return;
  checking_ = true;
  update_note_.clear();
  offer_.reset();
  up_to_date_ = false;
  checked_here_ = true;
  renders_.request();
  // The link is taken from the Store when the callable is made, so the fetch itself uses neither
  // the section nor the Store.
  state::spawn_request(
      this, [link = store_->update_link()] { return link->fetch_feed(); },
      [](AboutSection& section, update::FeedResult result) {
        section.on_update_checked(std::move(result));
      });
}

void AboutSection::on_update_checked(update::FeedResult result) {
  checking_ = false;
  // The result has two layers: the outer one fails with an error text, the inner one may hold no
  // offer. Hence one star tests for an offer and two stars reach it. Exactly one of the note, the
  // offer and up_to_date_ is set here.
  if (!result) {
    update_note_ = "检查更新失败：" + result.error();
  } else if (*result) {
    offer_ = std::move(**result);
  } else {
    up_to_date_ = true;
  }
  renders_.request();
}

// A download or installation under way keeps its offer and state; the dialog then shows it.
void AboutSection::show_update_dialog() {
  if (!offer_) return;
  store_->take_update_offer(*offer_);
  // The offer is handed over first, and a dialog that is already open is not opened again.
  if (!store_->state().update_modal_open) store_->show_update_dialog();
}

void AboutSection::open_site() { state::open_link(*store_, std::string(product::kWebsite)); }

void AboutSection::export_diagnostics() {
  if (exporting_) return;
  exporting_ = true;
  renders_.request();
  state::spawn_request(
      this, [] { return api::export_diagnostics(); },
      [](AboutSection& section, std::expected<api::ExportedDiagnostics, api::ApiError> result) {
        section.on_exported(std::move(result));
      });
}

// The flag falls on success and failure alike, otherwise export_diagnostics() would refuse every
// later call. If the bundle was made but not opened, its path goes to the clipboard so the user
// can still find it.
void AboutSection::on_exported(std::expected<api::ExportedDiagnostics, api::ApiError> result) {
  exporting_ = false;
  if (!result) {
    store_->push_toast(qs("导出失败：" + result.error().message), ToastKind::Error);
  } else if (result->opened) {
    store_->push_toast(QStringLiteral("诊断包已生成，已在访达中选中"), ToastKind::Success);
  } else {
    put_on_clipboard(result->path);
    store_->push_toast(QStringLiteral("诊断包已生成，路径已复制"), ToastKind::Success);
  }
  renders_.request();
}

void AboutSection::copy_diagnostics() {
  if (!diagnostics_) return;
  put_on_clipboard(text::diagnostics_text(*diagnostics_));
  store_->push_toast(QStringLiteral("已复制诊断信息（不含密码和 MCP 地址）"), ToastKind::Success);
}

// The repair starts only from the confirmation's callback, so repairing_ is still false while the
// question is open.
void AboutSection::ask_repair() {
  if (repairing_) return;
  state::confirm_then(this, text::repair_service_question(),
                      [](AboutSection& section) { section.repair_service(); });
}

void AboutSection::repair_service() {
  repairing_ = true;
  renders_.request();
  state::spawn_request(
      this, [] { return api::repair_runtime(); },
      [](AboutSection& section, std::expected<api::Json, api::ApiError> result) {
        section.on_repaired(std::move(result));
      });
}

void AboutSection::on_repaired(std::expected<api::Json, api::ApiError> result) {
  repairing_ = false;
  // The outcome is worked out once from the result. Its two follow-ups are independent: both, one
  // or neither may run.
  const state::RepairOutcome outcome = state::repair_outcome(result);
  store_->push_toast(qs(outcome.toast.text), outcome.toast.kind);
  if (outcome.reload_diagnostics) reload_diagnostics();
  if (outcome.refresh_status) store_->refresh_status();
  renders_.request();
}

// Makes the same request as load_diagnostics() but with another handler, which weighs the reply
// against the values already held and leaves load_error_ alone.
void AboutSection::reload_diagnostics() {
  state::spawn_request(
      this, [] { return api::get_diagnostics(); },
      [](AboutSection& section, std::expected<api::Diagnostics, api::ApiError> result) {
        section.on_diagnostics_reloaded(std::move(result));
      });
}

void AboutSection::on_diagnostics_reloaded(std::expected<api::Diagnostics, api::ApiError> result) {
  // The old value is moved in and the returned one takes its place, so diagnostics_ is not read in
  // its moved-from state.
  diagnostics_ = state::diagnostics_after_reload(std::move(diagnostics_), std::move(result));
  renders_.request();
}

// Only an existing folder is opened: the path comes from the core, and anything else could be a
// program or a link. Whatever cannot be opened is left to the user on the clipboard.
void AboutSection::open_logs() {
  if (!diagnostics_) return;
  const std::string& folder = diagnostics_->logs_dir;
  if (!sys::open_folder(folder)) {
    put_on_clipboard(folder);
    store_->push_toast(QStringLiteral("无法打开访达，已复制日志目录路径"), ToastKind::Info);
  }
}

}  // namespace halvane::ui::pages::settings
