#include "ui/pages/home/home.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "api/permissions.hpp"
#include "base/unicode.hpp"
#include "text/connection.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/parts/self_test_panel.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages {
namespace {

using style::Role;
using text::Tone;

// The sentence that points at an address box below it.
constexpr std::string_view kAddressBelow = "AI 助手可以通过下面的 MCP 地址使用这台电脑上的项目。";

using widgets::qs;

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

// The remote-access card: tinted by the connection's tone, fading into the panel colour along a
// gradient that runs at 160°, the way the tone reads first at the card's top left.
class RemoteCard : public QWidget {
 public:
  // Kept below the painted box.
  static constexpr int kBottomMargin = 16;

  explicit RemoteCard(Tone tone) : tone_(tone) { setObjectName("remote-card"); }

  struct Colours {
    style::Hsla accent, tint, border;
  };
  static Colours colours(Tone tone) {
    const style::Pal& p = style::pal();
    const auto accent = tone_accent(tone);
    if (!accent) return {p[Role::text_faint], p[Role::panel], p[Role::border]};
    const style::Hsla a = p[*accent];
    const float soft_alpha = p[style::tone_soft(tone)].a;
    return {a, style::mix(p[Role::panel], a, soft_alpha), style::mix(p[Role::border], a, 0.32f)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Colours c = colours(tone_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kBottomMargin);
    const double angle = 160 * std::numbers::pi / 180;
    const QPointF dir(std::sin(angle), -std::cos(angle));
    const double half = (std::abs(r.width() * dir.x()) + std::abs(r.height() * dir.y())) / 2;
    QLinearGradient gradient(r.center() - dir * half, r.center() + dir * half);
    gradient.setColorAt(0, style::to_qcolor(c.tint));
    gradient.setColorAt(0.55, style::to_qcolor(style::pal()[Role::panel]));
    gradient.setColorAt(1, style::to_qcolor(style::pal()[Role::panel]));
    painter.setBrush(gradient);
    painter.setPen(QPen(style::to_qcolor(c.border), 1));
    painter.drawRoundedRect(r, 16, 16);
  }

 private:
  Tone tone_;
};

QWidget* dot(const style::Hsla& colour) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{colour};
  look.radius = widgets::kRound;
  auto* mark = new widgets::Box(look);
  mark->setObjectName("remote-dot");
  mark->setFixedSize(12, 12);
  return mark;
}

bool is_paused(const state::StoreState& s) { return s.status && s.status->tunnel == "paused"; }
bool is_registered(const state::StoreState& s) { return s.status && s.status->device_registered; }

QString calls_key(const state::StoreState& s) {
  QString key = QStringLiteral("%1|%2|").arg(s.activity_loaded).arg(s.activity_error);
  const auto visible = visible_calls(s.events);
  const std::vector<api::ActivityJob>* jobs = s.jobs ? &*s.jobs : nullptr;
  for (std::size_t i = 0; i < std::min(visible.size(), kRecentCalls); ++i) {
    const api::CallEvent& c = *visible[i];
    const api::ActivityJob* job = parts::matched_job(c, jobs);
    const bool running = c.state == "running";
    key += QStringLiteral("%1.%2.%3.%4.%5.%6;")
               .arg(c.id)
               .arg(c.rev)
               .arg(qs(text::ago_text(c.ts_ms, s.now_ms)))
               .arg(running ? qs(text::duration_ms_text(s.now_ms - c.ts_ms)) : QString())
               .arg(job ? qs(job->status) : QString())
               .arg(call_chip(c, visible, s.projects).value_or(QString()));
  }
  return key;
}

QString jobs_key(const state::StoreState& s) {
  if (!s.jobs) return QStringLiteral("unknown");
  QString key = QString::number(s.jobs->size()) + '|';
  for (std::size_t i = 0; i < std::min(s.jobs->size(), kRecentJobs); ++i) {
    const api::ActivityJob& job = (*s.jobs)[i];
    key += qs(job.job_id) + '.' + qs(job.status) + '.' + qs(job.summary.value_or("-")) + '.' +
           qs(job.kind.value_or("-")) + '.' + qs(job.project) + '.' +
           qs(text::job_elapsed_text(job)) + '.' +
           qs(text::ago_or_date(job.started_at ? job.started_at : job.created_at, s.now_ms)) + ';';
  }
  return key;
}

QString stat_key(const StatValue& stat) {
  return stat.value + '|' + QString::number(int(stat.colour)) + '|' + stat.sub + ';';
}

}  // namespace

