#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/ui_runtime.hpp"
#include "themed_window.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/elided_label.hpp"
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

// Where a view stands in a window: a page in the page column beside the open sidebar, grown to
// its full height; a page that scrolls in a column of the window's height; a modal over the
// whole window.
enum class Place { Page, Scrolled, Modal };

const std::map<std::string, Place>& placed_views() {
  static const std::map<std::string, Place> views{{"activity", Place::Page},
                                                  {"activity-empty", Place::Page},
                                                  {"home", Place::Page},
                                                  {"home-stopped", Place::Page},
                                                  {"jobs", Place::Page},
                                                  {"jobs-chosen", Place::Scrolled},
                                                  {"mcp", Place::Page},
                                                  {"projects", Place::Page},
                                                  {"projects-empty", Place::Page},
                                                  {"project-memory", Place::Page},
                                                  {"project-skills", Place::Page},
                                                  {"memory-settings", Place::Page},
                                                  {"skills", Place::Page},
                                                  {"settings-about", Place::Page},
                                                  {"settings-account", Place::Page},
                                                  {"settings-device", Place::Page},
                                                  {"mcp-form", Place::Modal},
                                                  {"mcp-form-local", Place::Modal},
                                                  {"mcp-import", Place::Modal},
                                                  {"mcp-templates", Place::Modal},
                                                  {"skill-new", Place::Modal},
                                                  {"skill-templates", Place::Modal},
                                                  {"confirm-level", Place::Modal}};
  return views;
}

// The smallest window and the default one.
const QSize kWindows[] = {{720, 520}, {1120, 760}};

// The page views bring 28 px of the page column's 32 px padding; the rest, the open sidebar and
// the page's scroll bar take the remaining width of the window.
QSize frame_in(Place place, QSize window) {
  if (place == Place::Modal) return window;
  return {window.width() - 196 - 2 * 4 - 10, window.height()};
}

// A page grows downwards in the page host, which scrolls; the others keep the window's height.
bool keeps_height(Place place) { return place != Place::Page; }

// Renders in a window of the view's size; a modal keeps the window's height, as it stands over the
// whole window; the others grow to fit, as the page host scrolls.
QImage render_in_theme(const ScreenshotView& view, bool dark, bool fixed_height = false) {
  return themed_window(view, dark, fixed_height)->grab().toImage();
}

// Light on the left, dark on the right.
QImage render_both(const ScreenshotView& view, bool fixed_height = false) {
  const QImage light = render_in_theme(view, false, fixed_height),
               dark = render_in_theme(view, true, fixed_height);
  QImage out(light.width() + dark.width(), std::max(light.height(), dark.height()),
             QImage::Format_ARGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, light);
  painter.drawImage(light.width(), 0, dark);
  return out;
}

// How many different colours the picture holds, counting up to `cap`.
std::size_t colours_in(const QImage& image, std::size_t cap) {
  std::set<QRgb> seen;
  for (int y = 0; y < image.height() && seen.size() < cap; ++y) {
    for (int x = 0; x < image.width() && seen.size() < cap; ++x) seen.insert(image.pixel(x, y));
  }
  return seen.size();
}

// Each theme's picture has content (text and controls make many colours, a blank view one or
// two), and the two themes paint it differently.
TEST(Screenshot, EveryViewRendersInBothThemes) {
  ASSERT_FALSE(screenshot_views().empty());
  for (const auto& [name, view] : screenshot_views()) {
    const QImage light = render_in_theme(view, false), dark = render_in_theme(view, true);
    EXPECT_GE(colours_in(light, 16), 16u) << name;
    EXPECT_GE(colours_in(dark, 16), 16u) << name;
    EXPECT_NE(light, dark) << name;
  }
}

// The widest piece of the text that a line cannot break: a word, a path segment, one ideograph.
int widest_unbreakable(const QString& text, const QFontMetrics& metrics) {
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  int widest = 0;
  for (qsizetype from = 0, to = breaks.toNextBoundary(); to != -1;
       from = to, to = breaks.toNextBoundary()) {
    widest = std::max(widest, metrics.horizontalAdvance(text.mid(from, to - from).trimmed()));
  }
  return widest;
}

std::string describe(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
}

// A label that cuts its text: one line without an ellipsis wider than the label, or a wrapping
// label narrower than one of its words, which it cannot break.
std::optional<std::string> cut_text(const QLabel& label) {
  const QString text = label.text();
  if (text.isEmpty() || Qt::mightBeRichText(text) ||
      qobject_cast<const widgets::ElidedLabel*>(&label)) {
    return std::nullopt;
  }
  const QFontMetrics metrics(label.font());
  const bool one_line = !label.wordWrap() && !text.contains('\n');
  const int needed = one_line ? metrics.horizontalAdvance(text) : widest_unbreakable(text, metrics);
  const int has = label.contentsRect().width();
  if (needed <= has + 1) return std::nullopt;
  return describe(&label) + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) +
         " px " + (one_line ? "" : "for a word ") + "and has " + std::to_string(has);
}

// What does not fit the window: a shown widget that reaches past its parent's right edge, and a
// label that cuts its text.
std::vector<std::string> overflows(QWidget& root) {
  std::vector<std::string> found;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&root) || !w->parentWidget()) continue;
    if (w->width() > 0 && w->x() + w->width() > w->parentWidget()->width()) {
      found.push_back(describe(w) + " reaches " + std::to_string(w->x() + w->width()) +
                      " in a parent " + std::to_string(w->parentWidget()->width()) + " wide (" +
                      describe(w->parentWidget()) + ")");
    }
    const auto* label = qobject_cast<QLabel*>(w);
    if (std::optional<std::string> cut = label ? cut_text(*label) : std::nullopt) {
      found.push_back(*cut);
    }
  }
  return found;
}

