// The longest confirmation question, raising the assistants' control of the desktop to level 3.
#include <QResizeEvent>
#include <memory>

#include "text/confirm_questions.hpp"
#include "ui/shell/overlays.hpp"
#include "ui/widgets/qstring.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace confirm_views {
namespace {

using namespace halvane::ui;

// Keeps the dialog's overlay over the whole view, as the shell does over the window.
class OverlayHost final : public QWidget {
 public:
  void set_overlay(QWidget* overlay) {
    overlay_ = overlay;
    overlay_->setParent(this);
    overlay_->setGeometry(rect());
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (overlay_) overlay_->setGeometry(rect());
  }

 private:
  QWidget* overlay_ = nullptr;
};

std::unique_ptr<QWidget> confirm_level_view() {
  auto view_state = std::make_unique<ViewState>();
  const text::Question q = text::computer_level_question(3);
  const shell::ConfirmModel prompt{widgets::qs(q.title), widgets::qs(q.body), widgets::qs(q.label),
                                   q.danger};
  auto view = std::make_unique<OverlayHost>();
  view->setMinimumSize(720, 520);
  view->set_overlay(shell::render_confirm_dialog(prompt, view_state->add_store()));
  return held(std::move(view_state), std::move(view));
}

[[maybe_unused]] const bool registered =
    register_screenshot_view("confirm-level", {confirm_level_view, QSize(720, 520)});

}  // namespace
}  // namespace confirm_views
