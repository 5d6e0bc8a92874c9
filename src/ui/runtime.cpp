/*
 * Keeps the one installed Runtime and ties its dispatcher's shutdown to the application quitting
 * or the Runtime's destruction, whichever comes first.
 */
#include "ui/runtime.hpp"

#include <QCoreApplication>
#include <QtGlobal>

namespace halvane::ui {
namespace {
Runtime* installed = nullptr;
}  // namespace

Runtime::Runtime(std::unique_ptr<Clock> clock, std::unique_ptr<Scheduler> scheduler,
                 std::unique_ptr<Executor> background)
    : clock_(std::move(clock)),
      scheduler_(std::move(scheduler)),
      background_(std::move(background)),
      ui_(std::make_shared<UiDispatcher>()) {
  Q_ASSERT(installed == nullptr);
  installed = this;
  if (auto* app = QCoreApplication::instance()) {
    // The handler holds its own share of the dispatcher rather than `this`. Without an application
    // object there is no connection, and the destructor alone does the shutdown.
    quit_connection_ =
        QObject::connect(app, &QCoreApplication::aboutToQuit, [ui = ui_] { ui->shutdown(); });
  }
}

Runtime::~Runtime() {
  QObject::disconnect(quit_connection_);
  // Shut before the members go, so the dispatcher is closed by the time the executor is destroyed.
  ui_->shutdown();
  installed = nullptr;
}

Runtime& Runtime::current() {
  Q_ASSERT(installed != nullptr);
  return *installed;
}

std::unique_ptr<Runtime> make_production_runtime() {
  return std::make_unique<Runtime>(std::make_unique<SystemClock>(), std::make_unique<QtScheduler>(),
                                   std::make_unique<PoolExecutor>());
}

}  // namespace halvane::ui
