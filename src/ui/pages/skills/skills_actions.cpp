// What the page's controls do: add a typed or chosen folder, open one, remove one after asking,
// and open the two modals.
#include "base/unicode.hpp"
#include "text/confirm_questions.hpp"
#include "text/skill_names.hpp"
#include "ui/pages/skills/skill_new.hpp"
#include "ui/pages/skills/skill_templates.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/pickers.hpp"
#include "ui/widgets/qstring.hpp"

namespace halvane::ui::pages::skills {

using state::ToastKind;
using widgets::qs;

// Used for the add button's state and for adding itself, so both judge the same trimmed text.
std::string Skills::typed_folder() const {
  return std::string(text::trim_white_space(folder_input_->text().toStdString()));
}

// Callers test busy_ first. Each save started after this must end in a handler that sets busy_
// back to false, as on_folder_added() and on_roots_saved() do on success and failure alike;
// otherwise the page stays disabled.
void Skills::begin_save() {
  busy_ = true;
  error_.clear();
  renders_.request();
}

// Enter runs it too, so it keeps the add button's own conditions.
void Skills::add_folder() {
  if (busy_) return;
  const std::string typed = typed_folder();
  if (typed.empty()) return;
  std::vector<std::string> roots = skill_roots_collect(list_);
  if (auto problem = folder_add_problem(typed, roots)) {
    error_ = std::move(*problem);
    renders_.request();
    return;
  }
  // The core replaces its list as a whole, so the request carries the known folders with the new
  // one at the end, not the new one alone.
  roots.push_back(typed);
  // Called only after the checks have passed, because the early returns above have no answer
  // handler that would clear busy_.
  begin_save();
  state::spawn_window_request(
      window(), this, [roots = std::move(roots)] { return api::set_skill_roots(roots); },
      [](Skills& page, std::expected<api::Json, api::ApiError> result, QWidget&) {
        page.on_folder_added(std::move(result));
      });
}

// The input is cleared only on success; after a failure the typed path stays there to be corrected
// and sent again.
void Skills::on_folder_added(std::expected<api::Json, api::ApiError> result) {
  busy_ = false;
  if (result) {
    store_->push_toast(QStringLiteral("已添加文件夹"), ToastKind::Success);
    folder_input_->clear();
    reload();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

void Skills::pick_folder() {
  if (busy_) return;
  widgets::pick_file(window(), this, true, [](Skills& page, const QString& path, QWidget&) {
    page.on_folder_picked(path);
  });
}

void Skills::on_folder_picked(const QString& path) {
  folder_input_->setText(path);
  renders_.request();
}

// Leaves busy_ alone, so a folder can be opened while a save is running. The old error goes at
// once rather than when the answer comes.
void Skills::open_folder(const std::string& path) {
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [path] { return api::open_skill_root(path); },
      [](Skills& page, std::expected<api::Json, api::ApiError> result) {
        page.on_folder_opened(std::move(result));
      });
}

void Skills::on_folder_opened(std::expected<api::Json, api::ApiError> result) {
  // Success writes nothing to error_, so an error set by another request in the meantime survives.
  if (!result) error_ = result.error().message;
  renders_.request();
}

void Skills::confirm_remove_folder(const std::string& path) {
  if (busy_) return;
  std::vector<std::string> kept = skill_roots_collect(list_);
  // Compares exactly and removes every match: taking "/a" out of "/a", "/b", "/a" leaves only
  // "/b".
  std::erase(kept, path);
  state::confirm_then(
      this, text::skill_folder_remove_question(list_, path),
      [kept = std::move(kept)](Skills& page) { page.save_roots(kept, "已移除文件夹"); });
}

void Skills::save_roots(std::vector<std::string> roots, std::string success) {
  // Tested again although confirm_remove_folder() has done so, because another save can start
  // while the question is open.
  if (busy_) return;
  begin_save();
  state::spawn_request(
      this, [roots = std::move(roots)] { return api::set_skill_roots(roots); },
      [success = std::move(success)](Skills& page, std::expected<api::Json, api::ApiError> result) {
        page.on_roots_saved(success, std::move(result));
      });
}

void Skills::on_roots_saved(const std::string& success,
                            std::expected<api::Json, api::ApiError> result) {
  busy_ = false;
  if (result) {
    store_->push_toast(qs(success), ToastKind::Success);
    // Fetches the list again instead of editing list_ here, so the page shows what the core now
    // holds.
    reload();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

// Gives the modal the names known at this moment. Before the first answer there is no list, and
// the collector is handed an empty optional.
void Skills::open_templates() {
  std::optional<std::vector<api::SkillRoot>> roots;
  if (list_) roots = list_->roots;
  store_->open_modal(new SkillTemplates(*store_, this, text::skill_names_collect(roots)));
}

void Skills::open_new_skill(const std::string& root) {
  store_->open_modal(new SkillNew(*store_, this, root));
}

}  // namespace halvane::ui::pages::skills
