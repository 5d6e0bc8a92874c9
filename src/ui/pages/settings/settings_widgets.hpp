#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "ui/style/ink.hpp"
#include "ui/widgets/box.hpp"

class QLabel;
class QVBoxLayout;

// Builders that every settings section uses.
namespace halvane::ui::pages::settings {

// A settings card: panel background, border, radius 14, a small shadow; `column` receives its
// padded content column.
widgets::Box* card(const QString& id, QVBoxLayout*& column);

// A callout without the bottom margin of its own, for a column that sets its gaps.
widgets::Box* tight_callout(style::Tone tone, const QString& text, QWidget* action = nullptr);

// A card's error callout above its content, 12 px clear of it; none without an error.
QWidget* card_error(const QString& id, const std::string& error);

// A card's hint line, wrapped, 8 px below what comes before.
QLabel* spaced_hint(const QString& text);

// The value of a label/value row: selectable text, or selectable monospace text at 12 px that
// may shrink (versions, addresses, folders).
QWidget* value_text(const QString& text);
QWidget* mono_value_text(const QString& text);

}  // namespace halvane::ui::pages::settings
