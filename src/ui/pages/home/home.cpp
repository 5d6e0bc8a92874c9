/*
 * Builds the home page and keeps it in step with the Store: a card for remote access, counters,
 * and recent calls and jobs. The constructor makes the lasting widgets and starts the requests;
 * Store signals, the self-test panel and finished requests then ask renders_ for a render. render
 * derives a model for each part from the Store's state and the page's own fields and hands it to a
 * section or card. The address box is the exception: apply_device makes, updates or deletes it,
 * and render only reads whether it exists.
 */
#include "ui/pages/home/home.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "api/permissions.hpp"
#include "base/unicode.hpp"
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
using widgets::qs;

QWidget* dot(const style::Hsla& colour) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{colour};
  look.radius = widgets::kRound;
  auto* mark = new widgets::Box(look);
  mark->setObjectName("remote-dot");
  mark->setFixedSize(12, 12);
  return mark;
}

}  // namespace

// links() reads store_, so store_ has to be initialised before links_.
Home::Home(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }), links_(links()) {
  setObjectName("home");
  connect(store_, &state::Store::changed, this, [this] { renders_.request(); });
  // Each applied status asks for the device again, so a changed address reaches the box while the
  // page stays open.
  connect(store_, &state::Store::status_applied, this, [this] { load_device(); });
  self_test_ = new parts::SelfTestPanel(this);
  connect(self_test_, &parts::SelfTestPanel::changed, this, [this] { renders_.request(); });

  remote_card_ = new RemoteCard;
  // RemoteCard::kBottomMargin is added because the card's bottom margin lies within its own area;
  // the contents keep 20 above it.
  remote_column_ = widgets::vbox(remote_card_, 0, {22, 20, 22, 20 + RemoteCard::kBottomMargin});
  address_area_ = new QWidget;
  widgets::vbox(address_area_, 0, {0, 16, 0, 0});
  remote_column_->addWidget(address_area_);
  counters_ = new Counters(links_);
  calls_card_ = new RecentCallsCard(links_);
  jobs_card_ = new RecentJobsCard(links_);

  column_ = widgets::vbox(this);
  // The header holds index 0 of the column; render places the error, connection and address
  // callouts at 1, 2 and 3, above the cards.
  column_->addWidget(widgets::page_header(
      "主页", QStringLiteral("这台电脑的远程访问状态，以及 AI 助手此刻在做什么。")));
  for (QWidget* part :
       std::initializer_list<QWidget*>{remote_card_, counters_, calls_card_, jobs_card_}) {
    column_->addWidget(part);
  }
  column_->addStretch(1);

  load_device();
  state::spawn_request(
      this, [] { return api::get_policy(); },
      [](Home& home, std::expected<bool, api::ApiError> result) {
        // A failure leaves allow_commands_ empty, not false, so the switch is hidden instead of
        // showing a state that was never confirmed.
        home.allow_commands_ = result ? std::optional<bool>(*result) : std::nullopt;
        home.renders_.request();
      });
  store_->refresh_projects();
  // Comes last because render uses the cards and layouts made above.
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
  // Cleared before the failure check, because load_device passes this flag to spawn_once as its
  // guard and a failed load must not block the next one. On failure the last known address stays
  // on show.
  device_loading_ = false;
  if (!result) return;
  device_loaded_ = true;
  account_address_supported_ = result->account_address_supported.value_or(false);
  std::optional<std::string> address;
  // An address of white space alone counts as none.
  if (result->mcp_url && !text::trim_white_space(*result->mcp_url).empty()) {
    address = std::move(result->mcp_url);
  }
  if (!address) {
    // url_box_ is a QPointer, so the delete also sets it to null, which render_remote_card then
    // sees. With no box this deletes null, which does nothing.
    delete url_box_.data();
  } else if (!url_box_) {
    url_box_ = new parts::UrlBox(std::move(*address));
    // Index 0 puts the box above the hint, which goes to index 1.
    static_cast<QVBoxLayout*>(address_area_->layout())->insertWidget(0, url_box_);
  } else if (url_box_->address() != *address) {
    url_box_->set_address(std::move(*address));
  }
  renders_.request();
}

// The Store is captured as a plain pointer and must outlive these callbacks. Only copy_address
// needs the page, so it holds a QPointer and does nothing once the page is gone.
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

