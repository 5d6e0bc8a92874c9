// What a project row starts: renaming in place, switching on and off, removal, the prompt and
// the side panels.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

#include "api/projects.hpp"
#include "base/unicode.hpp"
#include "text/confirm_questions.hpp"
#include "ui/pages/memory/memory_panel.hpp"
#include "ui/pages/projects/project_prompt.hpp"
#include "ui/pages/projects/projects.hpp"
#include "ui/pages/projects/skills_panel.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/qstring.hpp"

namespace halvane::ui::pages::projects {

using state::ToastKind;
using widgets::qs;

// Each lambda holds a bare `this`, and the rows share the one struct, so the page must outlive the
// rows that call it.
std::shared_ptr<const RowActions> Projects::row_actions() {
  auto actions = std::make_shared<RowActions>();
  actions->start_rename = [this](const api::Project& p) { start_rename(p); };
  actions->save_rename = [this] { request_project_rename(); };
  actions->cancel_rename = [this] { cancel_rename(); };
  actions->rename_edited = [this](const QString& text) {
    // A render follows each keystroke because whether the save button is active depends on the
    // text: blanking the name switches it off.
    rename_text_ = text.toStdString();
    renders_.request();
  };
  actions->rename_text = [this] { return qs(rename_text_); };
  // Reading the flag also clears it, so the focus is granted once per started rename and a later
  // render does not pull the keyboard back into the editor.
  actions->take_rename_focus = [this] { return std::exchange(focus_rename_, false); };
  actions->toggle = [this](const api::Project& p, bool shown) { confirm_disable(p, shown); };
  actions->prompt = [this](const api::Project& p) { request_project_prompt(p); };
  actions->open_panel = [this](const api::Project& p, PanelKind kind) {
    open_project_panels(p, kind);
  };
  actions->remove = [this](const api::Project& p) { confirm_remove(p); };
  return actions;
}

// Only one id is held, so starting a rename on a second row closes the editor of the first. The
// text must be set before the render, since the new editor reads it when it is built.
void Projects::start_rename(const api::Project& project) {
  renaming_ = project.id;
  error_.clear();
  rename_text_ = project.name;
  focus_rename_ = true;
  renders_.request();
}

void Projects::cancel_rename() {
  renaming_.reset();
  renders_.request();
}

void Projects::request_project_rename() {
  // The busy check keeps a second save from starting while a change is still running.
  if (!renaming_ || busy_) return;
  const std::string name(text::trim_white_space(rename_text_));
  // A reference into `renaming_`: it must not be read after the reset below. The request lambda
  // captures its own copy of the string.
  const std::string& id = *renaming_;
  const bool unchanged = projects_ && std::ranges::any_of(*projects_, [&](const api::Project& p) {
                           return p.id == id && p.name == name;
                         });
  // A blank or unchanged name closes the editor without a request: with "Demo" in the list, typing
  // " Demo " trims to "Demo" and nothing is sent.
  if (name.empty() || unchanged) {
    renaming_.reset();
    renders_.request();
    return;
  }
  begin_change();
  // The request lambda carries copies only and leaves the page alone; state is changed in the
  // result lambda, which is handed the page.
  state::spawn_request(
      this, [id, name] { return api::rename_project(id, name); },
      [name](Projects& page, std::expected<api::Json, api::ApiError> result) {
        page.apply_project_rename_result(std::move(result), name);
      });
}

// On failure `renaming_` stays set, so the editor remains open with the typed text for another
// try. On success the row shows the old name until the list read started here returns.
void Projects::apply_project_rename_result(std::expected<api::Json, api::ApiError> result,
                                           const std::string& name) {
  busy_ = false;
  if (result) {
    store_->push_toast(qs("已改名为「" + name + "」"), ToastKind::Success);
    renaming_.reset();
    request_projects_list();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

// Only switching off asks first. Drawn as on, the question comes up and a yes sends false; drawn
// as off, true is sent at once.
void Projects::confirm_disable(const api::Project& project, bool shown_enabled) {
  if (!shown_enabled) {
    request_project_enabled(project, true);
    return;
  }
  state::confirm_then(this, text::project_disable_question(project),
                      [project](Projects& page) { page.request_project_enabled(project, false); });
}

// Sends the wanted state rather than a flip, so repeating the request cannot turn the project
// back.
void Projects::request_project_enabled(const api::Project& project, bool enabled) {
  begin_change();
  state::spawn_request(
      this, [id = project.id, enabled] { return api::set_project_enabled(id, enabled); },
      [name = project.name, enabled](Projects& page,
                                     std::expected<api::Json, api::ApiError> result) {
        page.apply_project_enabled_result(std::move(result), name, enabled);
      });
}

void Projects::apply_project_enabled_result(std::expected<api::Json, api::ApiError> result,
                                            const std::string& name, bool enabled) {
  busy_ = false;
  if (result) {
    store_->push_toast(qs((enabled ? "已启用「" : "已停用「") + name + "」"),
                       enabled ? ToastKind::Success : ToastKind::Info);
    request_projects_list();
  } else {
    // `projects_` is left as it was, so the switch is drawn in its old position again.
    error_ = result.error().message;
  }
  renders_.request();
}

// The page becomes busy only after the user agrees, so an open question blocks nothing. The id and
// name are copied, because the row may be redrawn or gone by then.
void Projects::confirm_remove(const api::Project& project) {
  state::confirm_then(this, text::project_remove_question(project.name),
                      [kept = state::ProjectRemoval{project.id, project.name}](Projects& page) {
                        page.begin_change();
                        state::spawn_request(
                            &page, [id = kept.id] { return api::remove_project(id); },
                            [kept](Projects& p, std::expected<api::Json, api::ApiError> result) {
                              p.apply_project_remove_result(kept, std::move(result));
                            });
                      });
}

void Projects::apply_project_remove_result(const state::ProjectRemoval& kept,
                                           std::expected<api::Json, api::ApiError> result) {
  busy_ = false;
  // The open panel's project goes into the decision, because a panel may have to close together
  // with the project it belongs to.
  const std::optional<std::string> panel_project =
      open_panel_ ? std::optional<std::string>(open_panel_->project_id) : std::nullopt;
  const state::ProjectRemoveOutcome out =
      state::project_remove_outcome(kept, panel_project, result);
  if (out.error) error_ = *out.error;
  if (out.toast) store_->push_toast(qs(out.toast->text), out.toast->kind);
  if (out.close_panel) close_project_panel();
  if (out.reload_list) request_projects_list();
  renders_.request();
}

// Does not mark the page busy, since it changes no project. The project is taken by value and
// moved into the request, which then depends on no row.
void Projects::request_project_prompt(api::Project project) {
  error_.clear();
  state::spawn_request(
      this, [project = std::move(project)] { return build_project_prompt(project); },
      [](Projects& page, std::string text) { page.on_prompt_copied(text); });
}

void Projects::on_prompt_copied(const std::string& text) {
  // The clipboard belongs to the GUI thread, so it is set here in the result step and not in the
  // request.
  QGuiApplication::clipboard()->setText(qs(text));
  store_->push_toast("已复制提示词（含 MCP 地址，请勿外发）", ToastKind::Success);
}

void Projects::open_project_panels(const api::Project& project, PanelKind kind) {
  const OpenPanel wanted{project.id, kind};
  // Compared before closing, which resets `open_panel_`. Pressing Skill twice therefore opens and
  // closes the panel, while Skill and then memory swaps one for the other.
  const bool same = open_panel_ == wanted;
  close_project_panel();
  if (!same) {
    open_panel_ = wanted;
    if (kind == PanelKind::Skills) {
      panel_view_ = new SkillsPanel(*store_, project.id, this);
    } else {
      panel_view_ = new memory::MemoryPanel(*store_, project.id, this);
    }
    // Created as a child of the page and kept hidden; the next render hands it to its row, which
    // shows it.
    panel_view_->hide();
  }
  renders_.request();
}

// Clears the record and the widget together, as the render code reads `open_panel_` whenever a
// panel widget exists. With no panel open, deleting null does nothing.
void Projects::close_project_panel() {
  open_panel_.reset();
  delete panel_view_.data();
}

}  // namespace halvane::ui::pages::projects