// The tallest band of blank rows (one flat colour between the card edges, so at most a few
// colours a row) with content below it: the empty stretch a squeezed column leaves in its card.
int tallest_blank_band(const QImage& image) {
  const auto blank = [&](int y) { return colours_in(image.copy(0, y, image.width(), 1), 5) < 5; };
  int tallest = 0, band = 0;
  for (int y = 0; y < image.height(); ++y) {
    if (blank(y)) {
      ++band;
      continue;
    }
    tallest = std::max(tallest, band);
    band = 0;
  }
  return tallest;
}

// Taller than any gap a page leaves on purpose between its parts.
constexpr int kTallestBlankBand = 160;

// The view in `host`, light, in a frame of `frame`'s size, laid out.
void show_in(QWidget& host, const ScreenshotView& view, Place place, QSize frame) {
  style::install_pal(style::Pal::light());
  style::apply_theme_tokens(&host, style::Pal::light());
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view.build().release());
  host.resize(frame);
  host.show();
  if (!keeps_height(place)) {
    host.resize(frame.width(), std::max(frame.height(), natural_height(host)));
  }
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(Screenshot, ViewportHoldsEveryPageAndModalAtTheMinimumAndDefaultWindow) {
  for (const auto& [name, place] : placed_views()) {
    ASSERT_TRUE(screenshot_views().contains(name)) << name;
    const ScreenshotView& view = screenshot_views().at(name);
    for (const QSize window : kWindows) {
      SCOPED_TRACE(name + " in " + std::to_string(window.width()) + "x" +
                   std::to_string(window.height()));
      const QSize frame = frame_in(place, window);
      QWidget host;
      show_in(host, view, place, frame);
      EXPECT_LE(host.minimumSizeHint().width(), frame.width())
          << "the view is wider than the window";
      for (const std::string& fault : overflows(host)) ADD_FAILURE() << fault;
      if (place == Place::Page) {
        EXPECT_LE(tallest_blank_band(host.grab().toImage()), kTallestBlankBand)
            << "an empty stretch in the page";
      }
      if (!view.in_view.isEmpty()) {
        auto* shown = host.findChild<QWidget*>(view.in_view);
        ASSERT_NE(shown, nullptr) << view.in_view.toStdString();
        // Its top in the upper half of the window: in sight, not just peeking in at the bottom.
        const int top = shown->mapTo(&host, QPoint(0, 0)).y();
        EXPECT_TRUE(shown->isVisible() && top >= 0 && top < host.height() / 2)
            << view.in_view.toStdString() << " starts at " << top << " in a window "
            << host.height() << " high";
      }
    }
  }
}

// A text box the user types into scrolls its own text.
bool in_text_box(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return true;
  }
  return false;
}

// A list in a dialog is as tall as its rows, so the dialog's body is the one part that scrolls:
// two scroll bars side by side would each move only part of the dialog.
TEST(Screenshot, OneScrollBarInADialogWithAListInTheSmallestWindow) {
  for (const char* name : {"skill-templates", "mcp-templates", "mcp-import"}) {
    SCOPED_TRACE(name);
    QWidget host;
    show_in(host, screenshot_views().at(name), Place::Modal, kWindows[0]);
    int shown_bars = 0;
    for (auto* area : host.findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisibleTo(&host) || in_text_box(area)) continue;
      const QScrollBar* bar = area->verticalScrollBar();
      if (bar->isVisibleTo(&host)) {
        ++shown_bars;
        EXPECT_GT(bar->maximum(), 0) << describe(area) << " shows a bar with nothing to scroll";
        const auto* scrolled = qobject_cast<const QScrollArea*>(area);
        ASSERT_NE(scrolled, nullptr) << describe(area);
        const QWidget* content = scrolled->widget();
        EXPECT_EQ(content->height(), content->heightForWidth(content->width()))
            << describe(area) << " scrolls past the end of its rows";
      } else {
        EXPECT_EQ(bar->maximum(), 0) << describe(area) << " hides rows without a scroll bar";
      }
    }
    EXPECT_EQ(shown_bars, 1);
  }
}

// Driven by scripts/screenshot through the environment.
TEST(Screenshot, Named) {
  const char* name = std::getenv("HALVANE_SCREENSHOT_VIEW");
  const char* out = std::getenv("HALVANE_SCREENSHOT_OUT");
  if (!name || !out) GTEST_SKIP() << "run by scripts/screenshot";
  // "<view>@720" and "<view>@1120" show a page or modal in the window of that width.
  const std::string full(name);
  const auto at = full.find('@');
  const std::string base = full.substr(0, at);
  const auto it = screenshot_views().find(base);
  if (it == screenshot_views().end() ||
      (at != std::string::npos && !placed_views().contains(base))) {
    std::string known;
    for (const auto& [view, _] : screenshot_views()) {
      known += " " + view;
      if (placed_views().contains(view)) known += " " + view + "@720 " + view + "@1120";
    }
    FAIL() << "no view named " << name << "; known:" << known;
  }
  ScreenshotView view = it->second;
  if (at != std::string::npos) {
    const int width = std::stoi(full.substr(at + 1));
    const QSize window = width <= 720 ? kWindows[0] : kWindows[1];
    view.size = frame_in(placed_views().at(base), window);
  }
  const bool fixed = at != std::string::npos && keeps_height(placed_views().at(base));
  ASSERT_TRUE(render_both(view, fixed).save(QString::fromUtf8(out), "PNG")) << out;
}

}  // namespace
