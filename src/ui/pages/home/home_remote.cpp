/*
 * Works out what the home page's remote-access card says and paints its frame. The model functions
 * read the Store's state plus a few flags from the caller and return plain values, so the wording
 * can be settled before a widget exists. For the frame, the connection's tone selects an accent,
 * the accent yields tint and border, and the paint handler fades the tint into the panel colour.
 */
#include "ui/pages/home/home_remote.hpp"

#include <QLabel>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "text/connection.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages {
namespace {

using style::Role;
using text::Tone;

// The sentence that points at an address box below it.
constexpr std::string_view kAddressBelow = "AI 助手可以通过下面的 MCP 地址使用这台电脑上的项目。";

// An empty result means the tone has no accent, and `colours` then falls back to the plain panel
// palette.
std::optional<Role> tone_accent(Tone tone) {
  switch (tone) {
    case Tone::Ok:
      return Role::ok;
    case Tone::Warn:
      return Role::warn;
    case Tone::Err:
      return Role::err;
    case Tone::Info:
      return Role::info;
    case Tone::Neutral:
      break;
  }
  return std::nullopt;
}

bool is_registered(const state::StoreState& s) { return s.status && s.status->device_registered; }

}  // namespace

RemoteCard::RemoteCard() { setObjectName("remote-card"); }

void RemoteCard::set_tone(Tone tone) {
  if (tone_ == tone) return;
  tone_ = tone;
  update();
}

RemoteCard::Colours RemoteCard::colours(Tone tone) {
  const style::Pal& p = style::pal();
  const auto accent = tone_accent(tone);
  if (!accent) return {p[Role::text_faint], p[Role::panel], p[Role::border]};
  const style::Hsla a = p[*accent];
  // The soft colour lends only its alpha, used as the accent's share in the mix, so the tint comes
  // out of the panel colour itself.
  const float soft_alpha = p[style::tone_soft(tone)].a;
  return {a, style::mix(p[Role::panel], a, soft_alpha), style::mix(p[Role::border], a, 0.32f)};
}

void RemoteCard::paintEvent(QPaintEvent*) {
  const Colours c = colours(tone_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1px pen on whole pixels. The margin comes off the bottom only: a
  // widget 100 high has its box end at 83.5.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kBottomMargin);
  const double angle = 160 * std::numbers::pi / 180;
  // Zero degrees points up and angles run clockwise, so 160° gives about (0.34, 0.94): down and a
  // little to the right.
  const QPointF dir(std::sin(angle), -std::cos(angle));
  // Half the box's extent along that direction, so the end stops fall level with opposite corners.
  // A 400 by 100 box gives (400 × 0.34 + 100 × 0.94) / 2, about 115.
  const double half = (std::abs(r.width() * dir.x()) + std::abs(r.height() * dir.y())) / 2;
  QLinearGradient gradient(r.center() - dir * half, r.center() + dir * half);
  gradient.setColorAt(0, style::to_qcolor(c.tint));
  gradient.setColorAt(0.55, style::to_qcolor(style::pal()[Role::panel]));
  gradient.setColorAt(1, style::to_qcolor(style::pal()[Role::panel]));
  painter.setBrush(gradient);
  painter.setPen(QPen(style::to_qcolor(c.border), 1));
  painter.drawRoundedRect(r, 16, 16);
}

bool is_paused(const state::StoreState& s) { return s.status && api::tunnel_paused(*s.status); }

RemoteHeaderModel remote_header_model(const state::StoreState& s, bool has_address, bool busy,
                                      bool self_test_running) {
  const text::ConnectionText ct = text::connection_status(s.status);
  // The whole sentence is compared, so the constant must stay identical to the wording
  // `connection_status` returns, or the pointer to a missing box stays in.
  const bool points_at_no_box = ct.detail == kAddressBelow && !has_address;
  return {std::string(ct.title),
          points_at_no_box ? std::string() : ct.detail,
          ct.tone,
          is_registered(s),
          is_paused(s),
          busy,
          self_test_running};
}

AddressHint address_hint_model(const state::StoreState& s, bool has_address, bool device_loaded,
                               bool reset_supported) {
  // Before the device is loaded, a missing address proves nothing yet, so no hint is given.
  if (has_address || !device_loaded || !is_registered(s)) return AddressHint::None;
  return reset_supported ? AddressHint::ResetOffered : AddressHint::ReconnectNeeded;
}

QWidget* render_address_hint(AddressHint hint) {
  if (hint == AddressHint::None) return nullptr;
  QLabel* label = widgets::muted_text(
      hint == AddressHint::ResetOffered
          ? QStringLiteral(
                "这台电脑上没有保存 MCP 地址。已经填到 AI 助手里的地址仍然有效。"
                "可以在另一台已保存地址的电脑上打开一次 Halvane，或点「重置 MCP 地址」生成新地址。")
          : QStringLiteral(
                "这台电脑上没有保存 MCP 地址。请到「设置 › 设备」点「重新连接」重新获取。"));
  label->setObjectName("address-missing");
  label->setWordWrap(true);
  return label;
}

}  // namespace halvane::ui::pages
