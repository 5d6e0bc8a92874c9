/*
 * Provides the general tab's tests with a scripted core and short queries on the drawn widgets.
 * The constructor scripts the replies that the tab's opening reads receive, so a test that wants
 * other values replaces them before it opens the page. The privacy permissions come from a state
 * file instead, which a test can rewrite while the page is open. The queries look widgets up anew
 * on each call and so follow a redraw.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "settings_fixture.hpp"
#include "ui/pages/settings/general_section.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/controls.hpp"

namespace settings_test {

using halvane::ui::pages::settings::GeneralSection;

// A complete memory reply with empty files, so that the memory card on this tab can load without
// an error.
inline std::string memory_json() {
  const api::Json file{{"path", "/home/me/.halvane/MEMORY.md"},
                       {"exists", false},
                       {"revision", ""},
                       {"chars", 0},
                       {"bytes", 0},
                       {"content", ""}};
  return api::Json{
      {"enabled", true},   {"auto_inject", true},
      {"max_bytes", 8192}, {"templates", {{"project", ""}, {"local", ""}, {"global", ""}}},
      {"global", file},    {"shared", nullptr},
      {"local", nullptr}}
      .dump();
}

// The general tab on the settings fixture: commands allowed, computer control at `level` 1, no
// privacy permission granted and no login item.
class GeneralFixture : public SettingsFixture {
 protected:
  GeneralFixture() {
    core_.ok("GET /v1/policy", R"({"allow_commands":true})");
    core_.ok("GET /v1/computer", R"({"level":1})");
    core_.ok("POST /v1/memory", memory_json());
  }

  // Null until a page has been opened, and while another tab is shown.
  GeneralSection* general() const { return page_ ? page_->findChild<GeneralSection*>() : nullptr; }

  // The privacy stand-in's answer from now on: the named permissions are granted.
  void grant(std::initializer_list<const char*> permissions) {
    const auto path = platform::privacy_state_path();
    // The folder may not exist yet, and opening the stream does not create it.
    std::filesystem::create_directories(path.parent_path());
    // The file is replaced as a whole: a permission left out is taken back, and an empty list
    // takes back all of them.
    std::ofstream out(path, std::ios::trunc);
    for (const char* p : permissions) out << p << '\n';
  }

  bool switch_on(const QString& id) const {
    auto* s = find<widgets::Switch>(id);
    // A missing switch is reported as a failure here, so that the false returned below is not
    // mistaken for "off".
    EXPECT_NE(s, nullptr) << id.toStdString();
    return s && s->on();
  }
  // A card that is missing or has no radio mark counts as not selected.
  bool card_selected(int level) const {
    QWidget* card = find(QStringLiteral("cu-%1").arg(level));
    auto* radio = card ? card->findChild<widgets::RadioMark*>() : nullptr;
    return radio && radio->selected();
  }
  const widgets::BoxLook& look(const QString& id) const {
    auto* box = find<widgets::Box>(id);
    EXPECT_NE(box, nullptr) << id.toStdString();
    // Static because the function returns a reference, which must outlive the call when the box is
    // missing.
    static const widgets::BoxLook none;
    return box ? box->look() : none;
  }
};

}  // namespace settings_test
