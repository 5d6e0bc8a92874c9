/*
 * Builds a modal dialog from its spec and keeps the error line, fields and buttons in step with
 * error_, busy_ and can_submit(). The state methods only record a change and request a render;
 * render() then applies it to the widgets. lock() enters the busy state and fail() leaves it, both
 * also telling the store.
 */
#include "ui/parts/modal_form.hpp"

#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::parts {

using widgets::BtnEl;
using widgets::BtnKind;

ModalForm::ModalForm(state::Store& store, ModalFormSpec spec, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      spec_(std::move(spec)),
      renders_(this, [this] { render(); }) {
  widgets::ModalParts parts =
      widgets::modal(spec_.modal_id, spec_.icon, spec_.danger, spec_.title, spec_.subtitle);
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 14);
  parts.body_layout->addWidget(body);
  // Kind, disabled state and click handlers are added by render().
  cancel_ = BtnEl(spec_.cancel_id, QStringLiteral("取消")).render();
  confirm_ = BtnEl(spec_.confirm_id, spec_.confirm_label).render();
  widgets::modal_footer(parts, {cancel_, confirm_});
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);
}

void ModalForm::add_row(QWidget* row) { body_->addWidget(row); }

void ModalForm::add_field(const QString& label, QLineEdit* input,
                          const std::optional<QString>& hint) {
  fields_.push_back(input);
  // Typing can change what can_submit() answers, which render() asks again.
  connect(input, &QLineEdit::textChanged, this, [this] { renders_.request(); });
  // Return calls submit() directly, so the confirm button's disabled state does not hold it back.
  connect(input, &QLineEdit::returnPressed, this, [this] { submit(); });
  add_row(widgets::form_field(label, input, hint));
}

// Leaves busy_ alone, unlike fail(), so it suits a refusal before lock().
void ModalForm::refuse(std::string message) {
  error_ = std::move(message);
  renders_.request();
}

void ModalForm::lock() {
  error_.clear();
  busy_ = true;
  store_->set_modal_busy(true);
  renders_.request();
}

void ModalForm::fail(std::string message) {
  error_ = std::move(message);
  busy_ = false;
  store_->set_modal_busy(false);
  renders_.request();
}

void ModalForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first show is used up even without fields; later shows leave the focus where it is.
  if (std::exchange(focused_, true) || fields_.empty()) return;
  fields_.front()->setFocus(Qt::OtherFocusReason);
}

void ModalForm::render() {
  error_section_.place(body_, 0, error_, [this](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(style::Tone::Err, QString::fromStdString(text), nullptr);
    callout->setObjectName(spec_.error_id);
    return callout;
  });
  for (QLineEdit* field : fields_) field->setEnabled(!busy_);
  // Runs after the loop, so what it sets on a field overrides the busy rule.
  render_rows();
  cancel_->set_el(BtnEl(spec_.cancel_id, QStringLiteral("取消"))
                      .kind(BtnKind::Secondary)
                      .disabled(busy_)
                      .on_click([store = store_] { store->close_modal(); }));
  confirm_->set_el(BtnEl(spec_.confirm_id, busy_ ? spec_.busy_label : spec_.confirm_label)
                       .kind(spec_.danger ? BtnKind::Danger : BtnKind::Primary)
                       .disabled(busy_ || !can_submit())
                       .on_click([this] { submit(); }));
}

}  // namespace halvane::ui::parts
