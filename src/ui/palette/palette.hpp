#pragma once

#include <QPointer>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/palette/palette_entries.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/overlay.hpp"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace halvane::ui::palette {

// One line of the shown list as it is drawn: a heading, or an entry with its highlight and the
// command a click on it runs.
struct PaletteLine {
  std::optional<std::string> heading;
  std::size_t index = 0;
  style::Icon icon = style::Icon::none;
  std::string title;
  std::optional<std::string> subtitle;
  bool selected = false;
  std::optional<PaletteCommand> command;
  bool operator==(const PaletteLine&) const = default;
};

// The command palette over the window ("palette"): a dimmed backdrop and the panel
// ("palette-panel") with the search input ("palette-input"), the grouped list ("palette-list",
// rows "pal-item-{index}") or the empty text ("palette-empty"), and the key hints. It keeps no
// entry list: each render, Enter and arrow key takes the entries anew from the Store and the
// query. It asks its owner to close it with `dismiss_requested`.
class Palette final : public widgets::Overlay {
  Q_OBJECT
 public:
  Palette(state::Store& store, PaletteLabels labels, QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  std::size_t selected() const { return selected_; }
  // The filtered entries and their rows for the query of this moment.
  std::vector<PaletteEntry> entries() const;
  std::vector<PaletteRow> rows() const;

  // Up and Down move the highlight, wrapping; Escape asks to close. False for any other key,
  // which goes on to the input and the window.
  bool on_key_down(int key);
  void move_selection(int step);
  // Runs the highlighted entry; nothing when no entry matches.
  void run_selected();
  // Asks to close first, for every command, then performs it.
  void run_command(PaletteCommand command);

 signals:
  void dismiss_requested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void on_query_changed();
  void hover(std::size_t index);
  QWidget* line_widget(const PaletteLine& line);
  QWidget* line_for_selected() const;

  state::Store& store_;
  PaletteLabels labels_;
  std::size_t selected_ = 0;
  QLineEdit* input_;
  QScrollArea* list_;
  QWidget* list_content_;
  QWidget* empty_;
  std::optional<widgets::KeyedRows<PaletteLine>> lines_;
};

}  // namespace halvane::ui::palette
