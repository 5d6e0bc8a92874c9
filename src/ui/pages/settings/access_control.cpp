/*
 * Edits the list of permitted addresses and the address lifetime as one policy. The last policy
 * received is kept in loaded_, while the text box and ttl_ hold the edited state; comparing the
 * two decides whether saving and reverting are possible. Load, save and revert all pass through
 * apply_policy(), which brings both sides together again. Handlers change only the state and ask
 * for a drawing, and render() derives the widgets from it.
 */
#include "ui/pages/settings/access_control.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "text/time_texts.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/runtime.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/font.hpp"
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

// Error callout, then the two fields, then the buttons.
constexpr int kControlErrorAt = 1;
// Below the label, the control and the hint of the lifetime field.
constexpr int kExpiryAt = 3;

QWidget* render_expiry(const std::optional<std::string>& line) {
  if (!line) return nullptr;
  QLabel* hint = widgets::hint(qs(*line));
  hint->setObjectName("ac-expiry");
  return hint;
}

// Gives no line before a policy is loaded or when the policy has no end. The current time is
// passed in, so the relative part is as fresh as the last drawing.
std::optional<std::string> expiry_line(const std::optional<api::DevicePolicy>& loaded,
                                       std::int64_t now_ms) {
  if (!loaded || !loaded->capability_expires_at) return std::nullopt;
  const std::string& at = *loaded->capability_expires_at;
  return "当前地址 " + text::format_local_time(at) + " 到期（" + text::relative_time(at, now_ms) +
         "）";
}

}  // namespace

AccessControl::AccessControl(QWidget* parent)
    : QWidget(parent), renders_(this, [this] { render(); }) {
  setObjectName("access-control");
  QVBoxLayout* outer = widgets::vbox(this);
  // card() fills in column_, so this has to come before the first use of column_ below.
  outer->addWidget(card("ac-card", column_));
  column_->addWidget(widgets::section_title(QStringLiteral("访问控制")));

  auto* fields = new QWidget;
  auto* fields_column = widgets::vbox(fields, 14);
  textarea_ = new QPlainTextEdit;
  textarea_->setObjectName("ac-allowlist");
  textarea_->setPlaceholderText(QStringLiteral("不限制"));
  style::set_face(textarea_, style::mono_face(12));
  // Room for three lines plus 16 pixels: with a line spacing of 15 the box is 3 * 15 + 16 = 61
  // pixels high. The face is set first because the spacing is read from it.
  textarea_->setFixedHeight(3 * textarea_->fontMetrics().lineSpacing() + 16);
  fields_column->addWidget(widgets::form_field(
      QStringLiteral("IP 白名单"), textarea_,
      QStringLiteral("每行一个 IP 或网段（如 203.0.113.7、203.0.113.0/24）。留空 = "
                     "不限制来源。设置后其他来源的请求会被拒绝并记录。")));
  auto* ttl_holder = new QWidget;
  ttl_column_ = widgets::vbox(ttl_holder);
  QWidget* ttl_field = widgets::form_field(
      QStringLiteral("地址有效期"), ttl_holder,
      QStringLiteral("到期后地址失效，需要在这里点「重置 MCP "
                     "地址」获取新地址。修改有效期会从现在起重新计时，地址本身不变。"));
  // The field's own layout is kept so that render() can put the expiry line below the hint. The
  // cast relies on form_field() using a QVBoxLayout.
  ttl_field_ = static_cast<QVBoxLayout*>(ttl_field->layout());
  fields_column->addWidget(ttl_field);
  column_->addWidget(fields);

  auto* buttons = new QWidget;
  auto* row = widgets::hbox(buttons, 8, {0, 14, 0, 0});
  // The buttons get only an id and a label here; render() adds their kind, disabled state and
  // click handler.
  revert_ = widgets::BtnEl("ac-revert", "撤销").render();
  save_ = widgets::BtnEl("ac-save", "保存").render();
  row->addWidget(revert_);
  row->addWidget(save_);
  row->addStretch(1);
  column_->addWidget(buttons);

  // Typing has to redraw the card because the buttons depend on the text. Setting the text in
  // apply_policy() emits this signal too.
  connect(textarea_, &QPlainTextEdit::textChanged, this, [this] { renders_.request(); });
  state::spawn_window_request(
      window(), this, [] { return api::device_policy("GET", std::nullopt); },
      [](AccessControl& card, std::expected<api::DevicePolicy, api::ApiError> result, QWidget&) {
        card.on_loaded(std::move(result));
      });
  render();
}

std::vector<std::string> AccessControl::allowlist_lines() const {
  return text::allowlist_lines(textarea_->toPlainText().toStdString());
}

