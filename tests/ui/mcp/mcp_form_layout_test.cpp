// How the service form sits in the window: fields side by side share their rows, and a window
// too low for the whole dialog scrolls only its body, between a header and a footer that stay
// whole inside the dialog's frame.
#include <QScrollArea>
#include <QScrollBar>
#include <string_view>

#include "mcp_fixture.hpp"
#include "ui/widgets/overlay.hpp"

namespace {

using namespace mcp_test;

class McpFormLayoutTest : public McpFixture {
 protected:
  McpForm* open_add() {
    list({});
    core_.on_any({test_support::ok_reply(tools_body({}))});
    open_page();
    click("mcp-add");
    return form();
  }
  QRect in_window(const QString& id) const {
    QWidget* widget = find(id);
    return {widget->mapTo(&window_, QPoint(0, 0)), widget->size()};
  }
};

// "ID" and "名称" are set in different fonts, of different heights.
TEST_F(McpFormLayoutTest, FieldsSideBySideShareTheirLineAndWidth) {
  ASSERT_NE(open_add(), nullptr);
  EXPECT_EQ(in_window("mcp-id").top(), in_window("mcp-name").top());
  EXPECT_EQ(in_window("mcp-id").width(), in_window("mcp-name").width());
  EXPECT_EQ(in_window("mcp-executable").top(), in_window("mcp-cwd-input").top());
}

class McpFormModalTest : public McpFormLayoutTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(McpFormModalTest, KeepsItsButtonsInTheFrameAndScrollsOnlyItsBody) {
  window_.resize(GetParam());
  ASSERT_NE(open_add(), nullptr);
  for (const char* add : {"mcp-env-add", "mcp-env-add"}) click(add);
  click("mcp-kind-1");
  for (const char* add : {"mcp-hdr-add", "mcp-hdr-add"}) click(add);
  for (const char* kind : {"mcp-kind-1", "mcp-kind-0"}) {
    SCOPED_TRACE(kind);
    click(kind);
    QWidget* dialog = find<widgets::Overlay>("mcp-modal")->content();
    const QRect frame(dialog->mapTo(&window_, QPoint(0, 0)), dialog->size());
    EXPECT_TRUE(window_.rect().contains(frame));
    for (const char* id : {"mcp-cancel", "mcp-save"}) {
      QWidget* button = find(id);
      EXPECT_TRUE(frame.contains(in_window(id))) << id;
      EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << id << " is cut";
    }
    auto* body = dialog->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(body, nullptr);
    // The body's view and its scroll bar.
    const QRect shown(body->mapTo(&window_, QPoint(0, 0)), body->size());
    // Clear of the 16 px rounded corners, so no row can paint across the dialog's edge.
    EXPECT_TRUE(frame.adjusted(0, 16, 0, -16).contains(shown));

    // Scrolling changes nothing outside the body: not the header, the footer, the frame or the
    // backdrop.
    QScrollBar* bar = body->verticalScrollBar();
    if (std::string_view(kind) == "mcp-kind-0") {
      ASSERT_GT(bar->maximum(), 0) << "the local form fits: nothing scrolls";
    }
    bar->setValue(0);
    test_support::process_ui_events();
    const QImage top = window_.grab().toImage();
    bar->setValue(bar->maximum() / 2);
    test_support::process_ui_events();
    const QImage middle = window_.grab().toImage();
    int changed = 0;
    for (int y = 0; y < top.height(); ++y) {
      for (int x = 0; x < top.width(); ++x) {
        if (!shown.contains(x, y) && top.pixel(x, y) != middle.pixel(x, y)) ++changed;
      }
    }
    EXPECT_EQ(changed, 0) << "pixels outside the body's view change as it scrolls";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, McpFormModalTest,
                         ::testing::Values(QSize(1120, 760), QSize(720, 520)),
                         [](const auto& info) { return "W" + std::to_string(info.param.width()); });

}  // namespace
