#pragma once

#include <QBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/widgets/replace_widget.hpp"

namespace widgets {

// The rows of a list keyed by id, in a box layout that holds nothing else. `sync` brings them in
// line with a new list in place: a row whose model changed is updated (or built anew where the
// update declines), a new row is inserted at its place, a gone one removed, and every other row
// stays the same widget, so that focus, hover and a running animation survive the update.
template <class Model>
class KeyedRows {
 public:
  struct Row {
    std::string id;
    Model model;
  };
  // Builds the widget of a row.
  using Render = std::function<QWidget*(const Model&)>;
  // Brings a row's widget from one model to another; false when only a new widget will do.
  using Update = std::function<bool(QWidget* row, const Model& from, const Model& to)>;

  KeyedRows(QBoxLayout* layout, Render render, Update update = {})
      : layout_(layout), render_(std::move(render)), update_(std::move(update)) {}
  KeyedRows(const KeyedRows&) = delete;
  KeyedRows& operator=(const KeyedRows&) = delete;

  // Ids may repeat (or be empty for several rows): the n-th row of an id takes the widget of the
  // n-th row of that id before, so that no widget is ever held by two rows.
  //
  // Replacing rows can call back into the list before it is whole (Qt's Enter for a row shown
  // under the pointer, a signal from a row): a `sync` asked for then is kept, and the newest one
  // applied once the running one ends.
  void sync(std::vector<Row> rows) {
    if (syncing_) {
      queued_ = std::move(rows);
      return;
    }
    syncing_ = true;
    apply(std::move(rows));
    while (queued_) apply(*std::exchange(queued_, std::nullopt));
    syncing_ = false;
  }

  // The widget of the first row `id`; none when the list has no such row.
  QWidget* widget(std::string_view id) const {
    const auto it = std::ranges::find(shown_, id, &Shown::id);
    return it == shown_.end() ? nullptr : it->widget;
  }

 private:
  struct Shown {
    std::string id;
    Model model;
    QWidget* widget;
  };
  // The earlier rows of one id, in order, and how many of them the new list has taken.
  struct SameId {
    std::vector<std::size_t> rows;
    std::size_t taken = 0;
  };

  void apply(std::vector<Row> rows) {
    std::unordered_map<std::string_view, SameId> old_index;
    for (std::size_t i = 0; i < shown_.size(); ++i) old_index[shown_[i].id].rows.push_back(i);
    std::vector<bool> kept(shown_.size(), false);
    std::vector<Shown> next;
    next.reserve(rows.size());
    for (Row& row : rows) {
      const auto it = old_index.find(row.id);
      if (it == old_index.end() || it->second.taken == it->second.rows.size()) {
        QWidget* widget = render_(row.model);
        next.push_back({std::move(row.id), std::move(row.model), widget});
        continue;
      }
      const std::size_t at = it->second.rows[it->second.taken++];
      kept[at] = true;
      Shown& old = shown_[at];
      QWidget* widget = old.widget;
      if (!(old.model == row.model) && !(update_ && update_(widget, old.model, row.model))) {
        QWidget* fresh = render_(row.model);
        replace_in_layout(layout_, widget, fresh);
        widget = fresh;
      }
      next.push_back({std::move(row.id), std::move(row.model), widget});
    }
    for (std::size_t i = 0; i < shown_.size(); ++i) {
      if (!kept[i]) delete shown_[i].widget;
    }
    for (int i = 0; i < int(next.size()); ++i) {
      QWidget* widget = next[std::size_t(i)].widget;
      if (layout_->indexOf(widget) == i) continue;
      layout_->removeWidget(widget);
      layout_->insertWidget(i, widget);
      show_in_layout(widget);
    }
    shown_ = std::move(next);
  }

  QBoxLayout* layout_;
  Render render_;
  Update update_;
  std::vector<Shown> shown_;
  bool syncing_ = false;
  std::optional<std::vector<Row>> queued_;
};

}  // namespace widgets
