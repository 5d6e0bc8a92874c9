#include "ui/executor.hpp"

#include <QRunnable>
#include <QThreadPool>

namespace halvane::ui {
namespace {

// Requests may block up to two minutes each; a pool sized by the core count would let a few
// slow ones hold up every other request.
constexpr int kMaxThreads = 32;

class Job final : public QRunnable {
 public:
  explicit Job(std::move_only_function<void()> fn) : fn_(std::move(fn)) {}
  void run() override { fn_(); }

 private:
  std::move_only_function<void()> fn_;
};

QThreadPool& background_pool() {
  // Deliberately leaked: QThreadPool's destructor waits for running jobs.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(kMaxThreads);
    return p;
  }();
  return *pool;
}

}  // namespace

void PoolExecutor::run(std::move_only_function<void()> job) {
  background_pool().start(new Job(std::move(job)));
}

}  // namespace halvane::ui
