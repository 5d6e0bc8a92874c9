/*
 * Maps painted controls to accessible interfaces. Once the factory is registered, Qt calls it with
 * a class name and an object; the interface it returns reports the control's role and state and
 * turns the press action into the control's own click.
 */
#include "ui/widgets/accessibility.hpp"

#include <QAccessibleWidget>

#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/link.hpp"

namespace widgets {
namespace {

// A control whose press is its `clicked` signal, in the given role.
template <typename Control>
class PressAccessible : public QAccessibleWidget {
 public:
  PressAccessible(Control* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) emit static_cast<Control*>(widget())->clicked();
  }
};

class ButtonAccessible : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(Button* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Live and loading are separate questions, so a button can be reported as disabled, busy or
    // both.
    if (!button()->el().is_live()) s.disabled = true;
    if (button()->el().is_loading()) s.busy = true;
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  // click() runs the handler only for a live button.
  void doAction(const QString& action) override {
    if (action == pressAction()) button()->click();
  }

 private:
  Button* button() const { return static_cast<Button*>(widget()); }
};

QAccessibleInterface* factory(const QString& key, QObject* object) {
  // Keys are compared with the full class name, namespace included, so renaming a class drops its
  // interface here without a compile error.
  if (key == QLatin1String("widgets::Link")) {
    return new PressAccessible<Link>(static_cast<Link*>(object), QAccessible::Link);
  }
  if (key == QLatin1String("widgets::Button")) {
    return new ButtonAccessible(static_cast<Button*>(object));
  }
  if (key == QLatin1String("widgets::ClickBox")) {
    auto* box = static_cast<ClickBox*>(object);
    if (box->is_button()) return new PressAccessible<ClickBox>(box, QAccessible::Button);
  }
  // A null result lets Qt try the superclass name next, so a click box that is not a button gets
  // whatever its base class offers.
  return nullptr;
}

}  // namespace

void install_accessibility() {
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

}  // namespace widgets
