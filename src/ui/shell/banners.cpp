/*
 * Turns the store's state into the notices above the page, in two steps. banner_model() decides
 * which notices are due and copies their texts into a plain model that can be compared, and
 * render_banners() builds a callout for each. The buttons don't touch the callouts; they call the
 * Store, and a notice goes once a model made from the changed state no longer has it.
 */
#include "ui/shell/banners.hpp"

#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::shell {
namespace {

using text::Tone;
using widgets::BtnEl;
using widgets::BtnKind;

using widgets::qs;

QWidget* small_button(const QString& id, const QString& label, BtnKind kind,
                      std::function<void()> fn) {
  return BtnEl(id, label).kind(kind).small().on_click(std::move(fn)).render();
}

// The notes are optional; without them the headline stands alone.
QWidget* just_updated_body(const std::string& version, const std::optional<std::string>& notes) {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 2);
  QLabel* headline = widgets::plain_label(QStringLiteral("已更新到 %1").arg(qs(version)));
  style::set_face(headline, {13, 500});
  headline->setWordWrap(true);
  layout->addWidget(headline);
  if (notes) {
    QLabel* text = widgets::plain_label(qs(*notes));
    style::set_face(text, {12.5});
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  return column;
}

}  // namespace

Tone announcement_tone(std::string_view level) {
  return api::announcement_is_warning(level) ? Tone::Warn : Tone::Info;
}

// The click handlers keep a reference to `store`, so it must outlive the returned widgets. With
// nothing due the list is empty.
std::vector<QWidget*> render_banners(const BannerModel& m, state::Store& store) {
  std::vector<QWidget*> banners;
  if (m.announcement) {
    banners.push_back(widgets::callout(
        m.announcement_tone, qs(*m.announcement),
        small_button(QStringLiteral("ann-ok"), QStringLiteral("知道了"), BtnKind::Secondary,
                     [&store, text = *m.announcement] { store.dismiss_announcement(text); })));
  }
  if (m.just_updated) {
    banners.push_back(widgets::callout(
        Tone::Ok, just_updated_body(m.just_updated->first, m.just_updated->second),
        small_button(QStringLiteral("just-updated-ok"), QStringLiteral("知道了"),
                     BtnKind::Secondary, [&store] { store.dismiss_just_updated(); })));
  }
  if (m.offer_version) {
    auto* actions = new QWidget;
    auto* row = widgets::hbox(actions, 6);
    row->addWidget(small_button(QStringLiteral("upd-bar-go"), QStringLiteral("立即更新"),
                                BtnKind::Primary, [&store] { store.show_update_dialog(); }));
    row->addWidget(small_button(QStringLiteral("upd-bar-hide"), QStringLiteral("隐藏"),
                                BtnKind::Secondary, [&store] { store.hide_update_bar(); }));
    // Takes up the spare width, so the two buttons stay together at the left.
    row->addStretch(1);
    banners.push_back(
        widgets::callout(Tone::Info,
                         QStringLiteral("发现新版本 %1。下载时不影响当前连接，安装时才会短暂断开。")
                             .arg(qs(*m.offer_version)),
                         actions));
  }
  return banners;
}

BannerModel banner_model(const state::StoreState& s) {
  BannerModel m;
  if (s.public_config && s.public_config->announcement) {
    const api::Announcement& a = *s.public_config->announcement;
    // Dismissal is remembered by text: after "A" is dismissed, "A" stays away but a new
    // announcement "B" shows. An empty text never shows, and the tone then keeps its Info default.
    if (!a.text.empty() && a.text != s.prefs.announcement_dismissed) {
      m.announcement = a.text;
      m.announcement_tone = announcement_tone(a.level);
    }
  }
  if (s.just_updated) m.just_updated.emplace(s.just_updated->version, s.just_updated->notes);
  // Opening the update dialog takes the bar away, and closing it brings the bar back while the
  // offer stands, unless the user has hidden the bar.
  if (s.update_offer && !s.update_modal_open && !s.update_bar_hidden) {
    m.offer_version = s.update_offer->version;
  }
  return m;
}

}  // namespace halvane::ui::shell
