/*
 * Drives the skills page and its dialogs against scripted replies, with no real core behind them.
 * A test scripts the list through list(), opens the page, acts on widgets by their object names
 * and then settles, which is when pending answers arrive; between the action and settle() it can
 * look at the busy state. The builders at the top turn short brace lists into the JSON that the
 * core would send. The Store is reached through a global handle, so each fixture installs its own
 * and removes it at the end.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/skills/skill_new.hpp"
#include "ui/pages/skills/skill_templates.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/button.hpp"

// Lets GoogleTest print a QString as readable text in failure messages. It stands in the global
// namespace, where QString is declared, because the lookup by argument type searches there.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace skills_test {

using halvane::ui::pages::skills::SkillNew;
using halvane::ui::pages::skills::Skills;
using halvane::ui::pages::skills::SkillTemplates;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

inline constexpr const char* kList = "GET /v1/skills/list";
inline constexpr const char* kRoots = "PUT /v1/skills/roots";

// A skill as the core lists it; `name` and `problem` left empty are absent.
struct Sk {
  std::string package;
  // The defaults let a brace list stop early: {"alpha", "Alpha"} sets package and name, {"mine"}
  // the package alone.
  std::string name = {};
  std::string problem = {};
  bool conflict = false;
  int scripts = 0;

  api::Json json() const {
    // An empty name or problem goes out as a null value under its key, not as an empty string.
    return {{"package", package},
            {"name", name.empty() ? api::Json() : api::Json(name)},
            {"description", "about " + package},
            {"problem", problem.empty() ? api::Json() : api::Json(problem)},
            {"conflict", conflict},
            {"scripts", scripts}};
  }
};

// {"/a"} alone is a readable folder without skills or problem.
struct Root {
  std::string path;
  std::vector<Sk> skills = {};
  bool ok = true;
  std::string problem = {};
  bool truncated = false;
};

// Body of a list reply. No roots still gives an empty "roots" array, the state in which the page
// has no folder.
inline std::string list_body(const std::vector<Root>& roots, const std::string& hint = "") {
  api::Json out = {{"roots", api::Json::array()}, {"agent_hint", hint}};
  for (const auto& r : roots) {
    api::Json skills = api::Json::array();
    for (const auto& s : r.skills) skills.push_back(s.json());
    out["roots"].push_back({{"path", r.path},
                            {"ok", r.ok},
                            {"problem", r.problem.empty() ? api::Json() : api::Json(r.problem)},
                            {"truncated", r.truncated},
                            {"skills", skills}});
  }
  return out.dump();
}

// An error reply in the shape {"error": {"code", "message"}}; tests expect the message to reach
// the user word for word.
inline test_support::CoreReply refusal(std::uint16_t status, const std::string& message) {
  return api::RawResponse{status,
                          api::Json{{"error", {{"code", "refused"}, {"message", message}}}}.dump()};
}

// A Store installed for toasts, prompts and the modal slot; a scripted local API; a themed,
// shown window for the page; background work that runs when the test says.
class SkillsFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  SkillsFixture() {
    // Comes before the first store() call, which reads the handle. home_ is already built at this
    // point, because members are initialised before the constructor's body.
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(1000, 900);
  }
  ~SkillsFixture() override {
    // The page is a child of window_, which is destroyed only after this body. Deleting it here
    // makes it go while the Store still exists; if a test has already deleted it, the pointer is
    // null and this does nothing.
    delete page_.data();
    StoreHandle::reset();
  }

  Store& store() { return StoreHandle::get(); }

  void list(const std::vector<Root>& roots, const std::string& hint = "") {
    core_.ok(kList, list_body(roots, hint));
  }

  // Needs a scripted list first, since settle() completes the initial load. window_ owns the page
  // as its parent.
  Skills* open_page() {
    page_ = new Skills(store(), &window_);
    page_->resize(window_.size());
    window_.show();
    page_->show();
    settle();
    return page_;
  }

  // The dialog in the Store's modal slot, placed in the window as the shell would.
  template <class Modal>
  Modal* modal() {
    // Null when the slot is empty or holds another kind of dialog. The first call moves the dialog
    // into the window, where it can be found by name; later calls return it unchanged.
    auto* view = qobject_cast<Modal*>(store().state().modal.data());
    if (view && view->parent() != &window_) {
      view->setParent(&window_);
      view->setGeometry(window_.rect());
      view->show();
      test_support::process_ui_events();
    }
    return view;
  }

  // Every shown non-empty label text of the element (itself included), in reading order (top
  // to bottom, then left to right), joined by "|"; empty when it is not shown.
  QString texts_in(const QString& id) const {
    QWidget* widget = find(id);
    if (!widget || !widget->isVisibleTo(&window_)) return {};
    QList<QLabel*> labels = widget->findChildren<QLabel*>();
    // findChildren leaves out the widget itself, so an element that is a label is added by hand.
    if (auto* self = qobject_cast<QLabel*>(widget)) labels.prepend(self);
    std::vector<std::pair<QPoint, QString>> shown;
    for (auto* label : labels) {
      if (label->text().isEmpty() || !label->isVisibleTo(&window_)) continue;
      const QPoint at = label->mapTo(&window_, QPoint());
      shown.emplace_back(at, label->text());
    }
    // Labels at (50, 0), (0, 20) and (10, 0) come out as (10, 0), (50, 0), (0, 20). Rows are told
    // apart by exact y, so a label one pixel lower sorts after its neighbours; equal points keep
    // the order of the widget tree.
    std::ranges::stable_sort(shown, [](const auto& a, const auto& b) {
      return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QStringList out;
    for (const auto& [at, text] : shown) out << text;
    return out.join(QStringLiteral("|"));
  }
  widgets::Button* button(const QString& id) const { return find<widgets::Button>(id); }
  // A button that does not exist reads as not disabled.
  bool disabled(const QString& id) const {
    auto* b = button(id);
    return b && b->el().is_disabled();
  }
  // A request without a body adds an empty string, so the length still equals the number of
  // requests sent.
  std::vector<std::string> bodies(const std::string& route) const {
    std::vector<std::string> out;
    for (const auto& call : core_.sent_to(route)) out.push_back(call.body.value_or(""));
    return out;
  }
  void type_folder(const QString& text) {
    auto* input = find<QLineEdit>("root-input");
    ASSERT_NE(input, nullptr);
    // Typing adds to what the field holds, so the old text goes first.
    input->clear();
    type("root-input", text);
  }
  // Sends the key straight to the named widget, which must exist, and runs the events it causes;
  // answers from the core still wait for settle().
  void press_enter(const QString& id, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(find(id), Qt::Key_Return, modifiers);
    test_support::process_ui_events();
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  QWidget window_;
  // Turns null by itself when the page is deleted, by a test or by its parent window.
  QPointer<Skills> page_;
};

}  // namespace skills_test
