/*
 * Builds a project's memory panel: a titled frame with a tab bar in its header and two MemoryFile
 * views below, one shared and one local. Both views exist and load from the start, and switching
 * tabs only changes which one is visible, so an edit in the hidden view is kept. Renders of either
 * view lead back to the panel's own render, which refreshes the tab badges.
 */
#include "ui/pages/memory/memory_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/style/font.hpp"
#include "ui/widgets/beside_or_below.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/segmented_bar.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::memory {

// The header controls are placed next to the title texts by BesideOrBelow; callers add their
// content below through the frame's layout.
widgets::Box* project_panel_frame(const QString& id, const QString& title, const QString& hint,
                                  QWidget* header_controls) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::raised};
  look.border = style::Role::border_strong;
  look.border_sides = widgets::kTop;
  auto* frame = new widgets::Box(look);
  frame->setObjectName(id);
  auto* column = widgets::vbox(frame, 12, {68, 14, 20, 18});
  auto* texts = new QWidget;
  auto* lines = widgets::vbox(texts, 2);
  QLabel* title_label = widgets::plain_label(title);
  style::set_face(title_label, {13, 600});
  widgets::set_ink(title_label, style::Role::text);
  lines->addWidget(title_label);
  QLabel* hint_label = widgets::hint(hint);
  hint_label->setWordWrap(true);
  lines->addWidget(hint_label);
  column->addWidget(new widgets::BesideOrBelow(texts, header_controls, 16, Qt::AlignTop));
  return frame;
}

MemoryPanel::MemoryPanel(state::Store& store, const std::string& project_id, QWidget* parent)
    : QWidget(parent), renders_(this, [this] { render(); }) {
  setObjectName("mem-panel");
  auto* tabs = new QWidget;
  // Kept because the tab bar is placed into this layout later, by render.
  tabs_holder_ = widgets::vbox(tabs);
  widgets::Box* frame = project_panel_frame(
      "mem-frame", "项目记忆",
      QStringLiteral("AI 助手在每个对话里第一次使用这个项目时会自动看到这里的内容，也会记下进展和"
                     "约定。换对话、换平台都不用重新交代项目情况。"),
      tabs);
  widgets::vbox(this)->addWidget(frame);
  shared_file_ = new MemoryFile(store, MemoryTarget::Shared, project_id);
  local_file_ = new MemoryFile(store, MemoryTarget::Local, project_id);
  for (MemoryFile* file : {shared_file_, local_file_}) {
    // The views are created without a parent; adding them to the layout makes the frame their
    // parent.
    frame->layout()->addWidget(file);
    // Starting an edit, for example, re-renders the view, and this then brings its "编辑中" badge to
    // the tab.
    connect(file, &MemoryFile::rendered, this, [this] { renders_.request(); });
  }
  shared_file_->request_memory_file_load();
  local_file_->request_memory_file_load();
  // Has to follow the creation of both views, since render reads their badges and sets their
  // visibility.
  render();
}

void MemoryPanel::set_tab(std::uint8_t tab) {
  tab_ = tab;
  renders_.request();
}

void MemoryPanel::render() {
  tabs_.place(tabs_holder_, 0, Tabs{tab_, shared_file_->tab_badge(), local_file_->tab_badge()},
              [this](const Tabs& t) { return render_tabs(t); });
  // Tab 1 is the local file and any other value shows the shared one, so exactly one view is
  // visible.
  shared_file_->setVisible(tab_ != 1);
  local_file_->setVisible(tab_ == 1);
}

QWidget* MemoryPanel::render_tabs(const Tabs& tabs) {
  auto badge = [](const QString& text) {
    // An empty text becomes no badge at all, as for a file that does not exist or is not loaded
    // yet.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  };
  const std::vector<widgets::SegmentItem<std::uint8_t>> items{
      {QStringLiteral("共享 · MEMORY.md"), 0, style::Icon::none, badge(tabs.shared_badge)},
      {QStringLiteral("本机 · MEMORY.local.md"), 1, style::Icon::none, badge(tabs.local_badge)}};
  // A click only stores the tab through set_tab and requests a render, which then builds the bar
  // from the new value.
  return widgets::segmented<std::uint8_t>(
      "mem-tab", items, tabs.tab, [this](std::uint8_t tab) { set_tab(tab); }, false);
}

}  // namespace halvane::ui::pages::memory
