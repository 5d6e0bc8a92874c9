#pragma once

#include <QWidget>
#include <memory>

#include "view_registry.hpp"

// A shown window holding one view, themed (palette installed first) in the light or the dark
// theme; the height grows to fit the view unless `fixed_height`.
std::unique_ptr<QWidget> themed_window(const ScreenshotView& view, bool dark,
                                       bool fixed_height = false);

// The height a widget asks for at its present width: lines that wrap count.
int natural_height(const QWidget& widget);