Home::Home(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("home");
  connect(store_, &state::Store::changed, this, [this] { renders_.request(); });
  connect(store_, &state::Store::statusApplied, this, [this] { load_device(); });
  self_test_ = new parts::SelfTestPanel(this);
  connect(self_test_, &parts::SelfTestPanel::changed, this, [this] {
    ++self_test_revision_;
    renders_.request();
  });

  column_ = widgets::vbox(this);
  column_->addWidget(widgets::page_header(
      "主页", QStringLiteral("这台电脑的远程访问状态，以及 AI 助手此刻在做什么。")));
  column_->addStretch(1);

  load_device();
  state::spawn_request(
      this, [] { return api::get_policy(); },
      [](Home& home, std::expected<bool, api::ApiError> result) {
        home.allow_commands_ = result ? std::optional<bool>(*result) : std::nullopt;
        home.renders_.request();
      });
  store_->refresh_projects();
  render();
}

Home::~Home() = default;

void Home::load_device() {
  state::spawn_once(
      device_loading_, this, [] { return api::get_device(); },
      [](Home& home, std::expected<api::DeviceInfo, api::ApiError> result) {
        home.apply_device(std::move(result));
      });
}

void Home::apply_device(std::expected<api::DeviceInfo, api::ApiError> result) {
  device_loading_ = false;
  if (!result) return;
  const bool was_loaded = std::exchange(device_loaded_, true);
  const bool was_supported =
      std::exchange(account_address_supported_, result->account_address_supported.value_or(false));
  const bool hint_changed = !was_loaded || was_supported != account_address_supported_;
  std::optional<std::string> address;
  if (result->mcp_url && !text::trim_white_space(*result->mcp_url).empty()) {
    address = std::move(result->mcp_url);
  }
  if (!address) {
    if (url_box_) {
      delete url_box_.data();
      renders_.request();
    } else if (hint_changed) {
      renders_.request();
    }
    return;
  }
  if (url_box_ && url_box_->address() == *address) {
    if (hint_changed) renders_.request();
    return;
  }
  if (url_box_) {
    url_box_->set_address(std::move(*address));
  } else {
    url_box_ = new parts::UrlBox(std::move(*address), this);
    url_box_->hide();
  }
  renders_.request();
}

HomeLinks Home::links() {
  const QPointer<Home> self(this);
  state::Store* store = store_;
  return HomeLinks{
      .open_calls = [store] { store->open_activity_calls(); },
      .open_jobs = [store] { store->open_activity_jobs(); },
      .open_job = [store](std::string id) { store->open_job(std::move(id)); },
      .open_projects = [store] { store->select_page(state::PageKind::Projects); },
      .open_account = [store] { store->open_settings(state::SettingsTab::Account); },
      .retry = [store] { store->bind_device(); },
      .copy_address =
          [self] {
            if (self) self->copy_new_address();
          },
      .ack_address = [store] { store->dismiss_address_notice(); },
  };
}

void Home::place(Section& section, int index, const QString& key,
                 const std::function<QWidget*()>& build) {
  if (section.widget && section.key == key) return;
  section.key = key;
  QWidget* fresh = build();
  if (!fresh) {
    fresh = new QWidget;
    fresh->setFixedHeight(0);
  }
  if (section.widget) {
    // The address box outlives the card that shows it.
    if (url_box_ && section.widget->isAncestorOf(url_box_)) {
      url_box_->hide();
      url_box_->setParent(this);
    }
    column_->replaceWidget(section.widget, fresh);
    delete section.widget;
  } else {
    column_->insertWidget(index, fresh);
  }
  section.widget = fresh;
}

void Home::render() {
  const state::StoreState& s = store_->state();
  const HomeLinks to = links();
  place(error_section_, 1, error_, [this]() -> QWidget* {
    if (error_.isEmpty()) return nullptr;
    QWidget* callout = widgets::callout(Tone::Err, error_, nullptr);
    callout->setObjectName("home-error");
    return callout;
  });
  const auto detail = s.status ? text::connection_detail(*s.status) : std::nullopt;
  place(stopped_section_, 2,
        detail ? QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(qs(detail->text))
                     .arg(detail->show_retry)
                     .arg(detail->show_account)
                     .arg(int(detail->cause))
                     .arg(int(detail->tone))
               : QString(),
        [&] { return connection_callout(s.status, to); });
  const bool notice = s.status && s.status->notice && !s.address_notice_dismissed &&
                      s.status->notice->kind == "address_changed";
  place(address_section_, 3, notice ? qs(s.status->notice->text) : QString(),
        [&] { return address_callout(s, to); });
  place(remote_section_, 4, remote_card_key(), [this] { return remote_card(); });
  place(counters_section_, 5,
        stat_key(calls_stat(s)) + stat_key(jobs_stat(s)) + stat_key(projects_stat(s)),
        [&] { return counters_row(s, to); });
  place(calls_section_, 6, calls_key(s), [&] { return recent_calls_card(s, to); });
  place(jobs_section_, 7, jobs_key(s), [&] { return recent_jobs_card(s, to); });
}