// False while no policy is loaded, which keeps both buttons disabled until there is something to
// compare with.
bool AccessControl::edited() const {
  return loaded_ && text::policy_edited(*loaded_, allowlist_lines(), ttl_);
}

// Status 404 means the core lacks this feature, so the card hides. Any other failure shows its
// message; loaded_ stays empty, and the fields stay disabled.
void AccessControl::on_loaded(std::expected<api::DevicePolicy, api::ApiError> result) {
  if (result) {
    apply_policy(*result);
  } else if (result.error().status == 404) {
    unsupported_ = true;
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

// Sets the text, the lifetime and loaded_ from one policy, so edits are measured against what is
// shown. The signal goes out last, when the card already holds the new state.
void AccessControl::apply_policy(const api::DevicePolicy& policy) {
  textarea_->setPlainText(qs(text::allowlist_text(policy.ip_allowlist)));
  ttl_ = text::lifetime_days(policy.capability_ttl_days);
  loaded_ = policy;
  emit policy_applied(policy.capability_expires_at);
}

void AccessControl::select_ttl(std::optional<std::int64_t> days) {
  if (saving_ || !loaded_) return;
  ttl_ = days;
  renders_.request();
}

// The entries and the lifetime are copied into the request, so it sends the values held at the
// click. The text box is disabled by the next drawing, as render() reads saving_.
void AccessControl::save() {
  if (saving_) return;
  std::vector<std::string> entries = allowlist_lines();
  saving_ = true;
  error_.clear();
  renders_.request();
  state::spawn_window_request(
      window(), this,
      [entries = std::move(entries), ttl = ttl_] { return api::set_device_policy(entries, ttl); },
      [](AccessControl& card, std::expected<api::DevicePolicy, api::ApiError> result, QWidget&) {
        card.on_saved(std::move(result));
      });
}

// The toast counts the entries the core stored, which may differ from those sent.
void AccessControl::on_saved(std::expected<api::DevicePolicy, api::ApiError> result) {
  saving_ = false;
  if (result) {
    apply_policy(*result);
    state::toast(qs(text::policy_saved_text(result->ip_allowlist.size())), state::ToastKind::Info);
  } else {
    // The policy is not applied on failure, so the user's edits stay in place and can be saved
    // again.
    error_ = result.error().message;
  }
  renders_.request();
}

void AccessControl::revert() {
  if (!loaded_) return;
  // A copy is needed because apply_policy() assigns to loaded_ and would otherwise be handed a
  // reference to the very object it overwrites.
  const api::DevicePolicy policy = *loaded_;
  apply_policy(policy);
  renders_.request();
}

void AccessControl::render() {
  setVisible(!unsupported_);
  error_section_.place(column_, kControlErrorAt, error_,
                       [](const std::string& e) { return card_error("ac-error", e); });
  // Editing needs a loaded policy and no save under way; select_ttl() tests the same two
  // conditions.
  const bool active = loaded_ && !saving_;
  textarea_->setEnabled(active);
  // The active flag is part of the model because render_ttl() decides on the fading while it
  // builds the row.
  ttl_row_.place(ttl_column_, 0, TtlModel{text::ttl_choices(ttl_), ttl_, active},
                 [this](const TtlModel& m) { return render_ttl(m); });
  expiry_hint_.place(ttl_field_, kExpiryAt,
                     expiry_line(loaded_, Runtime::current().clock().wall_ms()), render_expiry);
  // One comparison serves both buttons, so they are enabled and disabled together.
  const bool changed = edited();
  revert_->set_el(widgets::BtnEl("ac-revert", "撤销")
                      .kind(widgets::BtnKind::Secondary)
                      .disabled(saving_ || !changed)
                      .on_click([this] { revert(); }));
  save_->set_el(widgets::BtnEl("ac-save", saving_ ? "保存中…" : "保存")
                    .kind(widgets::BtnKind::Primary)
                    .disabled(saving_ || !changed)
                    .on_click([this] { save(); }));
}

QWidget* AccessControl::render_ttl(const TtlModel& m) {
  std::vector<widgets::SegmentItem<std::optional<std::int64_t>>> items;
  for (const text::TtlChoice& choice : m.choices) items.push_back({qs(choice.label), choice.days});
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row);
  layout->addWidget(widgets::segmented<std::optional<std::int64_t>>(
      QStringLiteral("ttl"), items, m.selected,
      [self = QPointer<AccessControl>(this)](std::optional<std::int64_t> days) {
        if (self) self->select_ttl(days);
      },
      false));
  layout->addStretch(1);
  // The fade changes only the look. Clicks still arrive, and select_ttl() ignores them.
  if (!m.active) {
    auto* fade = new QGraphicsOpacityEffect(row);
    fade->setOpacity(0.6);
    row->setGraphicsEffect(fade);
  }
  return row;
}

}  // namespace halvane::ui::pages::settings
