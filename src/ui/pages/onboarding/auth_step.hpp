#pragma once

#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <expected>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/pages/onboarding/auth_plan.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;

namespace widgets {
class Button;
class MaskedInput;
}  // namespace widgets

namespace halvane::ui::pages {

// Signing in, signing up with the mailed code, and resetting a forgotten password. The six
// inputs live as long as the step, so their texts survive every render and mode change; a
// success only asks the Store for a fresh status, and the flow moves on by itself.
class AuthStep : public QWidget {
  Q_OBJECT
 public:
  AuthStep(state::Store& store, bool preview, QWidget* parent = nullptr);

  void submit();
  void switch_mode(AuthMode mode);

  AuthMode mode() const { return mode_; }
  bool busy() const { return busy_; }
  const std::string& registration_mode() const { return registration_mode_; }

 private:
  struct Callouts {
    std::string auth_message;
    bool registered = false;
    std::string tunnel;
    std::string error;
    std::string info;
    bool operator==(const Callouts&) const = default;
  };
  struct Policy {
    bool shown = false;
    std::string mode;
    bool operator==(const Policy&) const = default;
  };
  struct Footer {
    AuthMode mode = AuthMode::Login;
    bool busy = false;
    bool operator==(const Footer&) const = default;
  };

  AuthInputs inputs() const;
  void on_result(AuthMode mode, const std::string& email,
                 std::expected<api::Json, api::ApiError> result);
  void empty_secrets();
  void focus(QLineEdit* input);
  void render();
  api::Status shown_status() const;
  QWidget* render_callouts(const Callouts& m);
  QWidget* render_footer(const Footer& m);

  state::Store* store_;
  bool preview_;
  AuthMode mode_ = AuthMode::Login;
  bool busy_ = false;
  std::string error_;
  std::string info_;
  std::string registration_mode_;

  QLineEdit* email_;
  widgets::MaskedInput* password_;
  QLineEdit* code_;
  widgets::MaskedInput* new_password_;
  widgets::MaskedInput* confirm_;
  QLineEdit* invite_;
  QLineEdit* focus_next_ = nullptr;
  QWidget* email_field_;
  QWidget* password_field_;
  QWidget* invite_field_;
  QWidget* code_field_;
  QLabel* code_label_;
  QLabel* code_hint_;
  QWidget* new_field_;
  QWidget* confirm_field_;
  widgets::Button* submit_;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  QVBoxLayout* fields_;
  widgets::ModelSection<QString> title_;
  widgets::ModelSection<Callouts> callouts_;
  widgets::ModelSection<Policy> policy_;
  widgets::ModelSection<Footer> footer_;
};

}  // namespace halvane::ui::pages
