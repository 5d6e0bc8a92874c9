#include "ui/widgets/replace_widget.hpp"

#include <QBoxLayout>
#include <QWidget>

namespace widgets {

void show_in_layout(QWidget* widget) {
  const QWidget* parent = widget->parentWidget();
  const bool hidden_on_purpose =
      widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
  if (parent && parent->isVisible() && !hidden_on_purpose) widget->show();
}

void replace_in_layout(QBoxLayout* layout, QWidget* old, QWidget* fresh) {
  // The window's focus child, which an inactive window keeps too.
  QWidget* focused = old->window()->focusWidget();
  const bool had_focus = focused && (focused == old || old->isAncestorOf(focused));
  // Only a named widget has a namesake.
  const QString name = had_focus ? focused->objectName() : QString();
  delete layout->replaceWidget(old, fresh);
  delete old;
  show_in_layout(fresh);
  if (name.isEmpty()) return;
  QWidget* heir = fresh->objectName() == name ? fresh : fresh->findChild<QWidget*>(name);
  if (heir) heir->setFocus();
}

void retire(QWidget* widget) {
  // Hidden, it gives its place in the layout up at once.
  widget->hide();
  widget->deleteLater();
}

}  // namespace widgets
