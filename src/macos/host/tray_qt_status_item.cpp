/*
 * Implements the StatusItem interface with a Qt tray icon and its menu. The constructor builds the
 * menu from the spec, and a click on an entry goes through its QAction to the on_choice callback
 * with the entry's id. Later changes come in by id and are looked up in a map of actions.
 */
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <map>

#include "macos/host/tray_status_item.hpp"

namespace halvane::host {
namespace {

QIcon template_icon(const sys::DecodedImage& image) {
  const QImage pixels(image.rgba.data(), static_cast<int>(image.width),
                      static_cast<int>(image.height), static_cast<qsizetype>(image.width) * 4,
                      QImage::Format_RGBA8888);
  // QImage only borrows the bytes of image.rgba. The copy gives the icon pixels of its own, so it
  // may outlive the image passed in.
  QIcon icon(QPixmap::fromImage(pixels.copy()));
  // On macOS the menu bar tints a mask icon for light and dark bars.
  icon.setIsMask(true);
  return icon;
}

class QtStatusItem final : public StatusItem {
 public:
  explicit QtStatusItem(StatusItemSpec spec) : on_choice_(std::move(spec.on_choice)) {
    for (const auto& entry : spec.menu) add_entry(entry);
    icon_.setContextMenu(&menu_);
    icon_.setToolTip(QString::fromStdString(spec.tooltip));
    icon_.setIcon(template_icon(spec.image));
    // Desktops that keep the context menu for the right button open it on a left click too.
    QObject::connect(&icon_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       // popup returns at once, unlike exec, so the handler does not block while
                       // the menu is open.
                       if (reason == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
                     });
    // Shown last, so the icon appears with its menu, tooltip and image already set.
    icon_.show();
  }

  void set_tooltip(const std::string& text) override {
    icon_.setToolTip(QString::fromStdString(text));
  }
  void set_image(const sys::DecodedImage& image) override { icon_.setIcon(template_icon(image)); }
  void set_entry_text(std::string_view id, const std::string& text) override {
    // An id that is not in the menu is ignored.
    if (auto* action = find(id)) action->setText(QString::fromStdString(text));
  }
  void set_entry_checked(std::string_view id, bool checked) override {
    // setChecked does not emit triggered, so a mark set from code never reaches on_choice_.
    if (auto* action = find(id)) action->setChecked(checked);
  }
  bool entry_checked(std::string_view id) const override {
    const auto found = actions_.find(id);
    return found != actions_.end() && found->second->isChecked();
  }

 private:
  void add_entry(const TrayMenuEntry& entry) {
    if (entry.id.empty()) {
      menu_.addSeparator();
      return;
    }
    auto* action = menu_.addAction(QString::fromStdString(entry.text));
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    // The handler keeps its own copy of the id, because the spec is gone by the time of a click.
    // Capturing this is sound because menu_ owns the action and goes with this object.
    QObject::connect(action, &QAction::triggered, [this, id = entry.id] {
      if (on_choice_) on_choice_(id);
    });
    // With a duplicate id the first action stays in the map; the later one still shows and reports
    // the same id.
    actions_.emplace(entry.id, action);
  }

  QAction* find(std::string_view id) {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
  }

  std::function<void(std::string_view)> on_choice_;
  QMenu menu_;
  // Declared after menu_, so it is destroyed first: setContextMenu takes no ownership, and the
  // icon must not outlast its menu.
  QSystemTrayIcon icon_;
  // Borrowed pointers, owned by menu_. std::less<> lets a string_view be looked up without
  // building a string.
  std::map<std::string, QAction*, std::less<>> actions_;
};

}  // namespace

std::expected<std::unique_ptr<StatusItem>, std::string> create_qt_status_item(StatusItemSpec spec) {
  // Menus are widgets and need a QApplication; the cast also fails for a plain QCoreApplication or
  // none at all.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return std::unexpected("没有图形界面应用对象");
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return std::unexpected("桌面没有可用的系统托盘");
  return std::make_unique<QtStatusItem>(std::move(spec));
}

}  // namespace halvane::host
