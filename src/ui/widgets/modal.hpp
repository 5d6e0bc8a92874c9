#pragma once

#include <QString>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "ui/style/icon.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/overlay.hpp"

namespace widgets {

// The parts of a modal dialog. The dialog holds its header; the caller appends the body to
// body_layout, hands the buttons to modal_footer, puts the dialog into the overlay with
// set_content and wires whatever closes it (the overlay closes nothing by itself). When the
// window is too low for the whole dialog, only the body scrolls: the header and the footer stay
// in view.
struct ModalParts {
  widgets::Overlay* overlay;
  widgets::Box* dialog;
  QVBoxLayout* body_layout;
  QVBoxLayout* footer_layout;
};

ModalParts modal(const QString& id, style::Icon icon, bool danger, const QString& title,
                 const std::optional<QString>& subtitle);

// The dialog's footer row: its buttons at the end, 8 px apart, 18 px below the body.
void modal_footer(const ModalParts& parts, const std::vector<QWidget*>& buttons);

// Whether `widget` stands in a dialog's body, which scrolls as a whole.
bool in_modal_body(const QWidget* widget);

}  // namespace widgets
