#pragma once

// Answers the pickers in place of the system dialog (header-only: UI programs only).

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ui/widgets/path_prompt.hpp"

namespace test_support {

// While it lives, every pick waits here until the test answers it, oldest first; the answer
// arrives later on the UI thread, as the dialog's would.
class PathAnswers final : public widgets::PathPrompt {
 public:
  struct Ask {
    QPointer<QWidget> parent;
    bool directories = false;
    Deliver deliver;
  };

  PathAnswers() { widgets::install_path_prompt(this); }
  ~PathAnswers() override { widgets::install_path_prompt(nullptr); }
  PathAnswers(const PathAnswers&) = delete;
  PathAnswers& operator=(const PathAnswers&) = delete;

  void ask(QWidget* parent, bool directories, Deliver deliver) override {
    asks_.push_back({parent, directories, std::move(deliver)});
  }

  std::size_t open() const { return asks_.size(); }
  const Ask& next() const { return asks_.front(); }

  // The paths as the file system's bytes; none is a cancelled or failed dialog.
  void answer_next(std::vector<std::string> paths) {
    Ask ask = take();
    QMetaObject::invokeMethod(
        qApp, [deliver = std::move(ask.deliver), paths = std::move(paths)] { deliver(paths); },
        Qt::QueuedConnection);
  }
  void cancel_next() { answer_next({}); }
  // The dialog went away without an answer.
  void drop_next() { take(); }

 private:
  Ask take() {
    Ask ask = std::move(asks_.front());
    asks_.pop_front();
    return ask;
  }
  std::deque<Ask> asks_;
};

}  // namespace test_support
