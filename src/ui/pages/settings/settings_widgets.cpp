#include "ui/pages/settings/settings_widgets.hpp"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "ui/style/font.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {

widgets::Box* card(const QString& id, QVBoxLayout*& column) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  look.radius = 14;
  look.shadow = true;
  auto* box = new widgets::Box(look);
  box->setObjectName(id);
  column = widgets::vbox(box, 0, {20, 18, 20, 18});
  return box;
}

widgets::Box* tight_callout(style::Tone tone, const QString& text, QWidget* action) {
  widgets::Box* box = widgets::callout(tone, text, action);
  widgets::BoxLook look = box->look();
  look.margin_bottom = 0;
  box->set_look(look);
  box->layout()->setContentsMargins(0, 0, 0, 0);
  return box;
}

QWidget* card_error(const QString& id, const std::string& error) {
  if (error.empty()) return nullptr;
  auto* holder = new QWidget;
  QWidget* callout = tight_callout(style::Tone::Err, QString::fromStdString(error));
  callout->setObjectName(id);
  widgets::vbox(holder, 0, {0, 0, 0, 12})->addWidget(callout);
  return holder;
}

QLabel* spaced_hint(const QString& text) {
  QLabel* hint = widgets::hint(text);
  hint->setWordWrap(true);
  hint->setContentsMargins(0, 8, 0, 0);
  return hint;
}

QWidget* value_text(const QString& text) {
  auto* holder = new QWidget;
  QLabel* label = widgets::selectable(text);
  style::set_face(label, {13});
  widgets::set_ink(label, style::Role::text);
  widgets::vbox(holder)->addWidget(label);
  return holder;
}

namespace {

// Asks for the whole width of its one-line text, so a row places the value at full length while
// it has room; a narrower row shrinks it and the text wraps (a path between its segments). A
// wrapping label alone would ask for a width of its own choosing and wrap short values early.
class MonoValueHolder final : public QWidget {
 public:
  explicit MonoValueHolder(QLabel* label) : label_(label) {
    widgets::vbox(this)->addWidget(label);
    setMinimumWidth(0);
  }
  QSize sizeHint() const override {
    const int width = label_->fontMetrics().horizontalAdvance(label_->text()) + 1;
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return {0, label_->fontMetrics().height()}; }

 private:
  QLabel* label_;
};

}  // namespace

QWidget* mono_value_text(const QString& text) {
  QLabel* label = widgets::mono_selectable(text, 12);
  widgets::set_ink(label, style::Role::text);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setWordWrap(true);
  label->setMinimumWidth(0);
  return new MonoValueHolder(label);
}

}  // namespace halvane::ui::pages::settings
