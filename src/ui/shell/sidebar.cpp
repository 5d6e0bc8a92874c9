/*
 * Turns the Store's state into the sidebar in two steps: sidebar_model reduces the state to a
 * plain value that can be compared, and render_sidebar builds a new widget tree from that value,
 * using the Store only in the click handlers. A built tree is not bound to the model, so it shows
 * what held when it was built; update_sidebar can patch the activity badge in place and refuses
 * any other difference. The handlers hold the Store by reference, so it must outlive the widgets.
 */
#include "ui/shell/sidebar.hpp"

#include <QLabel>
#include <array>

#include "product.hpp"
#include "text/connection.hpp"
#include "ui/shell/nav_item.hpp"
#include "ui/style/font.hpp"
#include "ui/style/ink.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"

namespace halvane::ui::shell {
namespace {

using state::PageKind;
using style::Icon;
using style::Role;
using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;

using widgets::qs;

// A 135° gradient from accent to accent_alt, drawn top to bottom.
Fill accent_gradient() { return Fill{Role::accent, Role::accent_alt}; }

// The collapsed form returns early with the logo tile alone, so "app-version" exists only in the
// expanded sidebar.
QWidget* header(const SidebarModel& m, state::Store& store) {
  BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kBottom;
  auto* box = new Box(look);
  box->setFixedHeight(48);
  // Collapsed, the margins are zero so that the 30 px tile is centred over the full width of the
  // narrow column.
  auto* row = widgets::hbox(box, 10, m.collapsed ? QMargins() : QMargins(16, 0, 8, 0));
  BoxLook tile_look;
  tile_look.fill = accent_gradient();
  tile_look.radius = 9;
  auto* tile = new Box(tile_look);
  tile->setFixedSize(30, 30);
  widgets::hbox(tile)->addWidget(widgets::icon(Icon::logo, style::kWhite, 20), 0, Qt::AlignCenter);
  if (m.collapsed) {
    row->addWidget(tile, 0, Qt::AlignCenter);
    return box;
  }
  row->addWidget(tile);
  auto* titles = new QWidget;
  auto* column = widgets::vbox(titles);
  QLabel* title = widgets::plain_label(QStringLiteral("Halvane"));
  style::set_face(title, {15, 650});
  widgets::set_ink(title, Role::text);
  column->addWidget(title);
  // The size is passed along because fromUtf8 would otherwise read up to a terminating zero.
  const QString version =
      QString::fromUtf8(product::kVersion.data(), qsizetype(product::kVersion.size()));
  auto* version_line = new widgets::ClickBox;
  version_line->setObjectName(QStringLiteral("app-version"));
  // The + binds tighter than the ?:, so the plain form is "v" plus the version and the suffix
  // appears only with an offer.
  QLabel* version_text =
      widgets::plain_label(m.offer_version ? QStringLiteral("v%1 · 有新版本").arg(version)
                                           : QStringLiteral("v") + version);
  style::set_face(version_text, {11});
  widgets::set_ink(version_text, m.offer_version ? Role::accent : Role::text_faint);
  widgets::hbox(version_line)->addWidget(version_text);
  // The two-argument arg() fills both places in one pass, so a "%1" inside a version text would
  // not be replaced again. The offer is dereferenced only in the branch where it is set.
  widgets::set_plain_tooltip(
      version_line, m.offer_version
                        ? QStringLiteral("版本 %1，可更新到 %2").arg(version, qs(*m.offer_version))
                        : QStringLiteral("版本 %1，查看关于与更新").arg(version));
  QObject::connect(version_line, &widgets::ClickBox::clicked,
                   [&store] { store.open_settings(state::SettingsTab::About); });
  // Left alignment keeps the clickable area as wide as its text instead of the whole title column.
  column->addWidget(version_line, 0, Qt::AlignLeft);
  row->addWidget(titles, 1);
  return box;
}

// Returns a holder around the pill, because the outer margins must lie outside the pill's painted
// background. The tooltip is set before the collapsed branch, so the connection text can still be
// read there although the label is left out.
QWidget* connection_pill(const SidebarModel& m) {
  BoxLook look;
  look.fill = Fill{style::tone_soft(m.tone)};
  // A neutral tone takes the ordinary border and a faint dot; the other tones colour both from
  // their own base colour.
  look.border = m.tone == text::Tone::Neutral ? style::Ink(Role::border)
                                              : style::Ink(style::tone_base(m.tone), 0.25f);
  look.radius = widgets::kRound;
  auto* pill = new Box(look);
  pill->setObjectName(QStringLiteral("conn-pill"));
  widgets::set_plain_tooltip(pill, qs(m.pill_tooltip));
  BoxLook dot_look;
  dot_look.fill = Fill{m.tone == text::Tone::Neutral ? Role::text_faint : style::tone_base(m.tone)};
  dot_look.radius = widgets::kRound;
  auto* dot = new Box(dot_look);
  dot->setFixedSize(8, 8);
  auto* holder = new QWidget;
  if (m.collapsed) {
    // A fixed square with round corners gives a circle; the 8 px dot has (26 - 8) / 2 = 9 px
    // around it.
    pill->setFixedSize(26, 26);
    widgets::hbox(pill)->addWidget(dot, 0, Qt::AlignCenter);
    widgets::hbox(holder, 0, {0, 10, 0, 12})->addWidget(pill, 0, Qt::AlignHCenter);
    return holder;
  }
  auto* row = widgets::hbox(pill, 7, {10, 3, 10, 3});
  row->addWidget(dot);
  QLabel* label = widgets::plain_label(qs(m.pill_label));
  label->setObjectName(QStringLiteral("conn-label"));
  style::set_face(label, {12});
  label->setWordWrap(false);
  widgets::set_ink(label, style::tone_text(m.tone));
  row->addWidget(label);
  widgets::hbox(holder, 0, {NavItem::kInset + 6, 12, NavItem::kInset + 6, 14})
      ->addWidget(pill, 0, Qt::AlignLeft);
  return holder;
}

// Sets the extension pages apart from the ones above. Collapsed there is no room for the caption,
// so a 1 px line stands in for it, with 12 px above and 8 px below, 21 px in all.
QWidget* group_separator(bool collapsed) {
  if (collapsed) {
    auto* holder = new QWidget;
    BoxLook look;
    look.fill = Fill{Role::border_strong};
    auto* line = new Box(look);
    line->setFixedHeight(1);
    widgets::hbox(holder, 0, {NavItem::kInset + 8, 12, NavItem::kInset + 8, 8})->addWidget(line);
    return holder;
  }
  QLabel* label = widgets::plain_label(QStringLiteral("扩展"));
  style::set_face(label, {11, 600});
  label->setFixedHeight(16 + 16 + 6);
  label->setContentsMargins(NavItem::kInset + 10, 16, NavItem::kInset + 10, 6);
  widgets::set_ink(label, Role::text_faint);
  return label;
}

// Whether the entry is highlighted is settled here, by comparing the model's page with `kind`; a
// click only tells the Store, and the highlight moves when the sidebar is built anew. `kind` is
// captured by value because the parameter is gone by the time of the click.
NavItem* nav_item(const SidebarModel& m, state::Store& store, PageKind kind, Icon icon,
                  const QString& label, std::optional<std::uint64_t> badge = std::nullopt) {
  auto* item = new NavItem(label, icon, badge, m.collapsed, m.page == kind);
  QObject::connect(item, &NavItem::clicked, [&store, kind] { store.select_page(kind); });
  return item;
}

// Needs m.account_email to be set, as it is dereferenced without a test; render_sidebar calls this
// only after checking it.
QWidget* account_chip(const SidebarModel& m, state::Store& store) {
  BoxLook look;
  look.radius = 10;
  look.hover_fill = Fill{Role::hover};
  auto* chip = new widgets::ClickBox(look);
  chip->setObjectName(QStringLiteral("me"));
  auto* row = widgets::hbox(chip, 10, m.collapsed ? QMargins(0, 6, 0, 6) : QMargins(6, 7, 6, 7));
  BoxLook avatar_look;
  avatar_look.fill = accent_gradient();
  avatar_look.radius = widgets::kRound;
  auto* avatar = new Box(avatar_look);
  avatar->setFixedSize(32, 32);
  const QString email = qs(*m.account_email);
  // The first UTF-16 unit in upper case: an address starting with "a" shows "A", an empty one
  // leaves the avatar blank.
  QLabel* initial = widgets::plain_label(email.isEmpty() ? QString() : email.left(1).toUpper());
  initial->setObjectName(QStringLiteral("me-initial"));
  style::set_face(initial, {13, 600});
  initial->setStyleSheet(QStringLiteral("color: white;"));
  widgets::hbox(avatar)->addWidget(initial, 0, Qt::AlignCenter);
  // Equal stretches on both sides centre the avatar when collapsed; expanded, the address takes
  // the spare width instead.
  if (m.collapsed) row->addStretch(1);
  row->addWidget(avatar);
  if (m.collapsed) {
    row->addStretch(1);
  } else {
    auto* address = new widgets::ElidedLabel(email);
    address->setObjectName(QStringLiteral("me-email"));
    style::set_face(address, {13});
    widgets::set_ink(address, Role::text);
    widgets::grows(address);
    row->addWidget(address, 1);
  }
  QObject::connect(chip, &widgets::ClickBox::clicked,
                   [&store] { store.open_settings(state::SettingsTab::Account); });
  return chip;
}

}  // namespace

// With 2 running calls and 3 jobs of which 1 is live the result is 3; before registration the same
// state gives 2. The tests run left to right, so neither the status nor the jobs are read while
// absent.
std::uint64_t active_count(const state::StoreState& s) {
  std::uint64_t count = s.running_calls;
  if (s.status && s.status->device_registered && s.jobs) {
    for (const api::ActivityJob& job : *s.jobs) count += api::job_is_live(job.status) ? 1 : 0;
  }
  return count;
}

SidebarModel sidebar_model(const state::StoreState& s) {
  SidebarModel m;
  m.collapsed = s.prefs.sidebar_collapsed;
  m.page = s.page;
  m.active = active_count(s);
  const text::ConnectionText conn = text::connection_status(s.status);
  m.pill_label = std::string(conn.label);
  // The detail goes on a second line, and the line break is added only with it, so a tooltip
  // without detail has no empty last line.
  m.pill_tooltip = std::string(conn.title) + (conn.detail.empty() ? "" : "\n" + conn.detail);
  m.tone = conn.tone;
  // Comes from the current palette, not from the state passed in. The code that builds the widgets
  // does not read it; it is in the model so that a switch between light and dark makes two models
  // differ and forces a rebuild.
  m.dark = style::pal().is_dark;
  if (s.update_offer) m.offer_version = s.update_offer->version;
  if (s.account) m.account_email = s.account->email;
  return m;
}

// Copies the target, puts the old count into the copy and compares the whole model, so a field
// added to SidebarModel is covered without a change here. Going from 2 to 3 with all else equal
// sets the badge to 3; if the page changed as well, the result is false and the widgets stay
// untouched.
bool update_sidebar(QWidget* sidebar, const SidebarModel& from, const SidebarModel& to) {
  SidebarModel same_count = to;
  same_count.active = from.active;
  if (same_count != from) return false;
  // The search goes through all descendants, as the entry sits inside a nested area. The name
  // contains the label given in render_sidebar, so the two must be changed together; when nothing
  // is found the caller is told to rebuild.
  auto* activity = sidebar->findChild<NavItem*>(QStringLiteral("nav-活动"));
  if (!activity) return false;
  // Zero removes the badge instead of showing "0", the same rule render_sidebar uses for a new
  // sidebar.
  activity->set_badge(to.active > 0 ? std::optional(to.active) : std::nullopt);
  return true;
}

// The result has no parent yet, so the caller has to place it in a layout or delete it.
QWidget* render_sidebar(const SidebarModel& m, state::Store& store) {
  BoxLook look;
  look.fill = Fill{Role::surface};
  look.border = Role::border;
  look.border_sides = widgets::kRight;
  auto* sidebar = new Box(look);
  sidebar->setObjectName(QStringLiteral("sidebar"));
  sidebar->setFixedWidth(m.collapsed ? 64 : 196);
  auto* column = widgets::vbox(sidebar);
  column->addWidget(header(m, store));
  auto* area = new QWidget;
  auto* items = widgets::vbox(area, 2, {0, 0, 1, 12});
  items->addWidget(connection_pill(m));
  const std::optional<std::uint64_t> badge = m.active > 0 ? std::optional(m.active) : std::nullopt;
  items->addWidget(nav_item(m, store, PageKind::Home, Icon::home, QStringLiteral("主页")));
  items->addWidget(nav_item(m, store, PageKind::Projects, Icon::folder, QStringLiteral("项目")));
  items->addWidget(
      nav_item(m, store, PageKind::Activity, Icon::activity, QStringLiteral("活动"), badge));
  items->addWidget(group_separator(m.collapsed));
  items->addWidget(nav_item(m, store, PageKind::Mcp, Icon::plug, QStringLiteral("MCP 服务")));
  items->addWidget(nav_item(m, store, PageKind::Skills, Icon::book, QStringLiteral("全局 Skill")));
  // Takes up the spare height and so pushes the rule, the settings entry and the account chip to
  // the bottom.
  items->addStretch(1);
  auto* rule_holder = new QWidget;
  BoxLook rule_look;
  rule_look.fill = Fill{Role::border};
  auto* rule = new Box(rule_look);
  rule->setFixedHeight(1);
  widgets::hbox(rule_holder, 0, {NavItem::kInset, 0, NavItem::kInset, 10})->addWidget(rule);
  items->addWidget(rule_holder);
  items->addWidget(nav_item(m, store, PageKind::Settings, Icon::settings, QStringLiteral("设置")));
  if (m.account_email) {
    auto* chip_holder = new QWidget;
    widgets::hbox(chip_holder, 0, {NavItem::kInset, 2, NavItem::kInset, 0})
        ->addWidget(account_chip(m, store));
    items->addWidget(chip_holder);
  }
  column->addWidget(area, 1);
  return sidebar;
}

}  // namespace halvane::ui::shell
