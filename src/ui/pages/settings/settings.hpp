#pragma once

#include <QWidget>

#include "ui/state/navigation.hpp"
#include "ui/state/store.hpp"

class QVBoxLayout;

namespace widgets {
class SegmentedBar;
}

namespace halvane::ui::pages::settings {

// The settings page: a strip of four tabs mirroring the Store's settings tab, and the section of
// the shown tab alone. Taking a tab creates its section afresh with its opening loads; the
// previous section goes at once, and the replies it was waiting for with it.
class Settings : public QWidget {
  Q_OBJECT
 public:
  explicit Settings(state::Store& store, QWidget* parent = nullptr);

  // The section of `tab`, created with its opening loads; a value past the last tab names the
  // about tab. `parent` is the page, so that window-bound requests find their window.
  static QWidget* create_section(state::SettingsTab tab, state::Store& store, QWidget* parent);

  state::SettingsTab tab() const { return tab_; }
  QWidget* section() const { return section_; }

 private:
  void on_store_changed();

  state::Store* store_;
  state::SettingsTab tab_;
  QVBoxLayout* column_;
  widgets::SegmentedBar* strip_;
  QWidget* section_;
};

}  // namespace halvane::ui::pages::settings
