#include "ui/pages/home/home_cards.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "text/connection.hpp"
#include "text/labels.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/call_cells.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/parts/compact_row.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages {
namespace {

using style::Icon;
using style::Role;
using widgets::Box;
using widgets::BoxLook;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::Fill;

using widgets::qs;

// Runs an action when the left button is released over the widget it watches.
class ClickFilter : public QObject {
 public:
  ClickFilter(QWidget* watched, std::function<void()> action)
      : QObject(watched), action_(std::move(action)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* widget = static_cast<QWidget*>(watched);
      if (mouse->button() == Qt::LeftButton &&
          widget->rect().contains(mouse->position().toPoint())) {
        action_();
      }
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

void on_click(QWidget* widget, std::function<void()> action) {
  new ClickFilter(widget, std::move(action));
}

// Small buttons in a row under a callout's text.
QWidget* callout_body(const QString& text, const std::vector<BtnEl>& buttons) {
  auto* body = new QWidget;
  auto* column = widgets::vbox(body, 10);
  QLabel* label = widgets::plain_label(text);
  label->setWordWrap(true);
  widgets::set_ink(label, Role::text);
  column->addWidget(label);
  auto* row = new QWidget;
  auto* row_layout = widgets::hbox(row, 8);
  for (const BtnEl& el : buttons) row_layout->addWidget(el.render(), 0, Qt::AlignVCenter);
  row_layout->addStretch(1);
  column->addWidget(row);
  return body;
}

BtnEl small_button(const QString& id, const QString& label, BtnKind kind,
                   const std::function<void()>& action) {
  BtnEl el(id, label);
  el.kind(kind).small();
  el.on_click(action);
  return el;
}

QWidget* card_header(QWidget* title, const QString& link_id, const QString& link_label,
                     const std::function<void()>& on_link) {
  auto* header = new QWidget;
  auto* layout = widgets::hbox(header, 12, {20, 15, 20, 8});
  widgets::grows(title);
  layout->addWidget(title, 1, Qt::AlignVCenter);
  auto* link = widgets::link(link_id, link_label);
  link->row()->setSpacing(2);
  link->row()->addWidget(widgets::icon(Icon::chevron, Role::accent, 14), 0, Qt::AlignVCenter);
  QObject::connect(link, &widgets::Link::clicked, link, on_link);
  layout->addWidget(link, 0, Qt::AlignVCenter);
  return header;
}

QWidget* calls_title(bool calls_error) {
  auto* title = new QWidget;
  title->setFont(style::font_px(14, 600));
  auto* layout = widgets::hbox(title, 8);
  BoxLook dot_look;
  dot_look.fill = Fill{calls_error ? Role::text_faint : Role::ok};
  dot_look.radius = widgets::kRound;
  auto* dot = new Box(dot_look);
  dot->setObjectName("live-dot");
  dot->setFixedSize(8, 8);
  layout->addWidget(dot, 0, Qt::AlignVCenter);
  QLabel* text = widgets::plain_label("最近活动");
  widgets::set_ink(text, Role::text);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  return title;
}

QWidget* call_list(const state::StoreState& s, const std::vector<const api::CallEvent*>& visible,
                   const HomeLinks& links) {
  BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  auto* list = new Box(look);
  auto* layout = widgets::vbox(list, 0, {0, 1, 0, 0});
  const std::vector<api::ActivityJob>* jobs = s.jobs ? &*s.jobs : nullptr;
  const std::size_t shown = std::min(visible.size(), kRecentCalls);
  for (std::size_t i = 0; i < shown; ++i) {
    const api::CallEvent& call = *visible[i];
    auto* row = parts::render_compact_call_row(call, s.now_ms, call_chip(call, visible, s.projects),
                                               jobs, i == 0);
    QObject::connect(row, &parts::CallRowFrame::clicked, row, links.open_calls);
    layout->addWidget(row);
  }
  return list;
}

QWidget* job_row(const api::ActivityJob& job, std::int64_t now_ms, bool first,
                 const HomeLinks& links) {
  Box* row = widgets::list_row(qs("home-job-" + job.job_id), first);
  BoxLook look = row->look();
  look.hover_fill = Fill{Role::hover};
  row->set_look(look);
  row->setCursor(Qt::PointingHandCursor);
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  auto* pill_box = new QWidget;
  pill_box->setMinimumWidth(62);
  widgets::hbox(pill_box)->addWidget(widgets::status_pill(qs(text::job_status_label(job.status)),
                                                          parts::job_status_tone(job.status), true),
                                     0, Qt::AlignHCenter);
  layout->addWidget(pill_box, 0, Qt::AlignVCenter);
  auto* title = new widgets::ElidedLabel(qs(text::job_title(job.summary, job.kind)));
  title->setObjectName("job-title");
  if (job.summary) {
    title->setFont(style::mono_font(12.5));
  } else {
    widgets::set_ink(title, Role::text_muted);
  }
  QFont weight = title->font();
  weight.setWeight(QFont::Medium);
  title->setFont(weight);
  widgets::grows(title);
  layout->addWidget(title, 1, Qt::AlignVCenter);
  const auto side = [&](const std::string& text) {
    QLabel* label = widgets::plain_label(qs(text));
    label->setFont(style::font_px(12));
    widgets::set_ink(label, Role::text_muted);
    layout->addWidget(label, 0, Qt::AlignVCenter);
  };
  side(job.project + " · " + text::job_kind_label(job.kind));
  side(text::job_elapsed_text(job) + " · " +
       text::ago_or_date(job.started_at ? job.started_at : job.created_at, now_ms));
  on_click(row, [open = links.open_job, id = job.job_id] { open(id); });
  return row;
}

}  // namespace

StatCard::StatCard(const QString& id, const QString& label, Icon icon, const StatValue& stat) {
  setObjectName(id);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(stat.value + " · " + stat.sub);
  look_.fill = Fill{Role::panel};
  look_.border = Role::border;
  look_.radius = 14;
  look_.shadow = true;
  widgets::grows(this);
  auto* layout = widgets::vbox(this, 2, {17, 15, 17, 15});
  auto* label_row = new QWidget;
  label_row->setFont(style::font_px(12));
  auto* label_layout = widgets::hbox(label_row, 5);
  if (icon != Icon::none) label_layout->addWidget(widgets::icon(icon, Role::text_muted, 13));
  QLabel* label_text = widgets::plain_label(label);
  widgets::set_ink(label_text, Role::text_muted);
  label_layout->addWidget(label_text, 1);
  layout->addWidget(label_row);
  QLabel* value = widgets::plain_label(stat.value);
  value->setObjectName(id + "-value");
  value->setFont(style::font_px(28, 650));
  widgets::set_ink(value, stat.colour);
  layout->addWidget(value);
  QLabel* sub = widgets::plain_label(stat.sub);
  sub->setObjectName(id + "-sub");
  sub->setFont(style::font_px(12));
  widgets::set_ink(sub, Role::text_faint);
  layout->addWidget(sub);
}

void StatCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  widgets::paint_look(painter, rect(), look_, false);
}

void StatCard::enterEvent(QEnterEvent* event) {
  const style::Pal& p = style::pal();
  look_.border = style::mix(p[Role::border], p[Role::accent], 0.45f);
  update();
  QAbstractButton::enterEvent(event);
}

void StatCard::leaveEvent(QEvent* event) {
  look_.border = Role::border;
  update();
  QAbstractButton::leaveEvent(event);
}

Box* home_card() {
  BoxLook look;
  look.fill = Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.shadow = true;
  auto* card = new Box(look);
  widgets::vbox(card, 0, {0, 0, 0, 2});
  return card;
}

QWidget* connection_callout(const std::optional<api::Status>& status, const HomeLinks& links) {
  if (!status) return nullptr;
  const auto detail = text::connection_detail(*status);
  if (!detail) return nullptr;
  std::vector<BtnEl> buttons;
  if (detail->show_retry) {
    const bool reconnecting = detail->cause == text::DetailCause::Reconnecting;
    buttons.push_back(small_button("stopped-retry", reconnecting ? "立即重试" : "重试",
                                   BtnKind::Primary, links.retry));
  }
  if (detail->show_account) {
    buttons.push_back(small_button("stopped-account", "查看账号",
                                   detail->show_retry ? BtnKind::Secondary : BtnKind::Primary,
                                   links.open_account));
  }
  QWidget* callout =
      widgets::callout(detail->tone, callout_body(qs(detail->text), buttons), nullptr);
  callout->setObjectName("stopped-callout");
  return callout;
}

QWidget* address_callout(const state::StoreState& s, const HomeLinks& links) {
  if (!s.status || !s.status->notice || s.status->notice->kind != "address_changed" ||
      s.address_notice_dismissed) {
    return nullptr;
  }
  QWidget* callout = widgets::callout(
      text::Tone::Warn,
      callout_body(qs(s.status->notice->text),
                   {small_button("addr-copy", "复制新地址", BtnKind::Primary, links.copy_address),
                    small_button("addr-ack", "知道了", BtnKind::Secondary, links.ack_address)}),
      nullptr);
  callout->setObjectName("addr-callout");
  return callout;
}

QWidget* counters_row(const state::StoreState& s, const HomeLinks& links) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 12, {0, 0, 0, 16});
  const auto add = [&](StatCard* card, const std::function<void()>& action) {
    QObject::connect(card, &QAbstractButton::clicked, card, action);
    layout->addWidget(card, 1);
  };
  add(new StatCard("stat-calls", "活动", Icon::activity, calls_stat(s)), links.open_calls);
  add(new StatCard("stat-jobs", "后台任务", Icon::none, jobs_stat(s)), links.open_jobs);
  add(new StatCard("stat-projects", "项目", Icon::none, projects_stat(s)), links.open_projects);
  return row;
}

