/*
 * Joins a prompt's answer to its callback through a shared channel, whichever of the two comes
 * first.
 */
#include "ui/state/confirm_answer.hpp"

namespace halvane::ui::state {

void detail::AnswerChannel::deliver() {
  if (!answer || !on_answer) return;
  if (QObject* target = guard.data()) {
    QMetaObject::invokeMethod(
        target, [fn = std::move(on_answer), yes = *answer] { fn(yes); }, Qt::QueuedConnection);
  }
  // A moved-from std::function has no specified content; clearing it makes a later deliver() do
  // nothing.
  on_answer = nullptr;
}

void ConfirmAnswer::then(QObject* guard, std::function<void(bool yes)> on_answer) {
  channel_->guard = guard;
  channel_->on_answer = std::move(on_answer);
  channel_->deliver();
}

ConfirmReply::ConfirmReply() : channel_(std::make_shared<detail::AnswerChannel>()) {}

ConfirmReply::~ConfirmReply() {
  // Moving leaves channel_ null, so a moved-from reply sends nothing.
  if (channel_) send(false);
}

void ConfirmReply::send(bool yes) {
  if (channel_->answer) return;
  channel_->answer = yes;
  channel_->deliver();
}

}  // namespace halvane::ui::state
