/*
 * Shows the screen for the computer's registration state and runs its three requests: register,
 * check again and sign out. state() derives the level from the Store, or from a chosen sample in
 * the preview; refresh() matches the device list to that level, and render_screen() then builds
 * the screen around it. The name field and the list belong to the step and are lent to each new
 * screen. busy_ lets one request run at a time, and each reply clears it, records an error if
 * there is one and requests a render.
 */
#include "ui/pages/onboarding/device_step.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

#include "api/account.hpp"
#include "api/devices.hpp"
#include "ui/pages/onboarding/step_title.hpp"
#include "ui/runtime.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages {
namespace {

using state::StatusLevel;
using style::Tone;
using widgets::qs;

QWidget* error_callout(const std::string& error) {
  auto* callout = widgets::callout(Tone::Err, qs(error), nullptr);
  callout->setObjectName("device-error");
  return callout;
}

void fade(QWidget* widget, double opacity) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  widget->setGraphicsEffect(effect);
}

}  // namespace

DeviceStep::DeviceStep(state::Store& store, bool preview, QWidget* parent)
    : QWidget(parent), store_(&store), preview_(preview), renders_(this, [this] { render(); }) {
  setObjectName("device-step");
  name_input_ = widgets::text_input("device-name", QStringLiteral("留空则使用电脑名"));
  // Enter registers also while the full-devices screen disables its button: the core decides.
  connect(name_input_, &QLineEdit::returnPressed, this, &DeviceStep::register_device);
  name_field_ = new QWidget(this);
  auto* field = widgets::vbox(name_field_, 6);
  QLabel* label = widgets::plain_label(QStringLiteral("设备名称"));
  style::set_face(label, {13, 500});
  widgets::set_ink(label, style::Role::text);
  name_help_ = widgets::hint(QString());
  field->addWidget(label);
  field->addWidget(name_input_);
  field->addWidget(name_help_);
  name_field_->hide();
  column_ = widgets::vbox(this, 0);
  // The list has to fit the new level before the screen is drawn, so refresh() comes ahead of the
  // render.
  connect(store_, &state::Store::changed, this, [this] {
    refresh();
    renders_.request();
  });
  refresh();
  render();
  name_input_->setFocus(Qt::OtherFocusReason);
}

DeviceStepState DeviceStep::state() const {
  return preview_ ? preview_state(preview_case_) : derive_state(store_->state());
}

// Keeps a device list only on the two levels that show one, and replaces it when its mode no
// longer fits. From DevicesFull to NoDeviceSlots the old list goes and a new one is made; a
// further change that stays on NoDeviceSlots keeps the list and its state.
void DeviceStep::refresh() {
  const StatusLevel level = state().level;
  std::optional<parts::DeviceListMode> wanted;
  if (level == StatusLevel::DevicesFull) wanted = parts::DeviceListMode::DevicesFull;
  if (level == StatusLevel::NoDeviceSlots) wanted = parts::DeviceListMode::NoDeviceSlots;
  if (wanted == list_mode_ && (!wanted || list_)) return;
  if (list_) {
    // deleteLater() leaves the list alive until the event loop gets to it, so it is hidden right
    // away.
    list_->hide();
    list_->deleteLater();
  }
  list_mode_ = wanted;
  list_ = nullptr;
  if (!wanted) return;
  // The preview fills the list with sample devices, timed from the current clock.
  list_ = preview_ ? new parts::DeviceList(
                         *store_, *wanted,
                         parts::sample_devices(Runtime::current().clock().wall_ms()), this)
                   : new parts::DeviceList(*store_, *wanted, this);
  list_->hide();
  connect(list_, &parts::DeviceList::listEvent, this, &DeviceStep::on_list_event);
  // ScreenModel does not mention the list. Without this, a model equal to the last one could leave
  // the screen standing without the new list in it.
  screen_.forget();
}

void DeviceStep::on_list_event(const state::DeviceListEvent& event) {
  // Deleting a device may have made room for this computer, so registration is tried at once,
  // without another click.
  if (std::holds_alternative<state::device_list_event::Deleted>(event)) on_register_click();
  renders_.request();
}

