#pragma once

#include <QString>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "ui/style/icon.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/overlay.hpp"

namespace widgets {

// The two parts of a modal dialog. The dialog holds its header; the caller appends the body and
// the footer to dialog_layout, puts the dialog into the overlay with set_content and wires
// whatever closes it (the overlay closes nothing by itself).
struct ModalParts {
  widgets::Overlay* overlay;
  widgets::Box* dialog;
  QVBoxLayout* dialog_layout;
};

ModalParts modal(const QString& id, style::Icon icon, bool danger, const QString& title,
                 const std::optional<QString>& subtitle);

// The footer row of a dialog: its buttons at the end, 8 px apart, 18 px below the body.
QWidget* modal_footer(const std::vector<QWidget*>& buttons);

}  // namespace widgets
