#pragma once

#include <QWidget>
#include <expected>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/parts/modal_form.hpp"
#include "ui/state/store.hpp"

namespace widgets {
class CheckMark;
class ClickBox;
class MaskedInput;
}  // namespace widgets

namespace halvane::ui::pages::settings {

// The dialog that deletes the account ("del-modal") once the current password is typed and the
// acknowledgement ticked; the service checks the password. Deleting does not sign out here: the
// status read at once reports it, and the window then shows the first-run flow.
class DeleteAccount : public parts::ModalForm {
  Q_OBJECT
 public:
  // `email` is the account's address, shown under the title when known.
  DeleteAccount(state::Store& store, std::optional<std::string> email, QWidget* parent = nullptr);

  // Flips the tick, unless busy.
  void toggle_ack();
  // The button's action and Enter's: nothing while busy, without a password or without the tick.
  void submit() override;

  bool acknowledged() const { return acknowledged_; }

 private:
  bool can_submit() const override;
  void render_rows() override;
  void on_result(std::expected<api::Json, api::ApiError> result);

  bool acknowledged_ = false;
  widgets::MaskedInput* password_;
  widgets::ClickBox* ack_row_;
  widgets::CheckMark* ack_;
};

}  // namespace halvane::ui::pages::settings