void DeviceStep::on_register_click() {
  // An exhausted allowance is not helped by a deleted device, so no request is sent. The button
  // and the Enter key call register_device() directly and skip this test.
  if (api::allowance_exhausted(state().status.bind)) return;
  register_device();
}

// Registers this computer under the typed name. The Store is told before the request leaves and
// again when it fails; a success leaves a hold with the new address there, so the result does not
// depend on this step still existing.
void DeviceStep::register_device() {
  if (busy_ != DeviceStepBusy::Idle) return;
  if (preview_) {
    toast_preview();
    return;
  }
  const auto& status = store_->state().status;
  // Needs a known status, a signed-in account and a computer not yet registered, with no
  // registration under way. Otherwise the call ends silently.
  if (!status || !status->logged_in || status->device_registered || register_pending_) return;
  register_pending_ = true;
  const std::string name = device_name(name_input_->text().toStdString());
  busy_ = DeviceStepBusy::Registering;
  error_.clear();
  renders_.request();
  // Recorded before the request starts, so that a status poll arriving ahead of the reply finds
  // the note already in the Store.
  store_->note_registration_sent(status->auth_revision);
  // Bound to the Store, not the step: a status poll that reports the registration first can
  // replace the step, and the hold must still be recorded, or the address would never be shown.
  state::spawn_request(
      store_, [name] { return api::register_device(name); },
      [step = QPointer<DeviceStep>(this), revision = status->auth_revision](
          state::Store& store, std::expected<api::DeviceRegistered, api::ApiError> result) {
        // The step may be gone by now. Whatever touches it stays behind this test, while the
        // Store's part below runs in any case.
        if (step) {
          step->register_pending_ = false;
          step->busy_ = DeviceStepBusy::Idle;
          if (!result) step->error_ = result.error().message;
          step->renders_.request();
        }
        if (result) {
          // The revision is the one from the moment of sending, not the one the Store holds when
          // the reply comes.
          store.set_onboarding_hold({result->mcp_url, result->device_name, result->rebound,
                                     result->address_changed, revision});
        } else {
          store.note_registration_failed();
          // The refusal may mean that the devices have changed elsewhere, so a visible list is
          // read again.
          if (step && step->list_) step->list_->reload();
        }
        // Status and account are read again after a failure too.
        store.refresh_status();
        store.refresh_account();
      });
}

// Asks the core to check again whether this computer is registered. The reply is used for its
// error alone; the outcome reaches the screen through the status refresh. Unlike registration the
// request is bound to the step, as nothing has to be recorded if the step goes away.
void DeviceStep::bind() {
  if (busy_ != DeviceStepBusy::Idle) return;
  if (preview_) {
    toast_preview();
    return;
  }
  busy_ = DeviceStepBusy::Checking;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [] { return api::bind_device(); },
      [](DeviceStep& step, std::expected<api::BindReply, api::ApiError> result) {
        step.busy_ = DeviceStepBusy::Idle;
        if (!result) step.error_ = result.error().message;
        step.store_->refresh_status();
        step.renders_.request();
      });
}

void DeviceStep::switch_account() {
  if (busy_ != DeviceStepBusy::Idle) return;
  if (preview_) {
    toast_preview();
    return;
  }
  busy_ = DeviceStepBusy::SwitchingAccount;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [] { return api::logout(); },
      [](DeviceStep& step, std::expected<api::Json, api::ApiError> result) {
        step.busy_ = DeviceStepBusy::Idle;
        // Only a successful sign-out changes the status, so a failure just shows its error and
        // stays on this screen.
        if (result) {
          step.store_->refresh_status();
        } else {
          step.error_ = result.error().message;
        }
        step.renders_.request();
      });
}

void DeviceStep::set_preview_case(std::uint8_t preview_case) {
  preview_case_ = preview_case;
  // A sample can need another list mode, or none, so the list is settled before the render.
  refresh();
  renders_.request();
}

void DeviceStep::render() {
  // These four values, together with preview_ and list_, decide the whole screen. Anything else
  // that render_screen() comes to depend on belongs in the model, or its changes may not be drawn.
  screen_.place(column_, 0, ScreenModel{state(), busy_, error_, preview_case_},
                [this](const ScreenModel& m) { return render_screen(m); });
}

