#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "support/drawn_face.hpp"
#include "themed_window.hpp"
#include "ui/style/font.hpp"
#include "ui/style/theme.hpp"
#include "view_registry.hpp"

namespace theme_switch_views {
namespace {

using Face = test_support::DrawnFace;
using test_support::drawn_face;
using test_support::shown_text;

// Where a widget stands in the window, by the ids and classes on its way up and its text.
std::string place_of(const QWidget& widget, const QWidget& window, const QString& text) {
  std::string place = text.left(40).toStdString();
  for (const QObject* at = &widget; at && at != &window; at = at->parent()) {
    const QString name = at->objectName();
    place =
        (name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name).toStdString() +
        "/" + place;
  }
  return place;
}

// Each visible text of the window by its place, with its face.
std::map<std::string, Face> text_faces(const QWidget& window) {
  std::map<std::string, Face> faces;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    const std::optional<QString> text = shown_text(*widget);
    if (!text || text->isEmpty() || !widget->isVisibleTo(&window)) continue;
    faces[place_of(*widget, window, *text)] = drawn_face(*widget);
  }
  return faces;
}

// What a face is drawn in: its size to the whole pixel, its weight and its family.
Face drawn_as(const style::Face& face) {
  return {face.mono ? style::mono_family() : style::ui_family(),
          static_cast<int>(std::lround(face.px)), face.weight};
}

// Each text not drawn in a face of its own. One that was never given a face is drawn in the
// application's font, or in a container's until the window's style sheet styles it again.
std::vector<std::string> texts_out_of_face(const QWidget& window) {
  std::vector<std::string> found;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    const std::optional<QString> text = shown_text(*widget);
    if (!text || text->isEmpty()) continue;
    const std::optional<style::Face> given = style::given_face(*widget);
    if (given && drawn_face(*widget) == drawn_as(*given)) continue;
    std::ostringstream out;
    out << place_of(*widget, window, *text) << " is drawn in " << drawn_face(*widget);
    if (given) {
      out << " instead of its face " << drawn_as(*given);
    } else {
      out << " without a face of its own";
    }
    found.push_back(out.str());
  }
  return found;
}

void switch_to(QWidget& window, bool dark) {
  const style::Pal p = dark ? style::Pal::dark() : style::Pal::light();
  style::install_pal(p);
  style::apply_theme_tokens(&window, p);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void expect_same_faces(const std::map<std::string, Face>& before,
                       const std::map<std::string, Face>& after, const std::string& what) {
  for (const auto& [place, face] : before) {
    const auto it = after.find(place);
    if (it == after.end()) continue;
    EXPECT_EQ(it->second, face) << what << ": " << place;
  }
}

// Every view, rendered dark, keeps the face of each visible text through a switch to light, and
// shows the same faces as when it is rendered light from the start; every text is drawn in the
// face it was given.
TEST(ThemeSwitchEveryView, EveryTextKeepsItsFaceThroughASwitchAndInBothThemes) {
  ASSERT_FALSE(screenshot_views().empty());
  for (const auto& [name, view] : screenshot_views()) {
    SCOPED_TRACE(name);
    const std::map<std::string, Face> light = text_faces(*themed_window(view, false));
    const std::unique_ptr<QWidget> window = themed_window(view, true);
    const std::map<std::string, Face> dark = text_faces(*window);
    ASSERT_FALSE(dark.empty());
    for (const std::string& fault : texts_out_of_face(*window)) ADD_FAILURE() << fault;
    expect_same_faces(light, dark, "dark and light renders");
    switch_to(*window, false);
    expect_same_faces(dark, text_faces(*window), "after a switch to light");
  }
}

}  // namespace
}  // namespace theme_switch_views
