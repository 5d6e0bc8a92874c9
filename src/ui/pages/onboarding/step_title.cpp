/*
 * Supplies two pieces the first-run steps share: a word-wrapping heading with one fixed face and
 * ink, and the notice shown when a preview submission goes nowhere.
 */
#include "ui/pages/onboarding/step_title.hpp"

#include "ui/state/store_handle.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/label.hpp"

namespace halvane::ui::pages {

QLabel* step_title(const QString& text) {
  QLabel* title = widgets::plain_label(text);
  title->setObjectName("step-title");
  style::set_face(title, {18, 600});
  title->setWordWrap(true);
  widgets::set_ink(title, style::Role::text);
  return title;
}

void toast_preview() {
  state::toast(QStringLiteral("预览模式：不会真的提交"), state::ToastKind::Info);
}

}  // namespace halvane::ui::pages