QString Home::remote_card_key() const {
  const state::StoreState& s = store_->state();
  const text::ConnectionText ct = text::connection_status(s.status);
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
      .arg(qs(ct.title), qs(ct.detail))
      .arg(int(ct.tone))
      .arg(is_registered(s))
      .arg(is_paused(s))
      .arg(remote_busy_)
      .arg(QString::number(quintptr(url_box_.data())) + (device_loaded_ ? "l" : "-") +
           (account_address_supported_ ? "a" : "-"))
      .arg(allow_commands_ ? int(*allow_commands_) : -1)
      .arg(self_test_revision_);
}

QWidget* Home::remote_card() {
  const state::StoreState& s = store_->state();
  const text::ConnectionText ct = text::connection_status(s.status);
  const bool registered = is_registered(s);
  auto* card = new RemoteCard(ct.tone);
  auto* layout = widgets::vbox(card, 0, {22, 20, 22, 20 + RemoteCard::kBottomMargin});

  auto* header = new QWidget;
  auto* header_row = widgets::hbox(header, 14);
  header_row->addWidget(dot(RemoteCard::colours(ct.tone).accent), 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  auto* text_column = widgets::vbox(texts, 2);
  QLabel* title = widgets::plain_label(qs(ct.title));
  title->setObjectName("remote-title");
  title->setFont(style::font_px(17, 650));
  title->setWordWrap(true);
  widgets::set_ink(title, Role::text);
  text_column->addWidget(title);
  const bool points_at_box = ct.detail == kAddressBelow && !url_box_;
  if (!ct.detail.empty() && !points_at_box) {
    QLabel* detail = widgets::plain_label(QString::fromStdString(ct.detail));
    detail->setObjectName("remote-detail");
    detail->setFont(style::font_px(13));
    detail->setWordWrap(true);
    widgets::set_ink(detail, Role::text_muted);
    text_column->addWidget(detail);
  }
  widgets::grows(texts);
  header_row->addWidget(texts, 1, Qt::AlignVCenter);
  header_row->addWidget(remote_actions(registered, is_paused(s)), 0, Qt::AlignVCenter);
  layout->addWidget(header);

  if (QWidget* address = address_area(registered)) {
    layout->addSpacing(16);
    layout->addWidget(address);
  }
  if (QWidget* result = self_test_->result_panel()) layout->addWidget(result);
  if (allow_commands_) layout->addWidget(allow_commands_row());
  return card;
}

QWidget* Home::remote_actions(bool registered, bool paused) {
  auto* actions = new QWidget;
  auto* row = widgets::hbox(actions, 8);
  row->addWidget(self_test_->run_button(!registered), 0, Qt::AlignVCenter);
  widgets::BtnEl toggle("toggle-remote", paused ? "恢复访问" : "暂停访问");
  toggle.icon(paused ? style::Icon::play : style::Icon::pause)
      .kind(paused ? widgets::BtnKind::Primary : widgets::BtnKind::Secondary)
      .disabled(!registered || remote_busy_);
  toggle.on_click([self = QPointer<Home>(this)] {
    if (self) self->on_pause_click();
  });
  row->addWidget(toggle.render(), 0, Qt::AlignVCenter);
  actions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return actions;
}

QWidget* Home::address_area(bool registered) {
  if (url_box_) {
    url_box_->show();
    return url_box_;
  }
  if (!device_loaded_ || !registered) return nullptr;
  QLabel* hint = widgets::muted_text(
      account_address_supported_
          ? QStringLiteral(
                "这台电脑上没有保存 MCP 地址。已经填到 AI 助手里的地址仍然有效。"
                "可以在另一台已保存地址的电脑上打开一次 Halvane，或点「重置 MCP 地址」生成新地址。")
          : QStringLiteral(
                "这台电脑上没有保存 MCP 地址。请到「设置 › 设备」点「重新连接」重新获取。"));
  hint->setObjectName("address-missing");
  hint->setWordWrap(true);
  return hint;
}

QWidget* Home::allow_commands_row() {
  const bool on = *allow_commands_;
  auto* toggle = widgets::toggle_switch("allow-commands", on, false);
  connect(toggle, &widgets::Mark::activated, this, [this, on] { on_allow_commands_click(on); });
  widgets::BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  auto* section = new widgets::Box(look);
  auto* wrapper = new QWidget;
  widgets::vbox(wrapper, 0, {0, 14, 0, 0})->addWidget(section);
  widgets::vbox(section, 0, {0, 2, 0, 0})
      ->addWidget(widgets::setting_row(
          "允许 AI 助手运行命令",
          on ? QStringLiteral("编译、测试、脚本、git 都可以运行，权限与你当前登录电脑的账户相同。")
             : QStringLiteral("已关闭：AI 助手只能查看、搜索和修改项目文件。"),
          toggle, true));
  return wrapper;
}

}  // namespace halvane::ui::pages
