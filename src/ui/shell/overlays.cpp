/*
 * Builds the update dialog, the confirmation prompt and the toasts in two steps. Model functions
 * copy what is needed out of the store's state into plain values that can be compared; render
 * functions turn such a value into new widgets. A caller can thus keep the last model and rebuild
 * only when it differs. The buttons do not close anything themselves: they call the Store or an
 * UpdateActions callback, and the changed state leads to the next model. The callbacks hold the
 * Store by reference, so it must outlive the widgets.
 */
#include "ui/shell/overlays.hpp"

#include <QLabel>
#include <algorithm>

#include "product.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::shell {
namespace {

using state::Store;
using style::Icon;
using style::Role;
using widgets::BoxLook;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::Fill;
namespace download = state::download;
using widgets::qs;

// Release notes or an error text: clipped, never scrolled, at 200 px.
QWidget* notes_box(const QString& text, bool error) {
  BoxLook look;
  look.fill = Fill{error ? Role::err_soft : Role::raised};
  look.border = error ? style::Ink(Role::err, 0.25f) : style::Ink(Role::border);
  look.radius = 10;
  auto* box = new widgets::Box(look);
  box->setObjectName(QStringLiteral("upd-notes"));
  box->setMaximumHeight(200);
  QLabel* label = widgets::plain_label(text);
  label->setWordWrap(true);
  style::set_face(label, {13});
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widgets::set_ink(label, error ? Role::err_text : Role::text);
  widgets::vbox(box, 0, {12, 10, 12, 10})->addWidget(label);
  // The wrapper carries the 12 px gap below the box, since a margin on the box itself would fall
  // inside its border.
  auto* holder = new QWidget;
  widgets::vbox(holder, 0, {0, 0, 0, 12})->addWidget(box);
  return holder;
}

QWidget* button(const QString& id, const QString& label, BtnKind kind, std::function<void()> fn) {
  return BtnEl(id, label).kind(kind).on_click(std::move(fn)).render();
}

QLabel* hint_with_gap(const QString& text) {
  QLabel* hint = widgets::hint(text);
  hint->setWordWrap(true);
  hint->setContentsMargins(0, 10, 0, 0);
  return hint;
}

void add_progress(QVBoxLayout* body, const DownloadProgress& progress) {
  body->addWidget(widgets::progress_bar(
      QStringLiteral("upd-progress"),
      progress.percent ? std::optional(float(*progress.percent)) : std::nullopt));
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 8, {0, 8, 0, 0});
  for (const auto& [id, text] : {std::pair{QStringLiteral("upd-size"), progress.size_text},
                                 std::pair{QStringLiteral("upd-speed"), progress.status_text}}) {
    QLabel* label = widgets::inked_label(text, {12}, Role::text_muted);
    label->setObjectName(id);
    label->setWordWrap(false);
    layout->addWidget(label);
    // The stretch after the size pushes the speed text to the right edge.
    if (id == QStringLiteral("upd-size")) layout->addStretch(1);
  }
  body->addWidget(row);
}

// An action that nobody has wired yet leaves its button without effect.
std::function<void()> or_nothing(const std::function<void()>& fn) {
  // Calling an empty std::function throws std::bad_function_call, so an empty lambda takes its
  // place.
  return fn ? fn : [] {};
}

}  // namespace

UpdateActions store_update_actions(Store& store) {
  return {.download = [&store] { store.download_update(); },
          .recheck = [&store] { store.check_update(); }};
}

// Idle matches none of the branches and leaves the default stage, Offer. Progress is filled only
// together with Downloading and the failure text only together with Failed, which
// render_update_dialog relies on.
UpdateDialogModel update_dialog_model(const OfferText& offer, const state::DownloadState& dl) {
  UpdateDialogModel m;
  m.offer = offer;
  if (const auto* downloading = std::get_if<download::Downloading>(&dl)) {
    m.stage = UpdateStage::Downloading;
    m.progress = download_progress(*downloading);
  } else if (std::holds_alternative<download::Installing>(dl)) {
    m.stage = UpdateStage::Installing;
  } else if (const auto* failed = std::get_if<download::Failed>(&dl)) {
    m.stage = UpdateStage::Failed;
    m.failure = failed->text;
  }
  return m;
}

