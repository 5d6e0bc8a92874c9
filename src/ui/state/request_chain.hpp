#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

#include "api/request.hpp"
#include "ui/runtime.hpp"

// Every request of the UI travels this road: `work` runs on the background executor and owns
// its inputs (it holds no entity or UI object); its result comes back to the UI thread, where
// `apply` runs on the entity that started the request, only while that entity still exists.
// Requests are not cancelled, ordered or de-duplicated: each applies when it finishes.
namespace halvane::ui::state {

namespace detail {

// Holds the apply step on the UI side, so that it is created, run and destroyed on the UI
// thread even when the result never comes back (quitting destroys it with the dispatcher).
template <class Result>
class PendingApply final : public QObject {
 public:
  template <class Fn>
  PendingApply(QObject* anchor, Fn fn) : QObject(anchor), apply_(std::move(fn)) {}
  // Nothing for work that failed without a result of its type: the apply step is dropped.
  void deliver(std::optional<Result> result) {
    if (result) apply_(std::move(*result));
    delete this;
  }

 private:
  std::move_only_function<void(Result)> apply_;
};

// No exception leaves the background: a call's result that can hold an ApiError gets the
// failure; any other result is dropped and the failure logged.
template <class Work>
std::optional<std::invoke_result_t<Work&>> run_contained(Work& work) {
  using Result = std::invoke_result_t<Work&>;
  try {
    return work();
  } catch (const std::exception& error) {
    const auto failure = api::exception_failure(error);
    if constexpr (std::is_constructible_v<Result, std::unexpected<api::ApiError>>) {
      return Result(std::unexpected(failure));
    }
    return std::nullopt;
  }
}

template <class Work, class Apply>
void run_in_background(Work work, Apply apply_on_ui) {
  using Result = std::invoke_result_t<Work&>;
  Runtime& rt = Runtime::current();
  auto* pending = new PendingApply<Result>(rt.ui()->anchor(), std::move(apply_on_ui));
  rt.background().run([work = std::move(work), pending, ui = rt.ui()]() mutable {
    ui->post(
        [pending, result = run_contained(work)]() mutable { pending->deliver(std::move(result)); });
  });
}

}  // namespace detail

// `apply(owner, result)`.
template <class Owner, class Work, class Apply>
void spawn_request(Owner* owner, Work work, Apply apply) {
  using Result = std::invoke_result_t<Work&>;
  detail::run_in_background(std::move(work), [target = QPointer<Owner>(owner),
                                              apply = std::move(apply)](Result result) mutable {
    if (Owner* o = target.data()) apply(*o, std::move(result));
  });
}

// `apply(owner, result, window)`; the result is also dropped when `window` was closed or
// destroyed in the meantime.
template <class Owner, class Work, class Apply>
void spawn_window_request(QWidget* window, Owner* owner, Work work, Apply apply) {
  using Result = std::invoke_result_t<Work&>;
  detail::run_in_background(std::move(work),
                            [target = QPointer<Owner>(owner), window = QPointer<QWidget>(window),
                             apply = std::move(apply)](Result result) mutable {
                              Owner* o = target.data();
                              QWidget* w = window.data();
                              if (o && w && w->isVisible()) apply(*o, std::move(result), *w);
                            });
}

// Does nothing at all while `in_flight` is set; otherwise sets it and starts the request.
// `apply` must clear the flag first.
template <class Owner, class Work, class Apply>
void spawn_once(bool& in_flight, Owner* owner, Work work, Apply apply) {
  if (in_flight) return;
  in_flight = true;
  spawn_request(owner, std::move(work), std::move(apply));
}

}  // namespace halvane::ui::state
