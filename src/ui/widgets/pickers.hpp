#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ui/widgets/path_prompt.hpp"

// Choosing a path with the system dialog for a view. Both return at once; the callback runs
// later on the UI thread with the first chosen path, only while the view lives. Cancelling,
// a failing dialog and a view (or window) gone in the meantime end the pick silently. Nothing
// stops a second pick while one is open.
namespace widgets {

// The path as text: its bytes read as UTF-8, invalid sequences as U+FFFD.
QString path_text(std::string_view bytes);

// `callback(view, path, window)`; also dropped when `window` was closed, or the view no longer
// stands in it.
template <class View, class Callback>
void pick_file(QWidget* window, View* view, bool directories, Callback callback) {
  path_prompt().ask(window, directories,
                    [target = QPointer<View>(view), window = QPointer<QWidget>(window),
                     callback = std::move(callback)](std::vector<std::string> paths) mutable {
                      View* v = target.data();
                      QWidget* w = window.data();
                      if (paths.empty() || !v || !w || !w->isVisible()) return;
                      if constexpr (std::is_base_of_v<QWidget, View>) {
                        if (v->window() != w) return;
                      }
                      callback(*v, path_text(paths.front()), *w);
                    });
}

// The same, passing the caller's `target` through: `callback(view, path, target, window)`.
template <class View, class Callback>
void pick_file(QWidget* window, View* view, bool directories, std::uint8_t target,
               Callback callback) {
  pick_file(
      window, view, directories,
      [target, callback = std::move(callback)](View& v, const QString& path, QWidget& w) mutable {
        callback(v, path, target, w);
      });
}

// `callback(view, path)`.
template <class View, class Callback>
void pick_folder(View* view, bool directories, Callback callback) {
  QWidget* parent = nullptr;
  if constexpr (std::is_base_of_v<QWidget, View>) parent = view->window();
  path_prompt().ask(parent, directories,
                    [target = QPointer<View>(view),
                     callback = std::move(callback)](std::vector<std::string> paths) mutable {
                      View* v = target.data();
                      if (paths.empty() || !v) return;
                      callback(*v, path_text(paths.front()));
                    });
}

}  // namespace widgets