QWidget* DeviceStep::render_screen(const ScreenModel& m) {
  // The name field and the list outlive the screen that shows them.
  name_field_->hide();
  // Qt deletes children with their parent. Taking the field and the list back before the old
  // screen goes keeps the typed name and the list alive.
  name_field_->setParent(this);
  if (list_) {
    list_->hide();
    list_->setParent(this);
  }
  auto* screen = new QWidget;
  auto* column = widgets::vbox(screen, 14);
  if (preview_) column->addWidget(render_preview_chips(m.preview_case));
  const api::BindStatus& bind = m.state.status.bind;
  const bool idle = m.busy == DeviceStepBusy::Idle;
  // Shared by the Connecting and Failed screens. Any running request disables the button, but only
  // a check changes its label to the waiting text.
  const auto retry_button = [&](const char* id, const char* label, widgets::BtnKind kind) {
    widgets::BtnEl button(id, m.busy == DeviceStepBusy::Checking ? QStringLiteral("请稍候…")
                                                                 : QString::fromUtf8(label));
    button.kind(kind).full_width().disabled(!idle).on_click([self = QPointer<DeviceStep>(this)] {
      if (self) self->bind();
    });
    return button.render();
  };

  switch (m.state.level) {
    case StatusLevel::Connecting: {
      column->addWidget(step_title("正在确认这台电脑"));
      auto* line = new QWidget;
      auto* row = widgets::hbox(line, 10);
      row->addWidget(widgets::spinner("bind-spin", style::Role::accent, 18), 0, Qt::AlignVCenter);
      QLabel* text = widgets::plain_label(qs(checking_line(m.state.status)));
      text->setObjectName("bind-line");
      style::set_face(text, {});
      text->setWordWrap(true);
      widgets::grows(text);
      row->addWidget(text, 1, Qt::AlignVCenter);
      column->addWidget(line);
      column->addWidget(
          widgets::muted_text("这台电脑以前登记过的话，会直接进入主界面，不会占用新的设备数量。"));
      // The core's message appears here only during a retry, and an empty one adds no blank line.
      if (api::bind_state_of(bind) == api::BindState::Retrying && bind.message &&
          !bind.message->empty()) {
        column->addWidget(widgets::hint(qs(*bind.message)));
      }
      if (!m.error.empty()) column->addWidget(error_callout(m.error));
      column->addWidget(retry_button("bind-retry-now", "立即重试", widgets::BtnKind::Secondary));
      break;
    }
    case StatusLevel::Failed: {
      column->addWidget(step_title("无法确认这台电脑是否已登记"));
      // A missing message and an empty one both fall back to the general text.
      const bool has_message = bind.message && !bind.message->empty();
      column->addWidget(widgets::callout(
          Tone::Err,
          has_message ? qs(*bind.message)
                      : QStringLiteral("暂时无法确认这台电脑是否已登记。请检查网络后重试。"),
          nullptr));
      if (!m.error.empty()) column->addWidget(error_callout(m.error));
      column->addWidget(retry_button("bind-retry", "重试", widgets::BtnKind::Primary));
      break;
    }
    case StatusLevel::DevicesFull:
    case StatusLevel::NoDeviceSlots: {
      // Title, texts and whether registering is possible come from quota_screen(), which also gets
      // the idle state, so a running request can be taken into account for the button.
      const QuotaScreen quota = quota_screen(m.state, idle);
      column->addWidget(step_title(qs(quota.title)));
      if (quota.no_slots) {
        column->addWidget(widgets::callout(Tone::Warn, qs(quota.body), nullptr));
      } else {
        column->addWidget(widgets::muted_text(qs(quota.body)));
      }
      if (quota.hint) column->addWidget(widgets::hint(qs(*quota.hint)));
      if (list_) {
        column->addWidget(list_);
        // The list was hidden when it was taken back above and must be shown again explicitly.
        list_->show();
      }
      if (!m.error.empty()) column->addWidget(error_callout(m.error));
      // Without any device slots there is nothing to register into, so neither the name field nor
      // the button is added.
      if (!quota.no_slots) {
        add_form(column, m, quota.register_enabled,
                 "登记这台电脑时使用；这台电脑已有记录时沿用原来的名称。");
      }
      break;
    }
    // Every other level leads to the plain registration form.
    default: {
      column->addWidget(step_title("登记这台电脑"));
      column->addWidget(widgets::muted_text(
          "登记后会自动完成准备，并生成给 AI 助手用的 MCP 地址。第一次可能需要几十秒。"));
      // The message explains an unregistered computer here, so it is an information callout and
      // not an error.
      if (api::bind_state_of(bind) == api::BindState::NotBound && bind.message &&
          !bind.message->empty()) {
        column->addWidget(widgets::callout(Tone::Info, qs(*bind.message), nullptr));
      }
      if (!m.error.empty()) column->addWidget(error_callout(m.error));
      add_form(column, m, idle, "只用于在设备列表里区分电脑。");
      break;
    }
  }
  column->addWidget(render_account_row(m));
  return screen;
}

