#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "ui/pages/memory/memory_file.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace widgets {
class Box;
}  // namespace widgets

namespace halvane::ui::pages::memory {

// The frame of a project's side panels (memory and skills): the raised colour with a strong line
// on top, indented to the row's texts. `header` goes on top, its texts on the left.
widgets::Box* project_panel_frame(const QString& id, const QString& title, const QString& hint,
                                  QWidget* header_controls);

// A project's memory under its row on the projects page: the shared file and this computer's
// file on two tabs, each a MemoryFile of its own, so that switching tabs keeps an open editor.
class MemoryPanel : public QWidget {
  Q_OBJECT
 public:
  // Loads both files at once, the shared one first.
  MemoryPanel(state::Store& store, const std::string& project_id, QWidget* parent = nullptr);

  // The "mem-tab" choice: 0 the shared file, 1 the local file.
  void set_tab(std::uint8_t tab);

  std::uint8_t tab() const { return tab_; }
  MemoryFile* shared_file() const { return shared_file_; }
  MemoryFile* local_file() const { return local_file_; }

 private:
  struct Tabs {
    std::uint8_t tab = 0;
    QString shared_badge;
    QString local_badge;
    bool operator==(const Tabs&) const = default;
  };

  void render();
  QWidget* render_tabs(const Tabs& tabs);

  std::uint8_t tab_ = 0;
  MemoryFile* shared_file_;
  MemoryFile* local_file_;

  widgets::RenderScheduler renders_;
  QVBoxLayout* tabs_holder_;
  widgets::ModelSection<Tabs> tabs_;
};

}  // namespace halvane::ui::pages::memory
