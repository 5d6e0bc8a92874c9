/*
 * Loads the account's computers, shows them as rows and deletes one after a confirmation. Answers
 * to requests are stored in members such as devices_, error_ and deleting_, and render() derives
 * the view from these and the store's account. A deletion goes from the click through the question
 * to delete_device(), and on_deleted() then applies the outcome, which may load the list again. In
 * preview the list is filled from samples, and both loading and the delete click stop early.
 */
#include "ui/parts/device_list.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <ctime>

#include "text/confirm_questions.hpp"
#include "text/device_texts.hpp"
#include "text/time_texts.hpp"
#include "ui/runtime.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/confirmed_outcomes.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::parts {
namespace {

using style::Role;
using style::Tone;
using widgets::qs;

// The hints section adds this text in every mode and list state. Its line breaks and numbered
// order are part of the advice.
constexpr std::string_view kLostComputerHint =
    "电脑丢了或被偷了，请按顺序处理：\n① 先修改账号密码，让那台电脑上的登录失效。\n② "
    "再从电脑列表里删除那台电脑，让它断开连接。\n③ 最后点「重置 MCP 地址」，让旧地址失效。";

widgets::BoxLook card_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.clip = true;
  return look;
}

// A computer's name line (14 px in its weight), or without a weight a muted 12.5 px detail line.
QLabel* line(const std::string& text, std::optional<int> weight = std::nullopt) {
  QLabel* label = weight ? widgets::inked_label(qs(text), {14, *weight}, Role::text)
                         : widgets::inked_label(qs(text), {12.5}, Role::text_muted);
  label->setWordWrap(true);
  widgets::grows(label);
  return label;
}

// Whole seconds only: 1500 ms gives 1970-01-01T00:00:01Z. With a four-digit year the text takes 20
// characters and the terminator, which fits the buffer.
std::string rfc3339_utc(std::int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return out;
}

// Each project name becomes a pair, so "docs" is stored as "docs-1a2b3c4d" and "docs". The
// projects count as announced even when the list is empty.
api::DeviceItem sample(std::string id, std::string name, std::string os, bool online,
                       std::optional<std::string> last_seen, std::vector<std::string> projects) {
  api::DeviceItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  item.client_os = std::move(os);
  item.online = online;
  item.last_seen_at = std::move(last_seen);
  item.created_at = "2026-10-01T08:00:00Z";
  item.projects_announced = true;
  for (std::string& project : projects) {
    item.projects.push_back({project + "-1a2b3c4d", project});
  }
  item.projects_total = static_cast<std::int64_t>(item.projects.size());
  return item;
}

}  // namespace

// The partition is stable, so both groups keep their inner order: A, B (duplicate), C, D
// (duplicate) becomes B, D, A, C.
std::vector<api::DeviceItem> ordered_devices(std::vector<api::DeviceItem> devices) {
  std::ranges::stable_partition(devices, &api::DeviceItem::possible_duplicate);
  return devices;
}

// Unknown data allows the deletion: no account, a missing counter or a maximum below 1 is no
// ground to refuse. With a maximum of 3, one used change gives 2 < 3 and is allowed, while two
// used give 3 < 3 and are refused.
bool delete_allowed(DeviceListMode mode, const std::optional<api::Account>& account) {
  if (mode != DeviceListMode::DevicesFull || !account) return true;
  const auto& max = account->device_rebind_max;
  const auto& used = account->device_rebind_used;
  if (!max || !used || *max < 1) return true;
  std::int64_t after = 0;
  // A count that cannot be raised is treated as used up; a wrapped negative value would pass the
  // comparison below.
  if (__builtin_add_overflow(*used, 1, &after)) return false;
  return after < *max;
}

// No count means not loaded yet, which differs from 0. Two computers give "我的设备（2 / 5 台）" with a
// limit of 5, and "我的设备（2）" when the limit is below 1 or the account is unknown.
std::string device_list_title(const std::optional<std::size_t>& count,
                              const std::optional<api::Account>& account) {
  if (!count) return "我的设备";
  if (!account || account->device_limit < 1) return "我的设备（" + std::to_string(*count) + "）";
  return "我的设备（" + std::to_string(*count) + " / " + std::to_string(account->device_limit) +
         " 台）";
}

