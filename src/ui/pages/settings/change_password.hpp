#pragma once

#include <QWidget>
#include <expected>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace widgets {
class Button;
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
class ChangePassword : public QWidget {
  Q_OBJECT
 public:
  explicit ChangePassword(state::Store& store, QWidget* parent = nullptr);

  // The button's action and Enter's: nothing at all while busy or with an empty field.
  void submit();

  PasswordTexts texts() const;
  const std::string& error() const { return error_; }
  bool busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void on_result(std::expected<api::Json, api::ApiError> result);
  bool complete() const;
  void render();

  state::Store* store_;
  std::string error_;
  bool busy_ = false;
  bool focused_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_;
  widgets::ModelSection<std::string> error_section_;
  widgets::MaskedInput* current_;
  widgets::MaskedInput* password_;
  widgets::MaskedInput* confirmation_;
  widgets::Button* cancel_;
  widgets::Button* ok_;
};

}  // namespace halvane::ui::pages::settings
