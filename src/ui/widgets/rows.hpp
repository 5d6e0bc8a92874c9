#pragma once

#include <QString>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "ui/style/icon.hpp"
#include "ui/style/ink.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/icon_view.hpp"

class QLabel;

// Builders of headers, rows, empty states and icons. Each returns a new widget for the caller to
// place; colours follow the palette in force.
namespace widgets {

QWidget* page_header(const QString& title, const std::optional<QString>& subtitle);
QWidget* page_header_actions(const QString& title, const std::optional<QString>& subtitle,
                             QWidget* actions);
widgets::Box* setting_row(const QString& title, const std::optional<QString>& description,
                          QWidget* control, bool first);
widgets::Box* kv_row(const QString& label, QWidget* value, bool last);
QWidget* kv_rows(const std::vector<std::pair<QString, QWidget*>>& rows);
QWidget* toolbar_row(QWidget* child);
QWidget* form_field(const QString& label, QWidget* input, const std::optional<QString>& hint);
// The label above a form's input.
QLabel* field_label(const QString& text);

struct FormField {
  QString label;
  QWidget* input;
  std::optional<QString> hint;
};

// Two form fields side by side in equal columns, `gap` apart. Their labels, inputs and hints
// share rows, so the inputs line up whatever the labels' scripts ("ID" and "名称" come from fonts
// of different heights) and however many lines each hint takes.
QWidget* form_field_pair(const FormField& left, const FormField& right, int gap);
QWidget* empty_state(const QString& message);
QWidget* empty_hero(style::Icon icon, const QString& title,
                    const std::optional<QString>& description, QWidget* action);
widgets::IconView* icon(style::Icon icon, style::Ink ink, int px);
widgets::Box* icon_tile(style::Icon icon);

}  // namespace widgets
