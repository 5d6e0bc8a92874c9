/*
 * Shows an MCP address in one row with an eye button and a copy button. address_ and revealed_
 * hold the state; what changes them ends in render(), which rewrites the text and swaps the eye
 * button if needed. copy() either takes the address held here or requests the device record first,
 * and that answer both fills the clipboard and updates the box.
 */
#include "ui/parts/url_box.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "api/devices.hpp"
#include "base/unicode.hpp"
#include "text/masking.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::parts {
namespace {

using halvane::ui::state::ToastKind;
using style::Role;

widgets::BoxLook url_box_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::code_bg};
  look.border = Role::border;
  look.radius = 11;
  return look;
}

// A failed read and a missing address get different messages, and both leave the clipboard and the
// box as they were. An address of nothing but white space counts as missing.
void copy_mcp_address(UrlBox& box, std::expected<api::DeviceInfo, api::ApiError> result) {
  if (!result) {
    halvane::ui::state::toast("读取 MCP 地址失败，请稍后再试", ToastKind::Error);
    return;
  }
  const std::optional<std::string>& url = result->mcp_url;
  if (!url || text::trim_white_space(*url).empty()) {
    halvane::ui::state::toast("没有保存 MCP 地址，请到「设置 › 设备」查看", ToastKind::Error);
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(*url));
  box.set_address(*url);
  halvane::ui::state::toast("已复制 MCP 地址", ToastKind::Success);
}

}  // namespace

UrlBox::UrlBox(std::string address, CopySource source, QWidget* parent)
    : widgets::Box(url_box_look(), parent), address_(std::move(address)), source_(source) {
  row_ = widgets::hbox(this, 8, {14, 6, 6, 6});
  text_ = widgets::selectable(QString());
  style::set_face(text_, style::mono_face(12));
  text_->setWordWrap(true);
  widgets::grows(text_);
  row_->addWidget(text_, 1, Qt::AlignVCenter);
  auto copy_button = widgets::BtnEl("url-copy", "复制").icon(style::Icon::copy);
  copy_button.on_click([box = QPointer<UrlBox>(this)] {
    if (box) box->copy();
  });
  row_->addWidget(copy_button.render(), 0, Qt::AlignVCenter);
  // Needs row_ and text_ in place, and the copy button already added, so that the eye lands
  // between the two at index 1.
  render();
}

void UrlBox::set_address(std::string address) {
  // Keeps a revealed address revealed when a copy finds that it has not changed.
  if (address == address_) return;
  address_ = std::move(address);
  revealed_ = false;
  render();
}

void UrlBox::toggle_reveal() {
  revealed_ = !revealed_;
  render();
}

void UrlBox::copy() {
  if (source_ == CopySource::Shown) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(address_));
    halvane::ui::state::toast("已复制 MCP 地址", ToastKind::Success);
    return;
  }
  halvane::ui::state::spawn_request(
      this, [] { return api::get_device(); },
      [](UrlBox& box, std::expected<api::DeviceInfo, api::ApiError> result) {
        copy_mcp_address(box, std::move(result));
      });
}

void UrlBox::render() {
  // Masking touches the label's text alone; address_ stays whole, so copying gives the full
  // address even while it is hidden.
  const std::string shown = revealed_ ? address_ : text::mask_mcp_address(address_);
  text_->setText(QString::fromStdString(shown));
  place_eye();
}

// The icon button draws one icon for its life, so the other state gets a new button.
void UrlBox::place_eye() {
  const style::Icon wanted = revealed_ ? style::Icon::eye_off : style::Icon::eye;
  if (eye_ && eye_->icon_value() == wanted) return;
  auto* eye = widgets::icon_btn("url-eye", wanted, revealed_ ? "隐藏地址" : "显示完整地址");
  connect(eye, &widgets::Mark::activated, this, [this] { toggle_reveal(); });
  if (eye_) {
    // replaceWidget() hands back the old layout item, which is now ours to delete; the old button
    // itself is not deleted with it.
    delete row_->replaceWidget(eye_, eye);
    eye_->hide();
    eye_->setObjectName(QString());
    // This usually runs inside the old button's own activated signal, so it must not be deleted on
    // the spot. Until the event loop removes it, it is hidden and nameless, so that "url-eye"
    // finds the new button.
    eye_->deleteLater();
  } else {
    row_->insertWidget(1, eye, 0, Qt::AlignVCenter);
  }
  eye_ = eye;
}

}  // namespace halvane::ui::parts
