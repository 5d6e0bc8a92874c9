/*
 * Turns the palette's entries into keyed row widgets, and keys or clicks into commands. Store
 * changes, edits of the query and moves of the highlight all end in render(), which takes the
 * entries again, clamps selected_, builds PaletteLine values and syncs the widgets to them through
 * lines_. Keys arrive through the event filter on the input or through keyPressEvent, while Enter
 * comes as the input's returnPressed. Both Enter and a click reach run_command(), which asks for
 * the close before it performs the command. selected_ indexes the filtered entries, not the lines,
 * since headings take lines too.
 */
#include "ui/palette/palette.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/state/open_link.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::palette {
namespace {

using style::Role;
using widgets::BoxLook;
using widgets::Fill;
using widgets::qs;

constexpr int kTop = 84;
constexpr int kPanelWidth = 580;
constexpr int kListMaxHeight = 380;

// As tall as its rows, up to the limit; then it scrolls. Rows count once they are shown, which
// is a turn of the event loop after they are inserted.
class FittedList final : public QScrollArea {
 public:
  explicit FittedList(QWidget* content) {
    setWidgetResizable(true);
    setWidget(content);
    // A LayoutRequest goes to the content when its layout is invalidated, for instance as rows
    // come or go; the filter is how the list hears of it.
    content->installEventFilter(this);
  }
  // Width comes from QScrollArea, height from the content: a content hint of 200 gives 200, one of
  // 900 gives 380 and a scroll bar.
  QSize sizeHint() const override {
    return {QScrollArea::sizeHint().width(),
            std::min(kListMaxHeight, widget()->sizeHint().height())};
  }
  // Equal to sizeHint, so that the panel's layout does not squeeze the list below the height its
  // rows need.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // updateGeometry makes the panel's layout ask for sizeHint again. The base call has to stay,
    // because QScrollArea follows its widget's resizes through this same filter.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// Serves as the row's object name and as its key in lines_, which is how line_for_selected finds
// the widget again.
std::string item_id(std::size_t index) { return "pal-item-" + std::to_string(index); }

BoxLook line_look(bool selected) {
  BoxLook look;
  look.radius = 9;
  if (selected) {
    look.fill = Fill{Role::accent_soft};
    look.border = style::Ink(Role::accent, 0.16f);
  }
  return look;
}

style::Ink icon_ink(bool selected) { return selected ? Role::accent : Role::text_muted; }

QWidget* heading_widget(const std::string& group) {
  QLabel* label = widgets::plain_label(qs(group));
  label->setWordWrap(false);
  style::set_face(label, {11, 600});
  label->setContentsMargins(10, 8, 10, 4);
  widgets::set_ink(label, Role::text_faint);
  return label;
}

// Only the highlight changed: the row keeps its widget.
bool update_line(QWidget* widget, const PaletteLine& from, const PaletteLine& to) {
  // Everything but the highlight is compared at once through the defaulted ==, so a field added to
  // PaletteLine counts here too. False means the old widget cannot show the new line.
  PaletteLine moved = from;
  moved.selected = to.selected;
  if (moved != to) return false;
  auto* box = static_cast<widgets::ClickBox*>(widget);
  box->set_look(line_look(to.selected));
  if (auto* icon = box->findChild<widgets::IconView*>()) icon->set_ink(icon_ink(to.selected));
  return true;
}

QWidget* key_chip(const QString& key) {
  BoxLook look;
  look.border = Role::border_strong;
  look.radius = 4;
  auto* chip = new widgets::Box(look);
  QLabel* label = widgets::plain_label(key);
  label->setWordWrap(false);
  style::set_face(label, {11});
  widgets::set_ink(label, Role::text_muted);
  widgets::hbox(chip, 0, {5, 1, 5, 1})->addWidget(label);
  return chip;
}

QWidget* footer() {
  BoxLook look;
  look.border = Role::border;
  // The qualifier matters: plain kTop in this file is the panel's offset of 84.
  look.border_sides = widgets::kTop;
  auto* bar = new widgets::Box(look);
  bar->setObjectName(QStringLiteral("palette-footer"));
  auto* row = widgets::hbox(bar, 8, {14, 8, 14, 8});
  const auto hint = [row](const QString& text) {
    QLabel* label = widgets::inked_label(text, {12}, Role::text_muted);
    label->setWordWrap(false);
    row->addWidget(label);
  };
  row->addWidget(key_chip(QStringLiteral("↑")));
  row->addWidget(key_chip(QStringLiteral("↓")));
  hint(QStringLiteral("选择"));
  row->addWidget(key_chip(QStringLiteral("Enter")));
  hint(QStringLiteral("打开"));
  row->addWidget(key_chip(QStringLiteral("Esc")));
  hint(QStringLiteral("关闭"));
  row->addStretch(1);
  return bar;
}

// Headings keep index 0, selected false and no command. Two groups of one entry each, with
// selected 1, give heading, item 0, heading, item 1, and only the last line is highlighted.
std::vector<PaletteLine> lines_of(const std::vector<PaletteEntry>& entries, std::size_t selected) {
  std::vector<PaletteLine> lines;
  for (const PaletteRow& row : palette_rows(entries)) {
    PaletteLine line;
    if (const auto* heading = std::get_if<PaletteHeading>(&row)) {
      line.heading = std::string(heading->group);
    } else {
      const std::size_t i = std::get<PaletteItem>(row).index;
      const PaletteEntry& entry = entries[i];
      line.index = i;
      line.icon = entry.icon;
      line.title = entry.title;
      line.subtitle = entry.subtitle;
      line.selected = i == selected;
      line.command = entry.command;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The heading is tested first, because a heading's index is 0 as well and would give it the first
// entry's id. Group names can serve as keys because each group is one unbroken run of entries.
std::string line_id(const PaletteLine& line) {
  return line.heading ? "group-" + *line.heading : item_id(line.index);
}

void perform(state::Store& store, const PaletteCommand& command) {
  std::visit(
      [&store](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, Navigate>) {
          store.go_to(c.page, c.tab);
        } else if constexpr (std::is_same_v<C, SetTheme>) {
          store.set_theme(c.mode);
        } else if constexpr (std::is_same_v<C, ToggleSidebar>) {
          store.toggle_sidebar();
        } else if constexpr (std::is_same_v<C, ShowUpdate>) {
          store.show_update_dialog();
        } else {
          // The last branch takes whatever is left, so this stops the build when PaletteCommand
          // gains a type that has no branch of its own.
          static_assert(std::is_same_v<C, OpenUrl>);
          state::open_link(store, c.url);
        }
      },
      command);
}

}  // namespace

Palette::Palette(state::Store& store, PaletteLabels labels, QWidget* parent)
    : widgets::Overlay(QStringLiteral("palette"), parent),
      store_(store),
      labels_(std::move(labels)) {
  BoxLook panel_look;
  panel_look.fill = Fill{Role::panel};
  panel_look.border = Role::border_strong;
  panel_look.radius = 16;
  panel_look.clip = true;
  auto* panel = new widgets::Box(panel_look);
  panel->setObjectName(QStringLiteral("palette-panel"));
  panel->setMaximumWidth(kPanelWidth);
  widgets::set_ink(panel, Role::text);
  auto* column = widgets::vbox(panel);

  BoxLook header_look;
  header_look.border = Role::border;
  header_look.border_sides = widgets::kBottom;
  auto* header = new widgets::Box(header_look);
  input_ = widgets::search_input(QStringLiteral("palette-input"),
                                 QStringLiteral("搜索页面、项目或操作…"));
  input_->setFixedHeight(40);
  // The input holds the focus, so this filter lets the palette see arrows and Escape before the
  // line edit does.
  input_->installEventFilter(this);
  widgets::vbox(header, 0, {10, 10, 10, 10})->addWidget(input_);
  column->addWidget(header);

  list_content_ = new QWidget;
  auto* rows = widgets::vbox(list_content_, 1, {6, 6, 6, 6});
  // The stretch stays below the rows and takes any spare height, which keeps them at the top.
  rows->addStretch(1);
  list_ = new FittedList(list_content_);
  list_->setObjectName(QStringLiteral("palette-list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(list_);
  auto* rows_box = new QWidget;
  auto* rows_layout = widgets::vbox(rows_box, 1);
  rows->insertWidget(0, rows_box);
  lines_.emplace(
      rows_layout, [this](const PaletteLine& line) { return line_widget(line); }, update_line);

  QLabel* empty_text = widgets::plain_label(QStringLiteral("没有匹配的页面、项目或操作"));
  style::set_face(empty_text, {13});
  widgets::set_ink(empty_text, Role::text_muted);
  empty_ = new QWidget;
  empty_->setObjectName(QStringLiteral("palette-empty"));
  widgets::vbox(empty_, 0, {0, 28, 0, 28})->addWidget(empty_text, 0, Qt::AlignHCenter);
  column->addWidget(empty_);
  column->addWidget(footer());

  set_top(kTop);
  set_content(panel);
  connect(input_, &QLineEdit::textChanged, this, &Palette::on_query_changed);
  connect(input_, &QLineEdit::returnPressed, this, &Palette::run_selected);
  connect(this, &widgets::Overlay::backdrop_pressed, this, &Palette::dismiss_requested);
  connect(&store_, &state::Store::changed, this, &Palette::render);
  // The first render reads the input's text and uses lines_, list_ and empty_, so it has to come
  // after all of them are set up.
  render();
  input_->setFocus();
}

std::vector<PaletteEntry> Palette::entries() const {
  return palette_entries(store_.state(), labels_, input_->text().toStdString());
}

std::vector<PaletteRow> Palette::rows() const { return palette_rows(entries()); }

// The handlers hold copies of the index and the command. update_line refuses a line in which
// either differs, so a row that is kept still runs what it shows.
QWidget* Palette::line_widget(const PaletteLine& line) {
  if (line.heading) return heading_widget(*line.heading);
  auto* box = new widgets::ClickBox(line_look(line.selected));
  box->setObjectName(qs(item_id(line.index)));
  box->setFixedHeight(40);
  auto* row = widgets::hbox(box, 10, {10, 0, 10, 0});
  row->addWidget(new widgets::IconView(line.icon, icon_ink(line.selected), 17));
  QLabel* title = widgets::inked_label(qs(line.title), {14}, Role::text);
  title->setObjectName(QStringLiteral("pal-title"));
  title->setWordWrap(false);
  row->addWidget(title);
  // The subtitle takes the remaining width and is elided there; without one, a stretch holds the
  // title to the left.
  if (line.subtitle) {
    auto* subtitle = new widgets::ElidedLabel(qs(*line.subtitle));
    subtitle->setObjectName(QStringLiteral("pal-subtitle"));
    style::set_face(subtitle, {12.5});
    widgets::set_ink(subtitle, Role::text_muted);
    widgets::grows(subtitle);
    row->addWidget(subtitle, 1);
  } else {
    row->addStretch(1);
  }
  connect(box, &widgets::ClickBox::pointer_moved, this, [this, i = line.index] { hover(i); });
  connect(box, &widgets::ClickBox::clicked, this,
          [this, command = *line.command] { run_command(command); });
  return box;
}

void Palette::render() {
  const std::vector<PaletteEntry> shown = entries();
  // The list may have shrunk since the last render: highlight 5 with 3 entries becomes 2. The
  // empty list is handled apart, as size() - 1 would wrap around on an unsigned zero.
  if (selected_ >= shown.size()) selected_ = shown.empty() ? 0 : shown.size() - 1;
  lines_->sync([&] {
    std::vector<widgets::KeyedRows<PaletteLine>::Row> rows;
    for (PaletteLine& line : lines_of(shown, selected_)) {
      // Taken first, because the line it reads from is moved into the row next.
      std::string id = line_id(line);
      rows.push_back({std::move(id), std::move(line)});
    }
    return rows;
  }());
  list_->setVisible(!shown.empty());
  empty_->setVisible(shown.empty());
}

// An old index means nothing in a new result, so the highlight returns to the first entry before
// the render, and the scroll position follows it.
void Palette::on_query_changed() {
  selected_ = 0;
  render();
  list_->verticalScrollBar()->setValue(0);
}

// Pointer moves within the highlighted row end here without a render. Unlike move_selection this
// does not scroll, as the row is already under the pointer.
void Palette::hover(std::size_t index) {
  if (index == selected_) return;
  selected_ = index;
  render();
}

QWidget* Palette::line_for_selected() const { return lines_->widget(item_id(selected_)); }

// The count is taken anew, and 0 has to stop here because step_selection divides by it.
void Palette::move_selection(int step) {
  const std::size_t count = entries().size();
  if (count == 0) return;
  selected_ = step_selection(selected_, step, count);
  render();
  // The first entry brings its heading back into view too.
  if (selected_ == 0) {
    list_->verticalScrollBar()->setValue(0);
  } else if (QWidget* line = line_for_selected()) {
    list_->ensureWidgetVisible(line, 0, 0);
  }
}

void Palette::run_selected() {
  std::vector<PaletteEntry> shown = entries();
  // The bound check also covers the empty list, where selected_ and size() are both 0.
  if (selected_ < shown.size()) run_command(std::move(shown[selected_].command));
}

// The command comes by value: the click handler's copy can go with its row when the owner closes
// the palette, while this one lasts until perform returns.
void Palette::run_command(PaletteCommand command) {
  // The owner may close the palette on the request; only locals are used after it.
  state::Store& store = store_;
  emit dismiss_requested();
  perform(store, command);
}

// Enter falls to the default and so reaches the line edit, whose returnPressed runs the entry.
bool Palette::on_key_down(int key) {
  switch (key) {
    case Qt::Key_Up:
      move_selection(-1);
      return true;
    case Qt::Key_Down:
      move_selection(1);
      return true;
    case Qt::Key_Escape:
      emit dismiss_requested();
      return true;
    default:
      return false;
  }
}

bool Palette::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    // True ends the event here, so a handled arrow neither moves the text cursor nor arrives a
    // second time in keyPressEvent.
    return on_key_down(static_cast<QKeyEvent*>(event)->key());
  }
  return widgets::Overlay::eventFilter(watched, event);
}

// Serves keys that reach the overlay itself, for instance while the focus is outside the input.
void Palette::keyPressEvent(QKeyEvent* event) {
  if (!on_key_down(event->key())) widgets::Overlay::keyPressEvent(event);
}

}  // namespace halvane::ui::palette
