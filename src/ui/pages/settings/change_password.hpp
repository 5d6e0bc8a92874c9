#pragma once

#include <QWidget>
#include <expected>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/parts/modal_form.hpp"
#include "ui/state/store.hpp"

namespace widgets {
class MaskedInput;
}  // namespace widgets

namespace halvane::ui::pages::settings {

// The three texts of the dialog, as typed.
struct PasswordTexts {
  std::string current;
  std::string password;
  std::string confirmation;
};

// The dialog that changes the account's password ("pw-modal"). This computer stays signed in;
// the others must sign in again. The new password is checked here before it is sent, and the
// core's refusal comes back with the texts kept. Closing destroys the dialog with its inputs, so
// no password outlives it.
class ChangePassword : public parts::ModalForm {
  Q_OBJECT
 public:
  explicit ChangePassword(state::Store& store, QWidget* parent = nullptr);

  // The button's action and Enter's: nothing at all while busy or with an empty field.
  void submit() override;

  PasswordTexts texts() const;

 private:
  bool can_submit() const override;
  void on_result(std::expected<api::Json, api::ApiError> result);

  widgets::MaskedInput* current_;
  widgets::MaskedInput* password_;
  widgets::MaskedInput* confirmation_;
};

}  // namespace halvane::ui::pages::settings
