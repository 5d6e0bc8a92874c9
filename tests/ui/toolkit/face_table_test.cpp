/*
 * Checks the font size and weight that the widget kit gives its texts, from page titles to
 * segments. Each row holds a builder and a text; the test builds the widget in a fresh themed
 * window, finds the part that shows the text and reads its font.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <functional>

#include "support/drawn_face.hpp"
#include "themed.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace {

// The widget among `root` and its descendants that shows exactly `text`.
const QWidget* showing(const QWidget& root, const QString& text) {
  // The root is tried first because a widget such as a button may show the text itself. Returns
  // null when nothing matches exactly.
  if (test_support::shown_text(root) == text) return &root;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    if (test_support::shown_text(*widget) == text) return widget;
  }
  return nullptr;
}

QWidget* dialog_of(const QString& title) {
  const widgets::ModalParts parts =
      widgets::modal("face-modal", style::Icon::alert, false, title, std::nullopt);
  // The dialog has not been put into the overlay with set_content, so it outlives the overlay and
  // the caller's layout takes it over.
  delete parts.overlay;
  return parts.dialog;
}

// Value 0 is current, so the first segment is the selected one and the second is not.
QWidget* segmented_bar() {
  return widgets::segmented<int>(
      "face-seg", {{"全部", 0}, {"失败", 1}}, 0, [](int) {}, true);
}

struct FaceRow {
  const char* what;
  // A function rather than a widget, so that nothing is built before the row's own Themed exists.
  std::function<QWidget*()> build;
  QString text;
  int pixel_size;
  int weight;
};

// Texts that stand for the kit's faces, each as its builder draws it in a themed window.
TEST(TextFaces, FaceTableGivesEachTextItsSizeAndWeight) {
  const FaceRow rows[] = {
      {"page title", [] { return widgets::page_header("项目", std::nullopt); }, "项目", 23, 650},
      {"dialog title", [] { return dialog_of("删除项目？"); }, "删除项目？", 16, 650},
      {"section header", [] { return widgets::section_title("最近的调用"); }, "最近的调用", 14,
       600},
      {"primary button",
       [] { return widgets::BtnEl("face-btn", "保存").kind(widgets::BtnKind::Primary).render(); },
       "保存", 13, 500},
      // 11.5 px, drawn at a whole pixel.
      {"status pill", [] { return widgets::status_pill("运行中", style::Tone::Info, true); },
       "运行中", 12, 500},
      {"selected segment", segmented_bar, "全部", 13, 500},
      {"unselected segment", segmented_bar, "失败", 13, 400},
  };
  for (const FaceRow& row : rows) {
    SCOPED_TRACE(row.what);
    Themed themed;
    auto* layout = new QVBoxLayout(&themed.window);
    QWidget* built = row.build();
    layout->addWidget(built);
    themed.window.show();
    QApplication::processEvents();
    const QWidget* text = showing(*built, row.text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font().pixelSize(), row.pixel_size);
    EXPECT_EQ(text->font().weight(), row.weight);
  }
}

}  // namespace
