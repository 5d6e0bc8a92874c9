#pragma once

#include <QWidget>
#include <expected>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace widgets {
class Button;
class CheckMark;
class ClickBox;
class MaskedInput;
}  // namespace widgets

namespace halvane::ui::pages::settings {

// The dialog that deletes the account ("del-modal") once the current password is typed and the
// acknowledgement ticked; the service checks the password. Deleting does not sign out here: the
// status read at once reports it, and the window then shows the first-run flow.
class DeleteAccount : public QWidget {
  Q_OBJECT
 public:
  // `email` is the account's address, shown under the title when known.
  DeleteAccount(state::Store& store, std::optional<std::string> email, QWidget* parent = nullptr);

  // Flips the tick, unless busy.
  void toggle_ack();
  // The button's action and Enter's: nothing while busy, without a password or without the tick.
  void submit();

  const std::string& error() const { return error_; }
  bool acknowledged() const { return acknowledged_; }
  bool busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void on_result(std::expected<api::Json, api::ApiError> result);
  bool ready() const;
  void render();

  state::Store* store_;
  std::string error_;
  bool acknowledged_ = false;
  bool busy_ = false;
  bool focused_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_;
  widgets::ModelSection<std::string> error_section_;
  widgets::MaskedInput* password_;
  widgets::ClickBox* ack_row_;
  widgets::CheckMark* ack_;
  widgets::Button* cancel_;
  widgets::Button* ok_;
};

}  // namespace halvane::ui::pages::settings
