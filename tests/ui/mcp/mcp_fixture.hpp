#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/mcp_form.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/button.hpp"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace mcp_test {

// Where the service form saves a local and a remote service.
inline constexpr const char* kSaveLocal = "POST /v1/mcp/providers";
inline constexpr const char* kSaveRemote = "POST /v1/mcp/remote";

using halvane::ui::pages::mcp::Mcp;
using halvane::ui::pages::mcp::McpForm;
using halvane::ui::pages::mcp::ToolListCache;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

// A service record as the core lists it.
struct Svc {
  std::string id;
  std::optional<bool> enabled = true;
  std::string url = {};  // remote when set
  std::string auth = "none";
  std::vector<std::string> env_keys = {};
  std::vector<std::string> args = {};
  std::string name = {};

  api::Json json() const {
    api::Json s = {{"id", id},
                   {"name", name},
                   {"executable", url.empty() ? "/usr/bin/" + id : ""},
                   {"args", args},
                   {"cwd", nullptr},
                   {"enabled", enabled ? api::Json(*enabled) : api::Json()},
                   {"env_keys", env_keys}};
    if (!enabled) s.erase("enabled");
    if (!url.empty()) {
      s["remote"] = {{"url", url}, {"headers", api::Json::array()}, {"auth", auth}};
    }
    return s;
  }
};

inline std::string list_body(const std::vector<Svc>& services) {
  api::Json list = api::Json::array();
  for (const auto& s : services) list.push_back(s.json());
  return list.dump();
}

inline std::string tools_body(std::vector<std::string> names) {
  api::Json tools = api::Json::array();
  for (const auto& n : names) tools.push_back({{"name", n}, {"description", "about " + n}});
  return api::Json{{"ok", true}, {"count", names.size()}, {"tools", tools}}.dump();
}

// A Store installed for toasts, prompts and the modal slot; a scripted local API; a themed,
// shown window for the page; background work that runs when the test says.
class McpFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  McpFixture() {
    ToolListCache::clear();
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(1000, 800);
  }
  ~McpFixture() override {
    delete page_.data();
    StoreHandle::reset();
    ToolListCache::clear();
  }

  Store& store() { return StoreHandle::get(); }

  void list(const std::vector<Svc>& services) {
    core_.ok("GET /v1/mcp/providers", list_body(services));
  }
  static std::string tools_route(const std::string& id) {
    return "GET /v1/mcp/providers/" + id + "/tools";
  }

  Mcp* open_page() {
    page_ = new Mcp(store(), &window_);
    page_->resize(window_.size());
    window_.show();
    page_->show();
    settle();
    return page_;
  }

  // The view of type T in the Store's modal slot, placed in the window as the shell would.
  template <class T>
  T* modal() {
    auto* view = qobject_cast<T*>(store().state().modal.data());
    if (view && view->parent() != &window_) {
      view->setParent(&window_);
      view->setGeometry(window_.rect());
      view->show();
      test_support::process_ui_events();
    }
    return view;
  }
  McpForm* form() { return modal<McpForm>(); }

  QString text_of(const QString& id) const {
    auto* label = find<QLabel>(id);
    return label ? label->text() : QString();
  }
  // Every non-empty label text inside the element, joined by "|"; empty when it is not shown.
  QString texts_in(const QString& id) const {
    QWidget* widget = find(id);
    if (!widget || !widget->isVisibleTo(&window_)) return {};
    QStringList out;
    for (auto* label : widget->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) out << label->text();
    }
    return out.join(QStringLiteral("|"));
  }
  widgets::Button* button(const QString& id) const { return find<widgets::Button>(id); }
  std::vector<std::string> tool_requests() const {
    std::vector<std::string> out;
    for (const auto& r : core_.requests()) {
      if (r.ends_with("/tools")) out.push_back(r);
    }
    return out;
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  QWidget window_;
  QPointer<Mcp> page_;
};

}  // namespace mcp_test