std::string os_name(api::ClientOs os) {
  switch (os) {
    case api::ClientOs::MacOs:
      return "macOS";
    case api::ClientOs::Windows:
      return "Windows";
    case api::ClientOs::Linux:
      return "Linux";
    case api::ClientOs::Other:
      return "未知系统";
  }
  // Reached by a value that matches no enumerator; without it the function would end with no
  // return value.
  return "未知系统";
}

// The samples cover an online computer, one last seen 180,000 ms (3 minutes) ago, and one with no
// last-seen time or projects. That third one is flagged as a duplicate, so ordered_devices() moves
// it to the top.
std::vector<api::DeviceItem> sample_devices(std::int64_t now_ms) {
  return {sample("00000000-0000-0000-0000-000000000001", "DESKTOP-7H2K9QD", "windows", true,
                 rfc3339_utc(now_ms), {"Halvane", "docs"}),
          sample("00000000-0000-0000-0000-000000000002", "Lin 的 MacBook Pro", "macos", false,
                 rfc3339_utc(now_ms - 180'000), {"blog"}),
          [] {
            auto third = sample("00000000-0000-0000-0000-000000000003", "我的电脑", "windows",
                                false, std::nullopt, {});
            third.possible_duplicate = true;
            return third;
          }()};
}

// build() has to run first: it creates the column and rows that a render after the load writes to.
// Until the answer arrives the body shows the loading text.
DeviceList::DeviceList(state::Store& store, DeviceListMode mode, QWidget* parent)
    : QWidget(parent), store_(&store), mode_(mode), renders_(this, [this] { render(); }) {
  build();
  reload();
}

// The samples are in devices_ before build() runs, so its first render already shows rows.
DeviceList::DeviceList(state::Store& store, DeviceListMode mode,
                       std::vector<api::DeviceItem> samples, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      mode_(mode),
      preview_(true),
      devices_(ordered_devices(std::move(samples))),
      renders_(this, [this] { render(); }) {
  build();
}

void DeviceList::build() {
  setObjectName("device-list");
  auto* card = new widgets::Box(card_look());
  widgets::vbox(this)->addWidget(card);
  column_ = widgets::vbox(card, 0, {0, mode_ == DeviceListMode::InSettings ? 16 : 4, 0, 12});
  rows_box_ = new QWidget;
  rows_ = std::make_unique<widgets::KeyedRows<DeviceRowModel>>(
      widgets::vbox(rows_box_), [this](const DeviceRowModel& m) { return render_row(m); });
  // render() places its sections at 0, 1, 2 and 4, which leaves position 3 to this box.
  column_->addWidget(rows_box_);
  // The title's limit and the permission to delete come from the store's account, so a store
  // change can alter the view without a new device list.
  connect(store_, &state::Store::changed, this, [this] { renders_.request(); });
  render();
}

// The two requests are independent and may be answered in either order.
void DeviceList::reload() {
  if (preview_) return;
  state::spawn_request(
      this, [] { return api::get_device(); },
      [](DeviceList& list, std::expected<api::DeviceInfo, api::ApiError> result) {
        // A failed request resets this to false. The value is read only when the delete question
        // is composed, so no render is asked for.
        list.account_scope_ = result && api::address_per_account(*result);
      });
  state::spawn_request(
      this, [] { return api::list_devices(); },
      [](DeviceList& list, auto result) { list.on_devices(std::move(result)); });
}

void DeviceList::on_devices(std::expected<std::vector<api::DeviceItem>, api::ApiError> result) {
  if (result) {
    devices_ = ordered_devices(std::move(*result));
    error_.clear();
    load_failed_ = false;
    // Sent after the members are set, so a directly connected slot already reads the new list
    // through devices().
    emit listEvent(state::device_list_event::Loaded{});
  } else {
    error_ = result.error().message;
    load_failed_ = true;
    // A failed first load leaves an empty list, which ends the loading text. A list loaded earlier
    // is kept and stays visible under the error.
    if (!devices_) devices_.emplace();
    emit listEvent(state::device_list_event::Failed{error_});
  }
  renders_.request();
}

void DeviceList::on_delete_click(const api::DeviceItem& item) {
  if (deleting_) return;
  if (preview_) {
    state::toast(QStringLiteral("预览模式：不会真的提交"), state::ToastKind::Info);
    return;
  }
  const auto& account = store_->state().account;
  const auto question = text::device_delete_question(
      item, account ? account->device_rebind_used : std::nullopt,
      account ? account->device_rebind_max : std::nullopt, account_scope_);
  // The id, name and flag are copied because the item belongs to a row that may be rebuilt while
  // the question is open.
  state::confirm_then(this, question,
                      [id = item.id, name = item.name, here = item.this_device](DeviceList& list) {
                        list.delete_device(id, name, here);
                      });
}

void DeviceList::delete_device(std::string id, std::string name, bool this_device) {
  // Checked again because another deletion may have started between the click and the
  // confirmation.
  if (deleting_) return;
  deleting_ = true;
  error_.clear();
  // Rendered directly, so the delete buttons turn inactive before the request is sent.
  render();
  state::spawn_request(
      this, [id] { return api::delete_device(id); },
      [id, name = std::move(name), this_device](DeviceList& list, auto result) {
        list.on_deleted(id, name, this_device, std::move(result));
      });
}

void DeviceList::on_deleted(std::string id, std::string name, bool this_device,
                            std::expected<api::Json, api::ApiError> result) {
  // Cleared on success and failure alike; otherwise a failed deletion would block all later ones.
  deleting_ = false;
  const auto out =
      state::device_delete_outcome({std::move(id), std::move(name), this_device}, result);
  if (out.toast) state::toast(qs(out.toast->text), out.toast->kind);
  if (out.error) error_ = *out.error;
  // The refreshed account brings the counters that delete_allowed() and the next question read.
  if (out.refresh_status_and_account) {
    store_->refresh_status();
    store_->refresh_account();
  }
  // If this load succeeds, on_devices() clears error_, including a message set just above.
  if (out.reload) reload();
  if (out.event) emit listEvent(*out.event);
  renders_.request();
}

std::vector<widgets::KeyedRows<DeviceRowModel>::Row> DeviceList::row_models() const {
  std::vector<widgets::KeyedRows<DeviceRowModel>::Row> rows;
  if (!devices_) return rows;
  // Taken over the whole list, because the projects text of one row also depends on whether any
  // computer announces projects.
  const bool any_announces = std::ranges::any_of(*devices_, &api::DeviceItem::projects_announced);
  const std::int64_t now = Runtime::current().clock().wall_ms();
  // One flag for all rows: a running deletion deactivates every delete button, not just its own.
  const bool active = !deleting_ && delete_allowed(mode_, store_->state().account);
  for (std::size_t i = 0; i < devices_->size(); ++i) {
    const api::DeviceItem& d = (*devices_)[i];
    DeviceRowModel m;
    m.position = i;
    m.item = d;
    m.detail = os_name(api::client_os_of(d)) + " · " +
               text::device_last_seen(d.online, d.last_seen_at, now) + " · 登记于 " +
               text::format_local_time(d.created_at);
    m.projects = text::device_projects_text(d.projects_announced, d.projects, d.projects_total,
                                            any_announces);
    m.deletable = mode_ != DeviceListMode::NoDeviceSlots;
    m.delete_active = active;
    // Rows are keyed by device id, while position is part of the compared model. When the first
    // row goes, the next changes from position 1 to 0 and its model differs, as its object names
    // and first-row look require.
    rows.push_back({d.id, std::move(m)});
  }
  return rows;
}

QWidget* DeviceList::render_row(const DeviceRowModel& m) {
  widgets::Box* row = widgets::list_row(QStringLiteral("dev-%1").arg(m.position), m.position == 0);
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  layout->addWidget(widgets::icon_tile(style::Icon::monitor), 0, Qt::AlignVCenter);

  auto* texts = new QWidget;
  auto* column = widgets::vbox(texts, 3);
  auto* name_line = new QWidget;
  auto* name_row = widgets::hbox(name_line, 8);
  // line() returns a wrapping label that grows; the name undoes both, so the pills can sit right
  // beside it.
  QLabel* name = line(m.item.name, 500);
  name->setWordWrap(false);
  // Its whole width when there is room, clipped only when the row runs out.
  name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // An explicit minimum replaces the label's own, which for unwrapped text is the full text width
  // and would keep the row from shrinking.
  name->setMinimumWidth(1);
  name_row->addWidget(name, 0, Qt::AlignVCenter);
  if (m.item.this_device) {
    name_row->addWidget(widgets::status_pill("这台电脑", Tone::Info, false), 0, Qt::AlignVCenter);
  }
  if (m.item.possible_duplicate) {
    name_row->addWidget(widgets::status_pill("可能是这台电脑的旧记录", Tone::Warn, false), 0,
                        Qt::AlignVCenter);
  }
  name_row->addStretch(1);
  column->addWidget(name_line);
  column->addWidget(line(m.detail));
  if (m.projects) column->addWidget(line(*m.projects));
  widgets::grows(texts);
  layout->addWidget(texts, 1, Qt::AlignVCenter);

  layout->addWidget(
      widgets::status_pill(m.item.online ? QStringLiteral("在线") : QStringLiteral("离线"),
                           m.item.online ? Tone::Ok : Tone::Neutral, true),
      0, Qt::AlignVCenter);
  if (m.deletable) {
    auto* remove = widgets::icon_btn(QStringLiteral("dev-del-%1").arg(m.position),
                                     style::Icon::trash, QStringLiteral("删除设备"));
    remove->set_inactive(!m.delete_active);
    // The handler owns a copy of the item, since the model reference is not kept after this call.
    connect(remove, &widgets::Mark::activated, this,
            [this, item = m.item] { on_delete_click(item); });
    layout->addWidget(remove, 0, Qt::AlignVCenter);
  }
  return row;
}

void DeviceList::render() {
  const auto& account = store_->state().account;
  if (mode_ == DeviceListMode::InSettings) {
    title_.place(
        column_, 0,
        device_list_title(devices_ ? std::optional(devices_->size()) : std::nullopt, account),
        [](const std::string& title) {
          QWidget* row = widgets::section_title(qs(title));
          row->layout()->setContentsMargins(20, 0, 20, 4);
          return row;
        });
  }
  // The retry button belongs to failed loads. A failed deletion leaves load_failed_ unchanged, so
  // after a good load its message appears without the button.
  error_section_.place(column_, 1, ErrorModel{error_, load_failed_},
                       [this](const ErrorModel& m) -> QWidget* {
                         if (m.error.empty()) return nullptr;
                         QWidget* retry = nullptr;
                         if (m.retry) {
                           widgets::BtnEl button("devlist-retry", "重试");
                           // The pointer turns null when the list is destroyed, so a late click
                           // does nothing.
                           button.small().on_click([self = QPointer<DeviceList>(this)] {
                             if (self) self->reload();
                           });
                           retry = button.render();
                         }
                         auto* holder = new QWidget;
                         widgets::vbox(holder, 0, {16, 8, 16, 0})
                             ->addWidget(widgets::callout(Tone::Err, qs(m.error), retry));
                         return holder;
                       });
  // Three states: not loaded shows the loading text, loaded and empty shows a hint, and loaded
  // with rows shows nothing here because rows_ takes over.
  const BodyModel body{devices_.has_value(), devices_ && devices_->empty()};
  body_.place(column_, 2, body, [](const BodyModel& m) -> QWidget* {
    if (!m.loaded) return widgets::empty_state("加载中…");
    if (!m.empty) return nullptr;
    auto* holder = new QWidget;
    widgets::vbox(holder, 0, {20, 12, 20, 12})->addWidget(widgets::hint("还没有设备"));
    return holder;
  });
  rows_->sync(row_models());
  rows_box_->setVisible(devices_ && !devices_->empty());

  HintsModel hints;
  if (mode_ != DeviceListMode::InSettings && devices_ && !devices_->empty()) {
    // Shown when no row carries either pill. The check for a non-empty list matters, as none_of is
    // true for an empty one.
    hints.duplicate_hint = std::ranges::none_of(
        *devices_, [](const api::DeviceItem& d) { return d.this_device || d.possible_duplicate; });
  }
  if (!delete_allowed(mode_, account)) {
    // Dereferencing is valid here: delete_allowed() returns false only after it has found the
    // account and both counters.
    hints.rebind = std::pair{*account->device_rebind_max, *account->device_rebind_used};
  }
  hints_.place(column_, 4, hints, [](const HintsModel& m) {
    auto* holder = new QWidget;
    auto* column = widgets::vbox(holder, 8, {20, 10, 20, 0});
    if (m.duplicate_hint)
      column->addWidget(widgets::hint("名称和这台电脑相同的旧记录，可能就是这台电脑"));
    if (m.rebind) {
      column->addWidget(widgets::hint(
          QStringLiteral("30 天内最多更换 %1 台电脑，已更换 %2 "
                         "台。再删除的话，这台电脑就登记不回来了。需要时请联系管理员。")
              .arg(m.rebind->first)
              .arg(m.rebind->second)));
    }
    column->addWidget(widgets::hint(qs(kLostComputerHint)));
    return holder;
  });
}

}  // namespace halvane::ui::parts
