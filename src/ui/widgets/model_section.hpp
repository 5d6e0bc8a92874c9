#pragma once

#include <QBoxLayout>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <utility>

#include "ui/widgets/replace_widget.hpp"

namespace widgets {

// One part of a view, built from its model and built again only when the model differs from the
// one it shows. The fresh widget takes the old one's place in the layout.
template <class Model>
class ModelSection {
 public:
  // `render` returns the section's widget, or none when the model shows nothing. `index` places
  // the first widget, at the end when the layout holds fewer.
  template <class Render>
  void place(QBoxLayout* layout, int index, Model model, Render&& render) {
    if (shown_ && *shown_ == model) return;
    QWidget* fresh = std::forward<Render>(render)(model);
    if (!fresh) {
      // A hidden stand-in keeps the section's place without taking the layout's spacing.
      fresh = new QWidget;
      fresh->hide();
    }
    if (widget_) {
      replace_in_layout(layout, widget_, fresh);
    } else {
      layout->insertWidget(std::min(index, layout->count()), fresh);
      show_in_layout(fresh);
    }
    widget_ = fresh;
    shown_ = std::move(model);
  }

  // The next `place` builds again, whatever its model.
  void forget() { shown_.reset(); }
  QWidget* widget() const { return widget_; }

 private:
  std::optional<Model> shown_;
  QWidget* widget_ = nullptr;
};

}  // namespace widgets
