#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

// Views that scripts/screenshot can render by name. A view is built once per theme, after the
// palette of that theme is installed, inside a themed window of the given size (the height grows
// to fit the view).
struct ScreenshotView {
  std::function<std::unique_ptr<QWidget>()> build;
  QSize size;
  // The element id of what the view scrolls into sight; empty when it scrolls nothing.
  QString in_view = {};
};

std::map<std::string, ScreenshotView>& screenshot_views();

// Registers at start-up: `const bool registered = register_screenshot_view("name", {...});`
bool register_screenshot_view(const std::string& name, ScreenshotView view);
