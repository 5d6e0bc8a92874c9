/*
 * Runs the device tab: the address card, the list of computers and, while this computer is
 * registered, the access cards. The address and its flags come from device loads and from the
 * answers to resetting and reconnecting, while the expiry comes from the access control card or a
 * reset. Those two actions set busy_, and while it is set no device load may overwrite the
 * section's state. Changes are stored in members first and then shown by a requested render, but
 * the address box and the access cards are inserted and removed directly.
 */
#include "ui/pages/settings/device_section.hpp"

#include <QVBoxLayout>

#include "base/unicode.hpp"
#include "text/confirm_questions.hpp"
#include "ui/pages/settings/access_control.hpp"
#include "ui/pages/settings/access_log_card.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/parts/device_list.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/runtime.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/confirmed_outcomes.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {
namespace {

using widgets::qs;

// An unread status counts as not registered.
bool registered_in(const state::StoreState& s) { return s.status && s.status->device_registered; }

// The error and notice callouts head the section's column.
constexpr int kDeviceCalloutsAt = 0;

}  // namespace

// registered_ starts from the Store's present state, so build_cards() can rely on it and
// on_store_changed() reacts only to later flips.
DeviceSection::DeviceSection(state::Store& store, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      registered_(registered_in(store.state())),
      renders_(this, [this] { render(); }) {
  setObjectName("device-section");
  column_ = widgets::vbox(this, 16);
  column_->addWidget(card("address-card", card_column_));
  // The title takes index 0 of the card, which is what set_url_box() counts on when it inserts at
  // 1.
  card_column_->addWidget(widgets::section_title(QStringLiteral("这台电脑的 MCP 地址")));
  device_list_ = new parts::DeviceList(store, parts::DeviceListMode::InSettings);
  column_->addWidget(device_list_);
  column_->addWidget(
      widgets::hint(QStringLiteral("每个账号能登记的电脑数量有上限。换电脑时，先删除旧电脑，"
                                   "再登记新电脑；30 天内能更换的次数也有上限。")));
  connect(store_, &state::Store::changed, this, &DeviceSection::on_store_changed);
  connect(store_, &state::Store::status_applied, this, &DeviceSection::on_status_applied);
  // Needs device_list_ in the column already, because the access cards are placed relative to it.
  build_cards();
  load_device();
  render();
}

void DeviceSection::load_device() {
  state::spawn_request(
      this, [] { return api::get_device(); },
      [](DeviceSection& section, std::expected<api::DeviceInfo, api::ApiError> result) {
        section.on_device_loaded(std::move(result));
      });
}

// Only a flip of the registration rebuilds the cards and reads everything again. Going from false
// to true does so once; further changes with the value still true lead to a render and nothing
// more.
void DeviceSection::on_store_changed() {
  const bool registered = registered_in(store_->state());
  if (registered != registered_) {
    registered_ = registered;
    build_cards();
    load_device();
    device_list_->reload();
  }
  renders_.request();
}

// Skipped while busy, as on_device_loaded() would drop an answer that arrived during the action
// anyway.
void DeviceSection::on_status_applied() {
  if (!busy_) load_device();
}

void DeviceSection::on_device_loaded(std::expected<api::DeviceInfo, api::ApiError> result) {
  // An answer that arrives during a reset or reconnect may still carry the earlier address, so it
  // is dropped. A failed load leaves everything shown as it was.
  if (busy_ || !result) return;
  const bool can_reset = result->can_reset_address;
  const bool supported = result->account_address_supported.value_or(false);
  const bool scope = api::address_per_account(*result);
  const bool flags_changed = can_reset != can_reset_address_ ||
                             supported != account_address_supported_ || scope != account_scope_;
  can_reset_address_ = can_reset;
  account_address_supported_ = supported;
  account_scope_ = scope;
  const std::optional<std::string>& url = result->mcp_url;
  // A URL made only of white space counts as no address. The trimmed text serves this test alone;
  // the URL is compared and shown as received.
  const bool has_address = url && !text::trim_white_space(*url).empty();
  // Renders only when something differs: the same address with the same flags returns early, and
  // so does a still missing address with unchanged flags. A changed flag is enough for a render,
  // because the card's tail depends on it.
  if (!has_address) {
    if (url_box_) {
      drop_url_box();
    } else if (!flags_changed) {
      return;
    }
  } else if (url_box_ && url_box_->address() == *url) {
    if (!flags_changed) return;
  } else {
    set_url_box(*url);
  }
  renders_.request();
}

// An existing box is updated in place. A new one goes to index 1, between the title and the tail.
void DeviceSection::set_url_box(const std::string& address) {
  if (url_box_) {
    url_box_->set_address(address);
    return;
  }
  url_box_ = new parts::UrlBox(address);
  card_column_->insertWidget(1, url_box_);
}

// Deleting a widget also takes it out of its layout. The pointer must be cleared, because render()
// reads a non-null url_box_ as "has an address".
void DeviceSection::drop_url_box() {
  delete url_box_;
  url_box_ = nullptr;
}

void DeviceSection::set_expires_at(std::optional<std::string> expires_at) {
  expires_at_ = std::move(expires_at);
  renders_.request();
}

// busy_ is not set while the question is open; rotate_address() sets it once the action really
// starts.
void DeviceSection::on_rotate_click() {
  state::confirm_then(this, text::reset_address_question(),
                      [](DeviceSection& section) { section.rotate_address(); });
}

void DeviceSection::on_reconnect_click() {
  state::confirm_then(this, text::reconnect_device_question(),
                      [](DeviceSection& section) { section.reconnect(); });
}

void DeviceSection::rotate_address() {
  // Set before the request goes out, so that a device load already under way cannot put the old
  // address back.
  busy_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [] { return api::rotate_device_address(); },
      [](DeviceSection& section, std::expected<api::Rotated, api::ApiError> result) {
        section.on_rotated(std::move(result));
      });
}

