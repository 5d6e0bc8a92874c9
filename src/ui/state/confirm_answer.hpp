#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace halvane::ui::state {

namespace detail {
struct AnswerChannel {
  std::optional<bool> answer;
  QPointer<QObject> guard;
  std::function<void(bool)> on_answer;
  void deliver();
};
}  // namespace detail

// The asker's end of a confirmation prompt. Exactly one answer arrives, queued on the UI
// thread, so the asker never runs inside the click that answered; a prompt that ends without
// an answer (replaced, or its Store gone) counts as "no".
class ConfirmAnswer {
 public:
  explicit ConfirmAnswer(std::shared_ptr<detail::AnswerChannel> channel)
      : channel_(std::move(channel)) {}

  // `on_answer(yes)` runs later on the UI thread, unless `guard` is gone by then.
  void then(QObject* guard, std::function<void(bool yes)> on_answer);

 private:
  std::shared_ptr<detail::AnswerChannel> channel_;
};

// The prompt's end; held by the pending prompt in the Store.
class ConfirmReply {
 public:
  ConfirmReply();
  ~ConfirmReply();
  ConfirmReply(ConfirmReply&&) = default;
  ConfirmReply& operator=(ConfirmReply&&) = default;

  ConfirmAnswer answer_end() const { return ConfirmAnswer(channel_); }
  // Only the first answer counts.
  void send(bool yes);

 private:
  std::shared_ptr<detail::AnswerChannel> channel_;
};

}  // namespace halvane::ui::state