// Moves the step's single name field into the screen being built and adds a new button under it.
// The field keeps its text from screen to screen; only the help line changes.
void DeviceStep::add_form(QVBoxLayout* column, const ScreenModel& m, bool enabled,
                          const char* help) {
  name_help_->setText(QString::fromUtf8(help));
  // Depends on the running request and not on `enabled`: on a full account the name can be typed
  // while the button is still disabled.
  name_input_->setEnabled(m.busy == DeviceStepBusy::Idle);
  column->addWidget(name_field_);
  name_field_->show();
  widgets::BtnEl button("dev-register", m.busy == DeviceStepBusy::Registering
                                            ? QStringLiteral("正在登记，请稍候…")
                                            : QStringLiteral("登记这台电脑"));
  button.full_width().disabled(!enabled).on_click([self = QPointer<DeviceStep>(this)] {
    if (self) self->register_device();
  });
  column->addWidget(button.render());
}

QWidget* DeviceStep::render_account_row(const ScreenModel& m) {
  auto* row_widget = new QWidget;
  auto* row = widgets::hbox(row_widget, 6);
  row->addStretch(1);
  const auto& account = m.state.account;
  // The account may not be loaded yet; the link to switch accounts is offered without the address
  // then.
  if (account && !account->email.empty()) {
    QLabel* who = widgets::plain_label(qs("当前账号 " + account->email + " ·"));
    style::set_face(who, {13});
    widgets::set_ink(who, style::Role::text_muted);
    row->addWidget(who);
  }
  widgets::Link* link = widgets::link("switch-account", m.busy == DeviceStepBusy::SwitchingAccount
                                                            ? QStringLiteral("正在退出…")
                                                            : QStringLiteral("换个账号"));
  style::set_face(link->label(), {13});
  // Fading does not stop the clicks; switch_account() ignores them until the step is idle.
  if (m.busy != DeviceStepBusy::Idle) fade(link, 0.5);
  connect(link, &widgets::Link::clicked, this, &DeviceStep::switch_account);
  row->addWidget(link);
  row->addStretch(1);
  return row_widget;
}

QWidget* DeviceStep::render_preview_chips(std::uint8_t selected) {
  auto* chips = new QWidget;
  auto* row = widgets::hbox(chips, 6);
  QLabel* label = widgets::plain_label(QStringLiteral("预览子状态："));
  style::set_face(label, {12.5});
  widgets::set_ink(label, style::Role::text_muted);
  row->addWidget(label);
  for (std::uint8_t i = 0; i < kPreviewCases; ++i) {
    widgets::BoxLook look;
    look.fill = widgets::Fill{style::Role::raised};
    look.hover_fill = widgets::Fill{style::Role::hover};
    look.radius = widgets::kRound;
    auto* chip = new widgets::ClickBox(look);
    chip->setObjectName(QStringLiteral("pv-%1").arg(i));
    QLabel* text = widgets::plain_label(qs(preview_case_label(i)));
    style::set_face(text, {12, i == selected ? 500 : 400});
    widgets::set_ink(text, i == selected ? style::Role::accent : style::Role::text_muted);
    widgets::hbox(chip, 0, {9, 3, 9, 3})->addWidget(text);
    // The index is captured by value, so each chip keeps its own case after the loop has moved on.
    connect(chip, &widgets::ClickBox::clicked, this, [this, i] { set_preview_case(i); });
    row->addWidget(chip);
  }
  row->addStretch(1);
  return chips;
}

}  // namespace halvane::ui::pages