void Home::render() {
  const state::StoreState& s = store_->state();
  error_section_.place(column_, 1, error_, [](const QString& error) -> QWidget* {
    if (error.isEmpty()) return nullptr;
    QWidget* callout = widgets::callout(text::Tone::Err, error, nullptr);
    callout->setObjectName("home-error");
    return callout;
  });
  stopped_section_.place(column_, 2, connection_callout_model(s.status),
                         [this](const auto& m) { return render_connection_callout(m, links_); });
  address_notice_section_.place(column_, 3, address_callout_model(s), [this](const auto& m) {
    return render_address_callout(m, links_);
  });
  render_remote_card(s);
  counters_->show_model(counters_model(s));
  calls_card_->show_model(recent_calls_model(s));
  jobs_card_->show_model(recent_jobs_model(s));
}

void Home::render_remote_card(const state::StoreState& s) {
  const RemoteHeaderModel header =
      remote_header_model(s, url_box_ != nullptr, remote_busy_, self_test_->running());
  remote_card_->set_tone(header.tone);
  remote_header_.place(remote_column_, 0, header,
                       [this](const RemoteHeaderModel& m) { return render_remote_header(m); });
  const AddressHint hint =
      address_hint_model(s, url_box_ != nullptr, device_loaded_, account_address_supported_);
  address_hint_.place(static_cast<QVBoxLayout*>(address_area_->layout()), 1, hint,
                      render_address_hint);
  // Hidden when it has neither box nor hint, so its top inset of 16 takes no room in the card.
  address_area_->setVisible(url_box_ || hint != AddressHint::None);
  self_test_section_.place(
      remote_column_, 2,
      SelfTestModel{self_test_->running(), self_test_->error_text(), self_test_->result()},
      [this](const SelfTestModel&) { return self_test_->result_panel(); });
  allow_commands_section_.place(remote_column_, 3, allow_commands_, [this](std::optional<bool> on) {
    return render_allow_commands(on);
  });
}

QWidget* Home::render_remote_header(const RemoteHeaderModel& m) {
  auto* header = new QWidget;
  auto* header_row = widgets::hbox(header, 14);
  header_row->addWidget(dot(RemoteCard::colours(m.tone).accent), 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  auto* text_column = widgets::vbox(texts, 2);
  QLabel* title = widgets::plain_label(qs(m.title));
  title->setObjectName("remote-title");
  style::set_face(title, {17, 650});
  title->setWordWrap(true);
  widgets::set_ink(title, Role::text);
  text_column->addWidget(title);
  // Left out when empty, so no blank line or spacing follows the title.
  if (!m.detail.empty()) {
    QLabel* detail = widgets::plain_label(qs(m.detail));
    detail->setObjectName("remote-detail");
    style::set_face(detail, {13});
    detail->setWordWrap(true);
    widgets::set_ink(detail, Role::text_muted);
    text_column->addWidget(detail);
  }
  widgets::grows(texts);
  header_row->addWidget(texts, 1, Qt::AlignVCenter);

  auto* actions = new QWidget;
  auto* row = widgets::hbox(actions, 8);
  row->addWidget(self_test_->run_button(!m.registered), 0, Qt::AlignVCenter);
  widgets::BtnEl toggle("toggle-remote", m.paused ? "恢复访问" : "暂停访问");
  toggle.icon(m.paused ? style::Icon::play : style::Icon::pause)
      .kind(m.paused ? widgets::BtnKind::Primary : widgets::BtnKind::Secondary)
      .disabled(!m.registered || m.busy);
  toggle.on_click([self = QPointer<Home>(this)] {
    if (self) self->on_pause_click();
  });
  row->addWidget(toggle.render(), 0, Qt::AlignVCenter);
  // The buttons keep their size and the texts take the rest, so in a narrow window the title and
  // detail wrap first.
  actions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  header_row->addWidget(actions, 0, Qt::AlignVCenter);
  return header;
}

QWidget* Home::render_allow_commands(std::optional<bool> allowed) {
  if (!allowed) return nullptr;
  const bool on = *allowed;
  auto* toggle = widgets::toggle_switch("allow-commands", on, false);
  // on is the state the switch was drawn with, so the handler is told what the user saw when
  // clicking.
  connect(toggle, &widgets::Mark::activated, this, [this, on] { on_allow_commands_click(on); });
  widgets::BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  auto* section = new widgets::Box(look);
  auto* wrapper = new QWidget;
  // The 14 above go on a wrapper, outside the section, because the section's top border would
  // otherwise sit above the gap.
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
