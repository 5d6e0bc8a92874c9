/*
 * Shows one view, without margins, in a window themed light or dark. The palette is installed
 * before the view is built, and the height is settled after the window is shown.
 */
#include "themed_window.hpp"

#include <QApplication>
#include <QVBoxLayout>

#include "ui/style/theme.hpp"

int natural_height(const QWidget& widget) {
  return widget.hasHeightForWidth() ? widget.heightForWidth(widget.width())
                                    : widget.sizeHint().height();
}

std::unique_ptr<QWidget> themed_window(const ScreenshotView& view, bool dark, bool fixed_height) {
  const style::Pal p = dark ? style::Pal::dark() : style::Pal::light();
  style::install_pal(p);
  auto window = std::make_unique<QWidget>();
  style::apply_theme_tokens(window.get(), p);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view.build().release());
  window->resize(view.size);
  window->show();
  if (!fixed_height) {
    // Height is measured at the final width because wrapped text depends on it: a view given 400
    // that needs 520 gets 520, and one that needs 300 keeps 400.
    window->resize(view.size.width(), std::max(view.size.height(), natural_height(*window)));
  }
  QApplication::processEvents();
  return window;
}
