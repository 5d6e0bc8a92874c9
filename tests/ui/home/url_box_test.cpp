/*
 * Checks the address box: it masks the token until the eye button reveals it, and copying asks the
 * core for the current address. A copy click queues a read of GET /v1/device; settle() runs it,
 * and success updates the clipboard, the box and the toasts, while a failure adds a toast and
 * changes nothing else. Setting a different address hides it again.
 */
#include "ui/parts/url_box.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include "home_fixture.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using halvane::ui::parts::UrlBox;
using home_test::HomeFixture;
using home_test::kAddress;
using home_test::ToastKind;

// The prefix hlv_cap_ and the path around the token stay readable; twelve dots replace the rest of
// the token.
const QString kMasked = "https://mcp.halvane.dev/d/dev_1/hlv_cap_••••••••••••/mcp";

class UrlBoxTest : public HomeFixture {
 protected:
  // Finds the address label by the start of its object name; an empty string means there is none.
  QString shown() const {
    for (QLabel* label : box_->findChildren<QLabel*>()) {
      if (label->objectName().startsWith("sel-")) return label->text();
    }
    return {};
  }
  widgets::IconButton* eye() const { return find<widgets::IconButton>("url-eye"); }

  UrlBox* box_ = show(new UrlBox(kAddress));
};

TEST_F(UrlBoxTest, MaskedUntilTheEyeRevealsIt) {
  EXPECT_EQ(shown(), kMasked);
  EXPECT_EQ(eye()->icon_value(), style::Icon::eye);
  EXPECT_TRUE(eye()->toolTip().contains("显示完整地址"));

  click("url-eye");
  EXPECT_TRUE(box_->revealed());
  EXPECT_EQ(shown(), QString::fromStdString(kAddress));
  EXPECT_EQ(eye()->icon_value(), style::Icon::eye_off);
  EXPECT_TRUE(eye()->toolTip().contains("隐藏地址"));

  click("url-eye");
  EXPECT_EQ(shown(), kMasked);
}

TEST_F(UrlBoxTest, AnAddressWithoutTheTokenPrefixIsMaskedWhole) {
  // secret-part has no hlv_cap_ prefix to mark it as the token, so the whole address becomes
  // twelve dots (U+2022).
  box_->set_address("https://mcp.halvane.dev/d/dev_1/secret-part/mcp");
  EXPECT_EQ(shown(), QString(12, QChar(0x2022)));
}

TEST_F(UrlBoxTest, OnlyADifferentAddressHidesItAgain) {
  click("url-eye");
  box_->set_address(kAddress);
  EXPECT_TRUE(box_->revealed());
  // The x lands after /mcp, outside the masked part, so it stays visible behind the mask.
  box_->set_address(kAddress + "x");
  EXPECT_FALSE(box_->revealed());
  EXPECT_EQ(shown(), kMasked + "x");
}

struct CopyCase {
  const char* name;
  std::optional<std::string> device_body;  // none: the core is not reachable
  QString toast;
  ToastKind kind;
};

// Names a failing case in the test output instead of dumping the struct's bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class UrlBoxCopy : public UrlBoxTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(UrlBoxCopy, FailuresLeaveTheClipboardAlone) {
  const CopyCase& c = GetParam();
  // A route left unscripted answers as a core that is not running.
  if (c.device_body) core_.ok("GET /v1/device", *c.device_body);
  QGuiApplication::clipboard()->setText("before");
  click("url-copy");
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(toasts(), (std::vector<std::pair<QString, ToastKind>>{{c.toast, c.kind}}));
  EXPECT_EQ(box_->address(), kAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlBoxCopy,
    ::testing::Values(CopyCase{"unreachable", std::nullopt, "读取 MCP 地址失败，请稍后再试",
                               ToastKind::Error},
                      CopyCase{"no_address", R"({"device_id":"dev_1"})",
                               "没有保存 MCP 地址，请到「设置 › 设备」查看", ToastKind::Error},
                      CopyCase{"blank_address", R"({"mcp_url":"  \t "})",
                               "没有保存 MCP 地址，请到「设置 › 设备」查看", ToastKind::Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UrlBoxTest, CopyTakesTheCoresAddressAsItIs) {
  // The trailing space must survive into the clipboard and the box.
  const std::string rotated = "https://mcp.halvane.dev/d/dev_1/hlv_cap_99ff/mcp ";
  core_.ok("GET /v1/device", R"({"mcp_url":")" + rotated + R"("})");
  // Revealed first, so that the later check shows the new address hiding it.
  click("url-eye");
  click("url-copy");
  click("url-copy");
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 0u) << "the read runs in the background";
  settle();
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 2u) << "every click reads once";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(rotated));
  EXPECT_EQ(box_->address(), rotated);
  EXPECT_FALSE(box_->revealed());
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已复制 MCP 地址"), ToastKind::Success));
}

TEST_F(UrlBoxTest, CopyOfTheSameAddressKeepsItRevealed) {
  core_.ok("GET /v1/device", R"({"mcp_url":")" + kAddress + R"("})");
  click("url-eye");
  click("url-copy");
  settle();
  EXPECT_TRUE(box_->revealed());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(kAddress));
}

}  // namespace