std::optional<UpdateDialogModel> update_dialog_model(const state::StoreState& s) {
  // An offer can be held while its dialog is closed; both conditions are needed for a model.
  if (!s.update_offer || !s.update_modal_open) return std::nullopt;
  std::optional<QString> notes;
  // Missing notes stay missing rather than becoming an empty text, so the dialog leaves out the
  // notes box.
  if (s.update_offer->notes) notes = qs(*s.update_offer->notes);
  return update_dialog_model(OfferText{qs(s.update_offer->version), qs(product::kVersion), notes},
                             s.download);
}

// Builds the dialog for exactly one stage. A model in the Downloading stage must carry progress,
// because it is dereferenced without a test; update_dialog_model sets both together. The returned
// overlay has no parent yet, so the caller has to give it one.
QWidget* render_update_dialog(const UpdateDialogModel& m, Store& store,
                              const UpdateActions& actions) {
  const OfferText& offer = m.offer;
  const bool downloading = m.stage == UpdateStage::Downloading;
  const bool installing = m.stage == UpdateStage::Installing;
  const bool failed = m.stage == UpdateStage::Failed;
  // These texts are for the Offer stage; the branches below replace them for the others.
  QString title = QStringLiteral("发现新版本 %1").arg(offer.version);
  QString subtitle = QStringLiteral("当前版本 %1").arg(offer.running);
  if (downloading) {
    title = QStringLiteral("正在下载 %1").arg(offer.version);
    subtitle = QStringLiteral("下载完成后将自动安装");
  } else if (installing) {
    title = QStringLiteral("下载完成，正在安装");
    subtitle = QStringLiteral("Halvane %1").arg(offer.version);
  } else if (failed) {
    title = QStringLiteral("更新失败");
    subtitle = QStringLiteral("目标版本 %1").arg(offer.version);
  }
  widgets::ModalParts parts =
      widgets::modal(QStringLiteral("update-modal"), failed ? Icon::alert : Icon::download, failed,
                     title, subtitle);
  QVBoxLayout* body = parts.body_layout;
  if (downloading) {
    add_progress(body, *m.progress);
    // Downloading and Installing get no footer buttons. dismiss_on_escape does not postpone in
    // these stages either, so the dialog stays until the state changes.
    body->addWidget(
        hint_with_gap(QStringLiteral("可以关闭窗口，下载会在托盘里继续；请不要退出 Halvane。")));
  } else if (installing) {
    // Nothing measures how far the installation is, so the bar has no value.
    body->addWidget(widgets::progress_bar(QStringLiteral("upd-installing"), std::nullopt));
    body->addWidget(hint_with_gap(QStringLiteral(
        "正在替换应用。Halvane 会自动关闭，几秒后自动重新打开；屏幕录制和辅助功能授权会保留。")));
  } else if (failed) {
    body->addWidget(notes_box(m.failure, true));
    QLabel* hint = widgets::hint(QStringLiteral("当前版本没有改动，可以继续正常使用。"));
    hint->setWordWrap(true);
    body->addWidget(hint);
    // Retry runs the recheck action, not the download action: it starts from a new check instead
    // of fetching the same offer again.
    widgets::modal_footer(parts, {button(QStringLiteral("upd-close"), QStringLiteral("关闭"),
                                         BtnKind::Secondary, [&store] { store.postpone_update(); }),
                                  button(QStringLiteral("upd-retry"), QStringLiteral("重试"),
                                         BtnKind::Primary, or_nothing(actions.recheck))});
  } else {
    if (offer.notes) body->addWidget(notes_box(*offer.notes, false));
    QLabel* hint = widgets::hint(QStringLiteral(
        "下载在后台进行，不影响当前连接。下载完成后会自动安装，期间连接会短暂中断，Halvane "
        "会自动重新打开；账号、项目和设置都会保留。"));
    hint->setWordWrap(true);
    body->addWidget(hint);
    // Later only postpones the offer; the download begins with the primary button.
    widgets::modal_footer(parts, {button(QStringLiteral("upd-later"), QStringLiteral("稍后"),
                                         BtnKind::Secondary, [&store] { store.postpone_update(); }),
                                  button(QStringLiteral("upd-go"), QStringLiteral("立即更新"),
                                         BtnKind::Primary, or_nothing(actions.download))});
  }
  parts.overlay->set_content(parts.dialog);
  return parts.overlay;
}

