#pragma once

#include <QLabel>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ui/style/icon.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/progress.hpp"
#include "ui/widgets/segmented_bar.hpp"

// Builders that lay out lists and sections.
namespace widgets {

// Without a percent the bar runs indeterminately.
widgets::ProgressBar* progress_bar(const QString& id, std::optional<float> percent);

// A row holding the title; what the caller adds to its layout follows at the right end.
QWidget* section_title(const QString& title);

// An empty row for the caller's children, separated from the row above unless it is the first.
widgets::Box* list_row(const QString& id, bool first);
// The body of a list row: its texts, then its trailing controls at the right end. In a narrow
// window the controls move below the texts instead of squeezing them.
QWidget* list_row_body(QWidget* texts, QWidget* trailing);
// A row that moved to or from the top of its list, without building it again.
void set_list_row_first(widgets::Box* row, bool first);

QLabel* group_label(const QString& label, bool alert);

template <class T>
struct SegmentItem {
  QString label;
  T value;
  style::Icon icon = style::Icon::none;
  std::optional<QString> count = std::nullopt;
};

// Item ids are "<prefix>-<position>". The item whose value equals `current` is drawn selected; a
// click on any item, the selected one included, calls on_select with its value.
template <class T>
widgets::SegmentedBar* segmented(const QString& prefix, const std::vector<SegmentItem<T>>& items,
                                 const T& current, std::function<void(T)> on_select, bool normal) {
  std::vector<widgets::SegmentLook> looks;
  std::vector<T> values;
  std::optional<std::size_t> selected;
  for (const SegmentItem<T>& item : items) {
    if (!selected && item.value == current) selected = looks.size();
    looks.push_back({item.label, item.icon, item.count});
    values.push_back(item.value);
  }
  auto* bar =
      new widgets::SegmentedBar(prefix, std::move(looks), normal,
                                [values = std::move(values), on_select = std::move(on_select)](
                                    std::size_t i) { on_select(values[i]); });
  bar->set_selected(selected);
  return bar;
}

}  // namespace widgets
