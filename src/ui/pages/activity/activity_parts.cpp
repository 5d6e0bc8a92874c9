/*
 * Builds the widgets of the activity page, each function from a model or a few plain values. The
 * functions hold no state of their own: the tabs and chips report a choice through the on_select
 * they are given, and the new look comes from a call with a new model. update_list_entry alone
 * works on a widget that already exists, and its false tells the caller that the row can't be
 * changed in place. A null widget stands for nothing to show.
 */
#include "ui/pages/activity/activity_parts.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/pointer_watch.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages::activity {
namespace {

using state::ActivityTab;
using style::Icon;
using style::Role;
using widgets::BoxLook;
using widgets::Fill;

// badge pairs the text of the count with a flag passed on to count_badge; nullopt leaves the badge
// out. on_select is copied into the click handler, so the caller's function need not outlive this
// call.
QWidget* render_tab(const QString& id, ActivityTab tab, bool selected, Icon icon,
                    const QString& label, std::optional<std::pair<QString, bool>> badge,
                    const std::function<void(ActivityTab)>& on_select) {
  BoxLook look;
  look.radius = 8;
  if (selected) {
    look.fill = Fill{Role::panel};
    look.border = Role::border;
    look.shadow = true;
  }
  auto* box = new widgets::ClickBox(look);
  box->setObjectName(id);
  const int weight = selected ? 500 : 400;
  auto* layout = widgets::hbox(box, 6, {14, 6, 14, 6});
  layout->addWidget(widgets::icon(icon, selected ? Role::accent : Role::text_muted, 15), 0,
                    Qt::AlignVCenter);
  QLabel* text = widgets::plain_label(label);
  text->setObjectName(id + QStringLiteral("-label"));
  style::set_face(text, {13, weight});
  widgets::set_ink(text, selected ? Role::text : Role::text_muted);
  // The selected tab already has full ink, so only an unselected one follows the pointer.
  if (!selected) {
    new widgets::PointerWatch(
        box, [text](bool over) { widgets::set_ink(text, over ? Role::text : Role::text_muted); });
  }
  layout->addWidget(text, 0, Qt::AlignVCenter);
  if (badge) {
    QLabel* count = widgets::count_badge(badge->first, badge->second);
    style::set_face(count, {11, weight});
    layout->addWidget(count, 0, Qt::AlignVCenter);
  }
  QObject::connect(box, &widgets::ClickBox::clicked, box, [on_select, tab] { on_select(tab); });
  return box;
}

QWidget* dot(Role colour) {
  BoxLook look;
  look.fill = Fill{colour};
  look.radius = widgets::kRound;
  auto* dot = new widgets::Box(look);
  dot->setFixedSize(8, 8);
  return dot;
}

QLabel* figure(const QString& id, const QString& text, Role ink) {
  QLabel* label = widgets::plain_label(text);
  label->setObjectName(id);
  style::set_face(label, {12.5});
  widgets::set_ink(label, ink);
  return label;
}

}  // namespace

BoxLook list_card_look() {
  BoxLook look;
  look.fill = Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.clip = true;
  look.margin_bottom = 16;
  return look;
}

// Both states use the id act-pause, so a lookup by name finds the button either way. With 3 new
// calls the label reads 继续 · 3 条新调用; with 0 it is just 继续.
widgets::BtnEl pause_el(bool paused, std::size_t new_calls) {
  if (!paused) {
    return widgets::BtnEl("act-pause", "暂停")
        .icon(Icon::pause)
        .kind(widgets::BtnKind::Secondary)
        .small();
  }
  const QString label =
      new_calls > 0 ? QStringLiteral("继续 · %1 条新调用").arg(new_calls) : QStringLiteral("继续");
  return widgets::BtnEl("act-pause", label)
      .icon(Icon::play)
      .kind(widgets::BtnKind::Primary)
      .small();
}

QWidget* render_tabs(const TabsModel& m, std::function<void(ActivityTab)> on_select) {
  BoxLook look;
  look.fill = Fill{Role::raised};
  look.border = Role::border;
  look.radius = 12;
  look.margin_bottom = 18;
  auto* strip = new widgets::Box(look);
  strip->setObjectName("act-tabs");
  strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The look's bottom margin is part of the strip's own area, so the bottom inset is 4 + 18 = 22,
  // which leaves the tabs the same 4 on each side of the frame.
  auto* row = widgets::hbox(strip, 2, {4, 4, 4, 4 + look.margin_bottom});
  const bool calls = m.tab == ActivityTab::Calls;
  row->addWidget(render_tab("tab-calls", ActivityTab::Calls, calls, Icon::activity, "调用记录",
                            std::pair{QString::number(m.calls), calls}, on_select));
  // The jobs badge is left out at 0, while the calls badge shows even a 0.
  std::optional<std::pair<QString, bool>> running;
  if (m.running_jobs > 0)
    running = std::pair{QStringLiteral("%1 运行中").arg(m.running_jobs), true};
  row->addWidget(render_tab("tab-jobs", ActivityTab::Jobs, !calls, Icon::terminal, "后台任务",
                            running, on_select));
  // The strip has a fixed size; the holder can take the full width of the column and keeps the
  // strip at its left.
  auto* holder = new QWidget;
  widgets::hbox(holder)->addWidget(strip, 0, Qt::AlignLeft);
  return holder;
}