// Only the texts and the danger flag are copied. A new prompt with the same four values therefore
// compares equal and keeps the dialog already on screen; its buttons answer whichever prompt the
// store holds when they are clicked.
std::optional<ConfirmModel> confirm_model(const state::StoreState& s) {
  if (!s.confirm) return std::nullopt;
  return ConfirmModel{s.confirm->title, s.confirm->body, s.confirm->label, s.confirm->danger};
}

// The danger flag affects both the header and the confirming button, which turns from Primary to
// Danger.
QWidget* render_confirm_dialog(const ConfirmModel& prompt, Store& store) {
  widgets::ModalParts parts = widgets::modal(QStringLiteral("confirm-modal"), Icon::alert,
                                             prompt.danger, prompt.title, std::nullopt);
  QLabel* body = widgets::plain_label(prompt.body);
  body->setObjectName(QStringLiteral("confirm-body"));
  body->setWordWrap(true);
  style::set_face(body, {13.5});
  widgets::set_ink(body, Role::text);
  parts.body_layout->addWidget(body);
  widgets::modal_footer(parts, {button(QStringLiteral("confirm-no"), QStringLiteral("取消"),
                                       BtnKind::Secondary, [&store] { store.answer_confirm_no(); }),
                                button(QStringLiteral("confirm-yes"), prompt.label,
                                       prompt.danger ? BtnKind::Danger : BtnKind::Primary,
                                       [&store] { store.answer_confirm_yes(); })});
  parts.overlay->set_content(parts.dialog);
  return parts.overlay;
}

ToastsModel toasts_model(const state::StoreState& s) {
  // Copies the toasts, so that a kept model can still be compared after the store's own list has
  // changed.
  return ToastsModel(s.toasts.begin(), s.toasts.end());
}

QWidget* render_toasts(const ToastsModel& toasts) {
  auto* stack = new QWidget;
  stack->setObjectName(QStringLiteral("toasts"));
  // Clicks pass through the toasts to whatever lies beneath them.
  stack->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = widgets::vbox(stack, 8);
  for (const state::Toast& toast : toasts) {
    BoxLook look;
    look.fill = Fill{Role::panel};
    look.border = Role::border_strong;
    look.radius = 11;
    look.shadow = true;
    auto* box = new widgets::Box(look);
    box->setObjectName(QStringLiteral("toast-%1").arg(toast.id));
    box->setMaximumWidth(kToastWidth);
    auto* row = widgets::hbox(box, 8, {14, 10, 14, 10});
    // Any kind other than Success and Error gets the info icon.
    const auto [icon, role] =
        toast.kind == state::ToastKind::Success ? std::pair{Icon::check, Role::ok}
        : toast.kind == state::ToastKind::Error ? std::pair{Icon::alert, Role::err}
                                                : std::pair{Icon::info, Role::info};
    row->addWidget(widgets::icon(icon, role, 16));
    QLabel* text = widgets::plain_label(toast.text);
    text->setWordWrap(true);
    style::set_face(text, {13});
    widgets::set_ink(text, Role::text);
    // A wrapping label asks for a width of its own choosing and breaks short texts early; the
    // toast is as wide as its text, up to its limit, and wraps only beyond it.
    const int text_room = kToastWidth - 2 * 14 - 16 - 8;
    // The room is 380 - 28 - 16 - 8 = 328 px after padding, icon and gap. A text 120 px wide gets
    // a minimum of 121, one of 500 px gets 328 and wraps. The font has to be set before this, as
    // the metrics come from the label's current font.
    text->setMinimumWidth(
        std::min(text_room, text->fontMetrics().horizontalAdvance(toast.text) + 1));
    row->addWidget(text, 1);
    // Right alignment lets each toast keep its own width instead of stretching to the widest.
    column->addWidget(box, 0, Qt::AlignRight);
  }
  return stack;
}

}  // namespace halvane::ui::shell
