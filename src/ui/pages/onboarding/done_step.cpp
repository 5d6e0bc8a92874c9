/*
 * Builds the closing screen of the first run in one pass: notices about a reused device or a
 * changed address, then the address itself or a pointer to the home page, then the button that
 * leaves the flow. The constructor copies what it needs from the hold, and enter_app hands control
 * back to the Store.
 */
#include "ui/pages/onboarding/done_step.hpp"

#include <QMetaObject>
#include <QVBoxLayout>

#include "ui/pages/onboarding/step_title.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages {

using style::Tone;
using widgets::qs;

DoneStep::DoneStep(state::Store& store, bool preview, QWidget* parent)
    : QWidget(parent), store_(&store), preview_(preview) {
  setObjectName("done-step");
  std::optional<std::string> address;
  std::optional<std::string> device_name;
  bool rebound = false;
  bool address_changed = false;
  if (preview) {
    address = kSampleMcpAddress;
  } else if (const auto& hold = store.state().onboarding_hold) {
    address = hold->mcp_url;
    // An empty name counts as no name, so the notice below never quotes an empty pair of brackets.
    if (hold->device_name && !hold->device_name->empty()) device_name = hold->device_name;
    rebound = hold->rebound;
    address_changed = hold->address_changed;
  }

  auto* column = widgets::vbox(this, 14);
  column->addWidget(step_title("完成，可以开始用了"));
  if (rebound) {
    const std::string text =
        device_name
            ? "这台电脑以前登记过，已沿用原有设备「" + *device_name + "」，没有占用新的设备数量。"
            : std::string("这台电脑以前登记过，已沿用原有设备，没有占用新的设备数量。");
    column->addWidget(widgets::callout(Tone::Info, qs(text), nullptr));
  }
  if (address_changed) {
    column->addWidget(widgets::callout(
        Tone::Warn, QStringLiteral("MCP 地址已更换。请把下面的新地址重新填到网页版 AI 助手里。"),
        nullptr));
  }
  if (address) {
    column->addWidget(
        widgets::muted_text("把下面的 MCP 地址添加到网页版 AI "
                            "助手的连接器设置里，它就能使用你在「项目」里添加的文件夹。"));
    url_box_ = new parts::UrlBox(
        *address, preview_ ? parts::UrlBox::CopySource::Shown : parts::UrlBox::CopySource::Core);
    column->addWidget(url_box_);
    column->addWidget(
        widgets::hint("这个地址能直接访问你的电脑，请勿公开分享；泄露后可在「设置 › "
                      "设备」里点「重置 MCP 地址」。"));
  } else {
    column->addWidget(widgets::muted_text("MCP 地址可以在主页查看和复制。"));
  }
  widgets::BtnEl enter("enter-app", "进入 Halvane");
  // The guarded pointer turns a click that arrives after the step is gone into a no-op.
  enter.full_width().on_click([self = QPointer<DoneStep>(this)] {
    if (self) self->enter_app();
  });
  column->addWidget(enter.render());
}

// The queued call captures the Store and not this step, so it still runs if the step is deleted
// first. The Store is also its context object: if that is destroyed, Qt drops the call.
void DoneStep::enter_app() {
  if (preview_) {
    toast_preview();
    return;
  }
  // The shell drops the whole flow, this button included, when the Store changes; not inside
  // the button's own click.
  QMetaObject::invokeMethod(
      store_, [store = store_] { store->finish_onboarding(); }, Qt::QueuedConnection);
}

}  // namespace halvane::ui::pages
