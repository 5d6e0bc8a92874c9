#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "api/activity.hpp"
#include "text/labels.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/style/ink.hpp"
#include "ui/widgets/box.hpp"

class QLabel;

// The cells that the compact and the full call rows share, each a widget for the row's layout.
namespace halvane::ui::parts {

// A row of a call list: hover background, a rule above unless first, and the category stripe
// along its left edge. Clicking it emits clicked().
class CallRowFrame : public widgets::Box {
  Q_OBJECT
 public:
  CallRowFrame(const QString& id, text::CallCategory category, bool compact, bool first);

  void set_first(bool first);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The chevron of an opening row or section, turned down while open.
class Chevron final : public QWidget {
  Q_OBJECT
 public:
  Chevron(int px, bool open);
  void set_open(bool open);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int px_;
  bool open_;
};

// The names of the two time cells, which a row updates in place.
inline constexpr const char* kCallWhenId = "call-when";
inline constexpr const char* kCallDurationId = "call-duration";

// The inks of a call's texts: its start time, its duration and its title.
style::Role call_time_ink(bool running);
style::Role call_duration_ink(bool running);
style::Role call_title_ink(const api::CallEvent& call);

// How long ago the call started.
QWidget* call_time_cell(const QString& when, bool running);
QWidget* call_status_glyph(const QString& id, const Glyph& glyph);
QWidget* call_kind_pill(std::string_view kind);
QWidget* render_command_line(const api::CallEvent& call);
// An empty cell that takes no room without a text.
QWidget* project_chip(const std::optional<QString>& chip);
QWidget* call_duration_cell(const QString& duration, bool running);

// Brings a row's time, duration and title inks in line with the call, in place; and its status
// glyph "`glyph_id`" when it changed.
void update_call_cells(CallRowFrame* row, const api::CallEvent& call, const QString& when,
                       const QString& duration, const QString& glyph_id,
                       const std::optional<Glyph>& changed_glyph);

}  // namespace halvane::ui::parts