QWidget* recent_calls_card(const state::StoreState& s, const HomeLinks& links) {
  Box* card = home_card();
  card->setObjectName("home-calls");
  auto* layout = static_cast<QVBoxLayout*>(card->layout());
  layout->addWidget(
      card_header(calls_title(s.activity_error), "live-all", "查看全部", links.open_calls));
  const auto visible = visible_calls(s.events);
  if (!s.activity_loaded) {
    layout->addWidget(widgets::empty_state("加载中…"));
  } else if (visible.empty()) {
    layout->addWidget(widgets::empty_hero(
        Icon::activity, "还没有调用",
        QStringLiteral("AI 助手连接后，它运行的每条命令、读写的每个文件都会实时显示在这里。"),
        nullptr));
  } else {
    layout->addWidget(call_list(s, visible, links));
  }
  return card;
}

QWidget* recent_jobs_card(const state::StoreState& s, const HomeLinks& links) {
  Box* card = home_card();
  card->setObjectName("home-jobs");
  auto* layout = static_cast<QVBoxLayout*>(card->layout());
  QWidget* title = widgets::section_title("最近后台任务");
  title->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_header(title, "jobs-all", "全部任务", links.open_jobs));
  if (!s.jobs) {
    layout->addWidget(widgets::empty_state("加载中…"));
  } else if (s.jobs->empty()) {
    layout->addWidget(widgets::empty_hero(
        Icon::terminal, "暂时没有后台任务",
        QStringLiteral("AI 助手运行耗时较长的命令（编译、测试等）并转到后台时，会显示在这里。"),
        nullptr));
  } else {
    const std::size_t shown = std::min(s.jobs->size(), kRecentJobs);
    for (std::size_t i = 0; i < shown; ++i) {
      layout->addWidget(job_row((*s.jobs)[i], s.now_ms, i == 0, links));
    }
  }
  return card;
}

}  // namespace halvane::ui::pages
