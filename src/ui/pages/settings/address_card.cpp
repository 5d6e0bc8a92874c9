/*
 * Works in two steps: address_card_model() condenses the facts and the current time into a
 * comparable model, and render_address_card_tail() builds fresh widgets from that model alone. The
 * clock is read by the caller, so the same facts and time give the same model. The tail runs from
 * a note about a missing address through expiry and a sharing warning to the two buttons, whose
 * actions the caller supplies.
 */
#include "ui/pages/settings/address_card.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "text/rfc3339.hpp"
#include "text/time_texts.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {
namespace {

using widgets::qs;

// The expiry instant itself counts as passed. Nanoseconds are cut to whole milliseconds: secs 100
// and nanos 500'000'000 give 100500, so 100499 is still valid and 100500 is not. Text that does
// not parse gives false.
bool has_passed(const std::string& rfc3339, std::int64_t now_ms) {
  const auto at = text::parse_rfc3339(rfc3339);
  return at && now_ms >= at->secs * 1000 + at->nanos / 1'000'000;
}

// The gap belongs to the child's own holder, which lets every row choose a different distance from
// the one above.
QWidget* spaced(QWidget* child, int top) {
  auto* holder = new QWidget;
  widgets::vbox(holder, 0, {0, top, 0, 0})->addWidget(child);
  return holder;
}

// A valid address gets a quiet hint; an expired one gets an error callout that names the reset
// button as the way out.
QWidget* expiry_line(const std::string& when, bool expired) {
  if (!expired) return spaced(widgets::hint(qs("地址有效期至 " + when + "。")), 10);
  QWidget* callout = tight_callout(
      style::Tone::Err,
      qs("这个地址已于 " + when + " 过期，AI 助手已无法使用。请点「重置 MCP 地址」生成新地址。"));
  callout->setObjectName("address-expired");
  return spaced(callout, 12);
}

QWidget* buttons(const AddressCardModel& m, const AddressCardActions& actions) {
  auto* holder = new QWidget;
  auto* row = widgets::hbox(holder, 8, {0, 14, 0, 0});
  row->addWidget(widgets::BtnEl("reregister", "重新连接")
                     .kind(widgets::BtnKind::Secondary)
                     .disabled(m.busy)
                     .on_click(actions.reconnect)
                     .render());
  // Resetting needs a registered computer and permission to reset, while reconnecting is blocked
  // only by a running request, so an unregistered computer can still use it.
  row->addWidget(widgets::BtnEl("rotate", "重置 MCP 地址")
                     .kind(widgets::BtnKind::Secondary)
                     .icon(style::Icon::refresh)
                     .disabled(m.busy || !m.registered || !m.can_reset_address)
                     .on_click(actions.rotate)
                     .render());
  row->addStretch(1);
  return holder;
}

}  // namespace

AddressCardModel address_card_model(const AddressCardFacts& facts, std::int64_t now_ms) {
  // Filled by position, so the order must follow the struct: most members are bools, and two
  // swapped ones would still compile. The expiry pair starts as none and false and is replaced
  // below when an expiry is known.
  AddressCardModel m{facts.has_address,
                     facts.account_address_supported,
                     facts.account_scope,
                     std::nullopt,
                     false,
                     facts.busy,
                     facts.registered,
                     facts.can_reset_address};
  if (facts.expires_at) {
    m.expiry = text::format_local_time(*facts.expires_at);
    m.expired = has_passed(*facts.expires_at, now_ms);
  }
  return m;
}

QWidget* render_address_card_tail(const AddressCardModel& m, const AddressCardActions& actions) {
  auto* tail = new QWidget;
  auto* column = widgets::vbox(tail);
  if (!m.has_address) {
    column->addWidget(widgets::muted_text(
        m.account_address_supported
            ? QStringLiteral("这台电脑上没有保存 MCP 地址。已经填到 AI "
                             "助手里的地址仍然有效。可以在另一台已保存地址的电脑上打开一次 "
                             "Halvane，或点「重置 MCP 地址」生成新地址。")
            : QStringLiteral(
                  "这台电脑上没有保存 MCP 地址。请到「设置 › 设备」点「重新连接」重新获取。")));
  }
  // Depends on the expiry alone, so the line can appear even when no address is stored on this
  // computer.
  if (m.expiry) column->addWidget(expiry_line(*m.expiry, m.expired));
  column->addWidget(
      spaced(widgets::hint(
                 m.account_scope
                     ? QStringLiteral("这个地址能直接访问你的电脑，不要公开分享。泄露后点「重置 "
                                      "MCP 地址」，旧地址会立刻失效（只删除电脑不会让地址失效）。")
                     : QStringLiteral("这个地址能直接访问你的电脑，不要公开分享。泄露后点「重置 "
                                      "MCP "
                                      "地址」，旧地址会立刻失效（删除这台电脑也会让它对应的地址"
                                      "失效）。")),
             10));
  column->addWidget(buttons(m, actions));
  return tail;
}

}  // namespace halvane::ui::pages::settings
