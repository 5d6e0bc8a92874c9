#pragma once

#include <QPointer>
#include <QString>
#include <utility>

#include "text/confirm_questions.hpp"
#include "ui/state/store_handle.hpp"

namespace halvane::ui::state {

// Asks `question` through the Store's one pending prompt and runs `action(view)` once the user
// says yes, at most once and only while `view` still exists. "No", Escape, a newer question
// that replaces this one, and a view released meanwhile all end it without a trace. The view
// is held weakly, so an unanswered question never keeps a closed page alive.
template <class View, class Action>
void confirm_then(View* view, const text::Question& question, Action action) {
  StoreHandle::get()
      .confirm(QString::fromStdString(question.title), QString::fromStdString(question.body),
               QString::fromStdString(question.label), question.danger)
      .then(view, [target = QPointer<View>(view), action = std::move(action)](bool yes) mutable {
        if (View* v = target.data(); yes && v) action(*v);
      });
}

}  // namespace halvane::ui::state
