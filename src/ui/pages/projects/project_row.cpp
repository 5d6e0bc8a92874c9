/*
 * Draws one project as a row of icon, name, path, state pills and buttons. The constructor builds
 * the lasting widgets once, and `show_model` then fills them from a model, both at the start and
 * on each later render. Clicks go out through the shared `RowActions` with the project from the
 * stored model, so the row changes no project itself. The name line and the pills are rebuilt as
 * sections, which is why pointers into the name line can be null.
 */
#include "ui/pages/projects/project_row.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "text/display_forms.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"
#include "ui/widgets/wrap_row.hpp"

namespace halvane::ui::pages::projects {
namespace {

using widgets::qs;

QString row_id(std::size_t position) { return QStringLiteral("proj-%1").arg(position); }

// Drawn half transparent while its project is switched off; no effect at all otherwise, so the
// text is painted directly.
QGraphicsOpacityEffect* fade(QWidget* widget, double opacity) {
  // The widget owns its effect, and setting another one on it deletes this one. The row keeps
  // plain pointers to two of these, so nothing else may replace the effect on those widgets.
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  widget->setGraphicsEffect(effect);
  return effect;
}

// Used for the first build and for each update, so a button keeps the same id, label and icon and
// differs only in being highlighted while its panel is open.
widgets::BtnEl panel_el(const char* id, const char* label, style::Icon icon, bool open) {
  return widgets::BtnEl(id, label)
      .icon(icon)
      .kind(open ? widgets::BtnKind::Primary : widgets::BtnKind::Secondary)
      .small();
}

}  // namespace

ProjectRow::ProjectRow(std::shared_ptr<const RowActions> actions, const ProjectRowModel& model)
    : actions_(std::move(actions)), model_(model) {
  column_ = widgets::vbox(this);
  row_ = widgets::list_row(row_id(model.position), model.position == 0);
  row_->installEventFilter(this);
  column_->addWidget(row_);
  // The cast is unchecked: it relies on `list_row` giving its box a horizontal layout.
  auto* layout = static_cast<QHBoxLayout*>(row_->layout());

  QWidget* tile = widgets::icon_tile(style::Icon::folder);
  tile_fade_ = fade(tile, 0.5);
  layout->addWidget(tile, 0, Qt::AlignVCenter);

  auto* texts = new QWidget;
  texts_column_ = widgets::vbox(texts, 2);
  texts_fade_ = fade(texts, 0.5);
  path_ = new widgets::ElidedLabel(QString{});
  style::set_face(path_, style::mono_face(12));
  widgets::set_ink(path_, style::Role::text_muted);
  texts_column_->addWidget(path_);

  auto* side = new QWidget;
  auto* side_row = widgets::hbox(side, 12);
  auto* pills = new QWidget;
  pills_holder_ = widgets::vbox(pills);
  side_row->addWidget(pills, 0, Qt::AlignVCenter);
  auto* buttons = new QWidget;
  build_actions(buttons);
  side_row->addWidget(buttons, 0, Qt::AlignVCenter);
  layout->addWidget(widgets::list_row_body(texts, side), 1, Qt::AlignVCenter);

  // Must come after all widgets exist, because it updates the switch, the buttons and both fades
  // without null checks.
  show_model(model);
}

void ProjectRow::build_actions(QWidget* holder) {
  // The buttons wrap too: together they are wider than the smallest window's row.
  auto* row = new widgets::WrapRow(holder, 6, 6);
  // The state given here is a placeholder; `update_controls` sets the real one before the
  // constructor ends.
  switch_ = widgets::toggle_switch("proj-en", false, false);
  connect(switch_, &widgets::Mark::activated, this,
          [this] { actions_->toggle(model_.project, model_.project.enabled); });
  row->add(switch_);
  prompt_ = widgets::BtnEl("proj-prompt", "提示词")
                .icon(style::Icon::copy)
                .kind(widgets::BtnKind::Secondary)
                .small()
                .on_click([this] { actions_->prompt(model_.project); })
                .render();
  row->add(prompt_);
  // Built without a click handler; `update_controls` adds it along with the open state.
  skill_ = panel_el("proj-skill", "Skill", style::Icon::book, false).render();
  row->add(skill_);
  memory_ = panel_el("proj-mem", "记忆", style::Icon::file, false).render();
  row->add(memory_);
  remove_ = widgets::icon_btn("proj-del", style::Icon::trash, "移除项目");
  connect(remove_, &widgets::Mark::activated, this, [this] { actions_->remove(model_.project); });
  row->add(remove_);
}

void ProjectRow::show_model(const ProjectRowModel& model) {
  // Stored first, since the click handlers and the render functions below read `model_`.
  model_ = model;
  const api::Project& p = model_.project;
  row_->setObjectName(row_id(model_.position));
  widgets::BoxLook look = row_->look();
  look.fill = model_.panel ? std::optional<widgets::Fill>(widgets::Fill{style::Role::raised})
                           : std::nullopt;
  row_->set_look(std::move(look));
  widgets::set_list_row_first(row_, model_.position == 0);
  // The effect is active only for a project that is off, at the fixed opacity of 0.5.
  tile_fade_->setEnabled(!p.enabled);
  texts_fade_->setEnabled(!p.enabled);

  // The name is left out of the key while editing, so a list read that brings a new name does not
  // rebuild the editor and lose the cursor.
  name_line_.place(texts_column_, 0, NameLine{model_.editing, model_.editing ? "" : p.name},
                   [this](const NameLine& line) { return render_name_line(line); });
  // The input is tested first so that a row without an editor does not use up the one-time focus
  // flag.
  if (rename_input_ && actions_->take_rename_focus()) rename_input_->setFocus();
  path_->set_full_text(qs(text::display_path(p.path)));
  pills_.place(pills_holder_, 0, Pills{p.active_jobs, p.enabled, p.connected}, render_pills);
  update_controls();
}

void ProjectRow::host_panel(QWidget* panel) {
  // A panel already in this row is not added again; otherwise `addWidget` moves it here from its
  // former parent.
  if (panel->parentWidget() != this) column_->addWidget(panel);
  panel->show();
}

// Rename, switch and removal are blocked while a change runs. The prompt and panel buttons stay
// usable, as their actions start no change. The name line's widgets are tested for null because
// either the name or the editor exists, not both.
void ProjectRow::update_controls() {
  const bool busy = model_.busy;
  if (rename_) rename_->set_inactive(busy);
  if (rename_input_) rename_input_->setEnabled(!busy);
  if (rename_ok_) rename_ok_->set_inactive(busy || !model_.can_save);
  switch_->set_state(model_.project.enabled, busy);
  remove_->set_inactive(busy);
  const auto open = model_.panel;
  // An empty optional equals neither kind, so with no panel open both buttons are drawn as
  // secondary.
  skill_->set_el(
      panel_el("proj-skill", "Skill", style::Icon::book, open == PanelKind::Skills)
          .on_click([this] { actions_->open_panel(model_.project, PanelKind::Skills); }));
  memory_->set_el(
      panel_el("proj-mem", "记忆", style::Icon::file, open == PanelKind::Memory).on_click([this] {
        actions_->open_panel(model_.project, PanelKind::Memory);
      }));
}

QWidget* ProjectRow::render_name_line(const NameLine& line) {
  if (line.editing) return render_editor();
  auto* holder = new QWidget;
  auto* row = widgets::hbox(holder, 4);
  auto* name = new widgets::ElidedLabel(qs(line.name));
  name->setObjectName("proj-name");
  style::set_face(name, {14, 500});
  widgets::set_ink(name, style::Role::text);
  row->addWidget(name, 0, Qt::AlignVCenter);
  rename_ = new widgets::IconButton("rn", style::Icon::edit, "重命名", 24);
  // Starts from the remembered hover state, because the line can be rebuilt while the pointer
  // already rests on the row and no new Enter event comes. Fading instead of hiding keeps the
  // button's space, so nothing shifts.
  rename_fade_ = fade(rename_, hovered_ ? 1 : 0);
  connect(rename_, &widgets::Mark::activated, this,
          [this] { actions_->start_rename(model_.project); });
  row->addWidget(rename_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  return holder;
}

QWidget* ProjectRow::render_editor() {
  auto* editor = new QWidget;
  editor->setObjectName("rn-editor");
  editor->setMaximumWidth(420);
  auto* row = widgets::hbox(editor, 4);
  rename_input_ = widgets::text_input("rn-input", QString{});
  // Restores the page's text, not the project's name, so an editor that is built again keeps what
  // was typed. Setting it in code does not emit `textEdited`.
  rename_input_->setText(actions_->rename_text());
  connect(rename_input_, &QLineEdit::textEdited, this,
          [this](const QString& text) { actions_->rename_edited(text); });
  // Enter is not tied to the save button's state: with a blank name the button is inactive, but
  // Enter still reaches the page, which then closes the editor.
  connect(rename_input_, &QLineEdit::returnPressed, this, [this] { actions_->save_rename(); });
  row->addWidget(rename_input_, 1);
  rename_ok_ = widgets::icon_btn("rn-ok", style::Icon::check, "保存");
  connect(rename_ok_, &widgets::Mark::activated, this, [this] { actions_->save_rename(); });
  row->addWidget(rename_ok_, 0, Qt::AlignVCenter);
  auto* cancel = widgets::icon_btn("rn-x", style::Icon::x, "取消");
  // Stays active during a save; it closes the editor but does not stop the request.
  connect(cancel, &widgets::Mark::activated, this, [this] { actions_->cancel_rename(); });
  row->addWidget(cancel, 0, Qt::AlignVCenter);
  return editor;
}

QWidget* ProjectRow::render_pills(const Pills& pills) {
  // An enabled, connected project with no running jobs gets no pills at all. With 2 jobs, switched
  // off and disconnected, it gets the running pill and the disabled one; the offline pill shows
  // only for enabled projects.
  if (pills.active_jobs <= 0 && pills.enabled && pills.connected) return nullptr;
  auto* holder = new QWidget;
  auto* row = widgets::hbox(holder, 6);
  if (pills.active_jobs > 0) {
    row->addWidget(widgets::status_pill(QStringLiteral("运行中 %1").arg(pills.active_jobs),
                                        style::Tone::Info, true));
  }
  if (!pills.enabled) {
    row->addWidget(widgets::status_pill("已停用", style::Tone::Neutral, false));
  } else if (!pills.connected) {
    row->addWidget(widgets::status_pill("离线", style::Tone::Neutral, false));
  }
  return holder;
}

bool ProjectRow::eventFilter(QObject* watched, QEvent* event) {
  // Watches the row box alone, so the pointer over the side panel below does not count as
  // hovering. The event is only observed and still reaches the box.
  if (watched == row_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    set_hovered(event->type() == QEvent::Enter);
  }
  return QWidget::eventFilter(watched, event);
}

void ProjectRow::set_hovered(bool hovered) {
  // Kept even while the editor replaces the name and there is no fade to set; the next name line
  // reads it.
  hovered_ = hovered;
  if (rename_fade_) rename_fade_->setOpacity(hovered ? 1 : 0);
}

}  // namespace halvane::ui::pages::projects
