#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "fmt/call_parts.hpp"
#include "ui/parts/call_row.hpp"

class QBoxLayout;
class QWidget;

// The open detail of a call: its facts, command, arguments, result and output tails, and its
// raw data on request. Every text that came from the call is masked before it is shown or copied.
namespace halvane::ui::parts {

// The text the copy button puts on the clipboard: the command when the call ran one, else its
// summary, else its raw arguments.
std::string detail_copy_text(const api::CallEvent& call, const std::optional<fmt::CallArgs>& args);

// A long message is worth its own section unless the exit code and the error output tell it.
bool shows_message_section(const api::CallEvent& call);

// The exit code's ink: 0 succeeded; another code is an error only for a call that failed.
style::Role exit_code_ink(const api::CallEvent& call);

QWidget* render_call_detail(const CallRowModel& model,
                            const std::shared_ptr<const CallRowContext>& context);

// Brings an open detail built from `from` to `to` when only the start's age or the matched job's
// state differ, keeping its widgets, scroll positions and selection.
void update_call_detail(QWidget* detail, const CallRowModel& from, const CallRowModel& to);

QWidget* call_fact(const QString& label, QWidget* value);
QWidget* detail_section(const QString& title, bool alert, QWidget* body);
// The rows are "<prefix>", and its block rows "<prefix>-f<index>".
QWidget* render_field_rows(const std::vector<fmt::FieldRow>& rows, const QString& id_prefix);
QWidget* render_item_list(const std::vector<fmt::ListItem>& items);
// The error output, then the output, each when not empty.
void render_output_tails(QBoxLayout* panel, const api::CallEvent& call, bool failed);

}  // namespace halvane::ui::parts
