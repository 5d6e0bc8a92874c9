#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>

#include "support/ui_runtime.hpp"
#include "ui/style/theme.hpp"
#include "view_registry.hpp"

std::map<std::string, ScreenshotView>& screenshot_views() {
  static std::map<std::string, ScreenshotView> views;
  return views;
}

bool register_screenshot_view(const std::string& name, ScreenshotView view) {
  return screenshot_views().emplace(name, std::move(view)).second;
}

namespace {

[[maybe_unused]] const auto* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new test_support::QtAppEnvironment);

QImage render_in_theme(const ScreenshotView& view, bool dark) {
  const style::Pal p = dark ? style::Pal::dark() : style::Pal::light();
  style::install_pal(p);
  QWidget window;
  style::apply_theme_tokens(&window, p);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view.build().release());
  window.resize(view.size);
  window.show();
  window.resize(view.size.width(), std::max(view.size.height(), window.sizeHint().height()));
  QApplication::processEvents();
  return window.grab().toImage();
}

// Light on the left, dark on the right.
QImage render_both(const ScreenshotView& view) {
  const QImage light = render_in_theme(view, false), dark = render_in_theme(view, true);
  QImage out(light.width() + dark.width(), std::max(light.height(), dark.height()),
             QImage::Format_ARGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, light);
  painter.drawImage(light.width(), 0, dark);
  return out;
}

TEST(Screenshot, EveryViewRendersInBothThemes) {
  ASSERT_FALSE(screenshot_views().empty());
  for (const auto& [name, view] : screenshot_views()) {
    const QImage image = render_both(view);
    EXPECT_GE(image.width(), 2 * view.size.width()) << name;
    EXPECT_GE(image.height(), view.size.height()) << name;
  }
}

// Driven by scripts/screenshot through the environment.
TEST(Screenshot, Named) {
  const char* name = std::getenv("HALVANE_SCREENSHOT_VIEW");
  const char* out = std::getenv("HALVANE_SCREENSHOT_OUT");
  if (!name || !out) GTEST_SKIP() << "run by scripts/screenshot";
  const auto it = screenshot_views().find(name);
  if (it == screenshot_views().end()) {
    std::string known;
    for (const auto& [view, _] : screenshot_views()) known += " " + view;
    FAIL() << "no view named " << name << "; known:" << known;
  }
  ASSERT_TRUE(render_both(it->second).save(QString::fromUtf8(out), "PNG")) << out;
}

}  // namespace
