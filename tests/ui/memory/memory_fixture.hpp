/*
 * Gives the memory page tests a window, a Store and a core with scripted replies, so that a widget
 * can be loaded, clicked and read back without a server. A test queues replies under a route key
 * such as kLoad, with bodies built by Info or error_reply, and then shows a widget through show or
 * open_file. Both settle the pending work before they return, so the replies to the first reads
 * must be queued earlier. Afterwards the test finds labels, buttons and the editor by id and
 * compares what was sent through bodies.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/memory/memory_file.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/button.hpp"

// Sits in the global namespace beside QString so that GoogleTest finds it by argument-dependent
// lookup and prints failed comparisons as text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace memory_test {

using halvane::ui::pages::memory::MemoryFile;
using halvane::ui::pages::memory::MemoryTarget;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

inline const std::string kLoad = "POST /v1/memory";
inline const std::string kSave = "POST /v1/memory/save";
inline const std::string kSettings = "PUT /v1/memory/settings";

inline api::Json mem_file(const std::string& path, const std::string& content,
                          const std::string& revision = "r1") {
  // An empty revision stands for a file that does not exist yet: mem_file(path, "", "") gives
  // exists false, chars 0 and bytes 0.
  const bool exists = !revision.empty();
  return {{"path", path},
          {"exists", exists},
          {"revision", revision},
          {"chars", exists ? content.size() : 0},
          {"bytes", content.size()},
          {"content", content}};
}

// A MemoryInfo reply; `shared` and `local` null when not given.
struct Info {
  bool enabled = true;
  bool auto_inject = true;
  std::uint64_t max_bytes = 8192;
  // Unlike the two project files this is an object by default, describing a file not yet created,
  // so the template path can be tested without more setup.
  api::Json global = mem_file("/home/me/.halvane/MEMORY.md", "", "");
  api::Json shared = nullptr;
  api::Json local = nullptr;

  std::string json() const {
    return api::Json{
        {"enabled", enabled},
        {"auto_inject", auto_inject},
        {"max_bytes", max_bytes},
        {"templates", {{"project", "# 项目\n"}, {"local", "# 本机\n"}, {"global", "# 偏好\n"}}},
        {"global", global},
        {"shared", shared},
        {"local", local}}
        .dump();
  }
};

inline test_support::CoreReply error_reply(std::uint16_t status, const std::string& code,
                                           const std::string& message) {
  return api::RawResponse{status,
                          api::Json{{"error", {{"code", code}, {"message", message}}}}.dump()};
}

// A Store for toasts and prompts, a scripted core, background work that runs when the test says.
class MemoryFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  MemoryFixture() {
    // The Store has to be installed before watch(store()), because store() only looks up the
    // installed one.
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(900, 800);
  }
  ~MemoryFixture() override {
    // The view uses the Store by reference, so it goes before StoreHandle::reset(). Left to
    // window_, it would be deleted after this body, with the Store already gone. A view the test
    // deleted itself leaves the QPointer null, and deleting null does nothing.
    delete view_.data();
    StoreHandle::reset();
  }

  Store& store() { return StoreHandle::get(); }

  // Shows `view` in the window and lets its first reads answer.
  template <class View>
  View* show(View* view) {
    view_ = view;
    // setParent hides a widget, hence the explicit view->show() further down.
    view->setParent(&window_);
    view->resize(window_.size());
    window_.show();
    view->show();
    settle();
    return view;
  }
  MemoryFile* open_file(MemoryTarget target, std::optional<std::string> project) {
    auto* file = new MemoryFile(store(), target, std::move(project));
    // The load is requested before show(), whose settle() then lets it answer.
    file->request_memory_file_load();
    return show(file);
  }

  widgets::Button* button(const QString& id) const { return find<widgets::Button>(id); }
  QString label(const QString& id) const {
    auto* l = find<QLabel>(id);
    return l ? l->text() : QString();
  }
  // Every text shown inside the widget with this id.
  QStringList texts_in(const QString& id) const {
    QStringList out;
    if (QWidget* w = find(id)) {
      for (auto* l : w->findChildren<QLabel*>()) out << l->text();
    }
    return out;
  }
  QPlainTextEdit* editor() const { return find<QPlainTextEdit>("mem-editor"); }
  void set_editor_text(const QString& text) {
    // Call this only while the editor is open; the pointer is used unchecked.
    editor()->setPlainText(text);
    test_support::process_ui_events();
  }
  std::vector<std::string> bodies(const std::string& route) const {
    std::vector<std::string> out;
    // A request without a body adds an empty string, so the list keeps one entry per request.
    for (const auto& sent : core_.sent_to(route)) out.push_back(sent.body.value_or(""));
    return out;
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  QWidget window_;
  QPointer<QWidget> view_;
};

}  // namespace memory_test