QWidget* render_feed_callout(bool feed_error) {
  if (!feed_error) return nullptr;
  auto* holder = new QWidget;
  widgets::Box* callout = widgets::callout(
      style::Tone::Warn, QStringLiteral("暂时连不上 Halvane 后台服务，恢复后会自动继续显示。"),
      nullptr);
  callout->setObjectName("act-feed-error");
  widgets::vbox(holder, 0, {0, 0, 0, 12})->addWidget(callout);
  return holder;
}

QWidget* render_chips(CallFilter selected, const CallCounts& counts,
                      std::function<void(CallFilter)> on_select) {
  const auto n = [](std::size_t count) { return std::optional(QString::number(count)); };
  // categories is indexed by the codes 0 to 3 of CallFilter, so these indices must follow the
  // enum. The caller's counts cover the whole list, whichever chip is selected.
  const std::vector<widgets::SegmentItem<CallFilter>> items{
      {"全部", CallFilter::All, Icon::none, n(counts.total)},
      {"命令", CallFilter::Commands, Icon::none, n(counts.categories[0])},
      {"文件", CallFilter::Files, Icon::none, n(counts.categories[1])},
      {"搜索", CallFilter::Search, Icon::none, n(counts.categories[2])},
      {"其他", CallFilter::Other, Icon::none, n(counts.categories[3])},
      {"失败", CallFilter::Failed, Icon::none, n(counts.failed)}};
  return widgets::segmented<CallFilter>("act-filter", items, selected, std::move(on_select), true);
}

QWidget* render_status_strip(const StripModel& m) {
  BoxLook look;
  look.fill = Fill{Role::raised};
  look.border = Role::border;
  look.border_sides = widgets::kBottom;
  auto* strip = new widgets::Box(look);
  strip->setObjectName("act-strip");
  // The bottom inset is 11 against 10 at the top, one more on the side that carries the border.
  auto* row = widgets::hbox(strip, 8, {16, 10, 16, 11});
  Role colour = Role::ok;
  QString state = QStringLiteral("实时");
  if (m.state == ListState::Paused) {
    colour = Role::warn;
    state = QStringLiteral("已暂停");
  } else if (m.state == ListState::Waiting) {
    colour = Role::text_faint;
    state = QStringLiteral("等待后台服务");
  }
  row->addWidget(dot(colour), 0, Qt::AlignVCenter);
  QLabel* label = figure("act-state", state, Role::text);
  style::set_face(label, {12.5, 600});
  row->addWidget(label, 0, Qt::AlignVCenter);
  row->addStretch(1);
  auto* figures = new QWidget;
  auto* numbers = widgets::hbox(figures, 14);
  const CallCounts& c = m.counts;
  // Running and failed appear only above 0; ok and total are shown even at 0, so the right side is
  // never empty.
  if (c.running > 0) {
    numbers->addWidget(
        figure("act-running", QStringLiteral("运行中 %1").arg(c.running), Role::info_text));
  }
  numbers->addWidget(figure("act-ok", QStringLiteral("成功 %1").arg(c.ok), Role::text_muted));
  if (c.failed > 0) {
    numbers->addWidget(
        figure("act-failed", QStringLiteral("失败 %1").arg(c.failed), Role::err_text));
  }
  numbers->addWidget(
      figure("act-total", QStringLiteral("共 %1 条").arg(c.total), Role::text_faint));
  row->addWidget(figures, 0, Qt::AlignVCenter);
  return strip;
}

// The switch names each ListBody and has no default, so a compiler can warn about a value added
// later. Rows gets null because the rows themselves are shown then.
QWidget* render_list_placeholder(ListBody body) {
  switch (body) {
    case ListBody::Loading:
      return widgets::empty_state("加载中…");
    case ListBody::NoMatch:
      return widgets::empty_hero(Icon::search, "没有符合条件的调用",
                                 QStringLiteral("换个筛选条件或搜索词试试。"), nullptr);
    case ListBody::Empty:
      return widgets::empty_hero(
          Icon::activity, "等待 AI 助手的第一次操作",
          QStringLiteral("在 ChatGPT、Claude 等 AI "
                         "助手里使用你的 MCP 地址后，它在这台电脑上运行的每条命令、读写的每个文件"
                         "都会立即显示在这里。"),
          nullptr);
    case ListBody::Rows:
      break;
  }
  return nullptr;
}

QWidget* render_list_entry(const ListEntry& entry,
                           const std::shared_ptr<const parts::CallRowContext>& context) {
  if (const auto* header = std::get_if<GroupHeader>(&entry)) {
    return parts::time_group_header(widgets::qs(header->label), header->count, header->first);
  }
  // ListEntry has just two alternatives, so an entry that is no header holds a CallRowModel and
  // std::get finds it.
  return parts::render_call_row(std::get<parts::CallRowModel>(entry), context);
}

bool update_list_entry(QWidget* row, const ListEntry& from, const ListEntry& to,
                       const std::shared_ptr<const parts::CallRowContext>& context) {
  const auto* was = std::get_if<GroupHeader>(&from);
  const auto* header = std::get_if<GroupHeader>(&to);
  if (was && header) {
    // Only the count can be changed in place. When another group lands above the top one, first
    // goes from true to false and the header has to be built anew.
    if (was->label != header->label || was->first != header->first) return false;
    // The header row must hold a QLabel named group-count, whose text is the one thing to change.
    row->findChild<QLabel*>("group-count")->setText(QString::number(header->count));
    return true;
  }
  // A header can't turn into a call row, or back, by an update.
  if (was || header) return false;
  return parts::update_call_row(row, std::get<parts::CallRowModel>(from),
                                std::get<parts::CallRowModel>(to), context);
}

}  // namespace halvane::ui::pages::activity
