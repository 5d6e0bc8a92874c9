#pragma once

#include <QString>

#include "ui/state/confirm_answer.hpp"

namespace halvane::ui::state {

// The one pending yes/no question; the shell draws it as "confirm-modal".
struct ConfirmPrompt {
  QString title;
  QString body;
  QString label;
  // The confirm button in the danger style rather than the primary one.
  bool danger = false;
  ConfirmReply reply;
};

}  // namespace halvane::ui::state
