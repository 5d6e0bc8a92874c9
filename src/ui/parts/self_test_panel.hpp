#pragma once

#include <QObject>
#include <QString>
#include <expected>
#include <optional>

#include "api/diagnostics.hpp"
#include "api/error.hpp"

class QWidget;

namespace widgets {
class Button;
}

namespace halvane::ui::parts {

// The connection self-test: a run button and a result box that the embedding view places in its
// own layout. It emits changed() whenever what it shows changes.
class SelfTestPanel : public QObject {
  Q_OBJECT
 public:
  explicit SelfTestPanel(QObject* parent = nullptr);

  // Does nothing while a run is in flight, whether or not the button is drawn disabled.
  void run();
  void set_result(std::expected<api::SelfTest, api::ApiError> result);
  void close_result();

  widgets::Button* run_button(bool disabled);
  // None when there is nothing to show.
  QWidget* result_panel();

  bool running() const { return running_; }
  const QString& error_text() const { return error_text_; }
  const std::optional<api::SelfTest>& result() const { return result_; }

 signals:
  void changed();

 private:
  QString error_text_;
  std::optional<api::SelfTest> result_;
  bool running_ = false;
};

}  // namespace halvane::ui::parts