void DeviceSection::reconnect() {
  busy_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [] { return api::register_device(state::kReconnectName); },
      [](DeviceSection& section, std::expected<api::DeviceRegistered, api::ApiError> result) {
        section.on_reconnected(std::move(result));
      });
}

void DeviceSection::on_rotated(std::expected<api::Rotated, api::ApiError> result) {
  busy_ = false;
  const state::AddressResetOutcome out = state::address_reset_outcome(result);
  if (out.error) error_ = *out.error;
  // Address and expiry are replaced together; otherwise the expiry of the former address would
  // stand beside the new one.
  if (out.url) {
    set_url_box(*out.url);
    expires_at_ = out.expiry;
  }
  if (out.toast) store_->push_toast(qs(out.toast->text), out.toast->kind);
  renders_.request();
}

void DeviceSection::on_reconnected(std::expected<api::DeviceRegistered, api::ApiError> result) {
  // Must be cleared before the follow-up calls below: on_status_applied() starts no load while
  // busy, and on_device_loaded() would discard the answer.
  busy_ = false;
  const state::ReconnectOutcome out = state::reconnect_outcome(result);
  if (out.error) error_ = *out.error;
  if (out.url) set_url_box(*out.url);
  if (out.toast) store_->push_toast(qs(out.toast->text), out.toast->kind);
  if (out.refresh_status) store_->refresh_status();
  if (out.load_device) load_device();
  if (out.reload_devices) device_list_->reload();
  renders_.request();
}

// Dropping first makes repeated calls harmless: there is at most one pair of cards, and none when
// the computer is not registered.
void DeviceSection::build_cards() {
  drop_cards();
  if (!registered_) return;
  access_control_ = new AccessControl(this);
  connect(access_control_, &AccessControl::policy_applied, this,
          [this](const std::optional<std::string>& expires_at) { set_expires_at(expires_at); });
  // Looked up each time, since callouts at the head can shift the list. In the constructor the
  // list is at 1, so the cards go to 2 and 3 and the closing hint moves from 2 to 4.
  const int after_list = column_->indexOf(device_list_) + 1;
  column_->insertWidget(after_list, access_control_);
  access_log_ = new AccessLogCard(*store_, this);
  column_->insertWidget(after_list + 1, access_log_);
}

// Both pointers are cleared because build_cards() comes through here on every call, and deleting
// null does nothing.
void DeviceSection::drop_cards() {
  delete access_control_;
  access_control_ = nullptr;
  delete access_log_;
  access_log_ = nullptr;
}

void DeviceSection::render() {
  const auto& status = store_->state().status;
  std::optional<api::Notice> notice;
  // Other kinds of notice are left out of this tab.
  if (status && status->notice && api::is_device_notice(*status->notice)) notice = status->notice;
  callouts_.place(column_, kDeviceCalloutsAt, Callouts{error_, notice},
                  [this](const Callouts& m) { return render_callouts(m); });
  // Filled by position in the order of the struct. It holds a reference to expires_at_, so it is
  // used at once and not kept.
  const AddressCardFacts facts{
      url_box_ != nullptr, account_address_supported_, account_scope_, expires_at_, busy_,
      registered_,         can_reset_address_};
  // The button handlers are stored in widgets and run later; the QPointer turns null if the
  // section is destroyed first, and the click then does nothing.
  const QPointer<DeviceSection> self(this);
  // Asked for at the end of the card, so the tail stays below the address box. Whether the address
  // has expired is judged by the clock at each render.
  card_tail_.place(card_column_, card_column_->count(),
                   address_card_model(facts, Runtime::current().clock().wall_ms()),
                   [self](const AddressCardModel& m) {
                     return render_address_card_tail(m, {[self] {
                                                           if (self) self->on_reconnect_click();
                                                         },
                                                         [self] {
                                                           if (self) self->on_rotate_click();
                                                         }});
                   });
}

QWidget* DeviceSection::render_callouts(const Callouts& m) {
  if (m.error.empty() && !m.notice) return nullptr;
  auto* box = new QWidget;
  auto* column = widgets::vbox(box, 16);
  if (!m.error.empty()) {
    QWidget* error = tight_callout(style::Tone::Err, qs(m.error));
    error->setObjectName("device-error");
    column->addWidget(error);
  }
  if (m.notice) {
    widgets::Button* ack =
        widgets::BtnEl("identity-ack", "知道了")
            .small()
            .on_click([store = store_, kind = m.notice->kind] { store->ack_notice(kind); })
            .render();
    QWidget* notice = tight_callout(style::Tone::Warn, qs(m.notice->text), ack);
    notice->setObjectName("device-notice");
    column->addWidget(notice);
  }
  return box;
}

}  // namespace halvane::ui::pages::settings
