#pragma once

#include <QLabel>
#include <QString>
#include <source_location>

#include "ui/style/pal.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/link.hpp"

// Text builders. Every text is shown as plain text. Selectable texts get the element id of
// selectable_id(), derived from the text and the caller's source location.
namespace widgets {

QLabel* mono_text(const QString& text, double px);
QLabel* selectable(const QString& text, std::source_location at = std::source_location::current());
QLabel* mono_selectable(const QString& text, double px,
                        std::source_location at = std::source_location::current());
QLabel* hint(const QString& text, std::source_location at = std::source_location::current());
QLabel* muted_text(const QString& text, std::source_location at = std::source_location::current());
QLabel* code_inline(const QString& text, std::source_location at = std::source_location::current());
QLabel* code_block(const QString& text, std::source_location at = std::source_location::current());
widgets::CodeArea* code_area(const QString& id, const QString& text, int max_height);
widgets::Link* link(const QString& id, const QString& text);

}  // namespace widgets
