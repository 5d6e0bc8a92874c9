// The cards of the about tab, each built from its model.
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "product.hpp"
#include "text/device_texts.hpp"
#include "text/diagnostics_texts.hpp"
#include "text/display_forms.hpp"
#include "ui/pages/settings/about_section.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/wrap_row.hpp"

namespace halvane::ui::pages::settings {
namespace {

using widgets::BtnKind;
using widgets::qs;

// Where each part sits in the section's column; the site card is placed once, at 2.
constexpr int kAboutErrorAt = 0;
// These indices must match the order in the column: the site card keeps 2 between the update card
// and the versions card.
constexpr int kUpdateAt = 1;
constexpr int kVersionsAt = 3;
constexpr int kStartupAt = 4;

using Row = std::pair<QString, QWidget*>;

// The 14 is the space above the buttons, which sets them off from the card's text.
QWidget* button_row(const std::vector<widgets::Button*>& buttons) {
  auto* holder = new QWidget;
  // A narrow window moves the last buttons to a second line.
  auto* row = new widgets::WrapRow(holder, 8, 8, {0, 14, 0, 0});
  for (widgets::Button* button : buttons) row->add(button);
  return holder;
}

// A pill, then a plain text beside it.
QWidget* pill_with_text(widgets::Box* pill, const QString& text) {
  auto* holder = new QWidget;
  auto* row = widgets::hbox(holder, 8);
  row->addWidget(pill, 0, Qt::AlignVCenter);
  QLabel* label = widgets::plain_label(text);
  style::set_face(label, {13});
  widgets::set_ink(label, style::Role::text);
  row->addWidget(label, 0, Qt::AlignVCenter);
  row->addStretch(1);
  return holder;
}

// Builds a button whose click runs `action` only while `owner` still exists. The actions here
// capture the section's `this`, so `owner` must be that same section. The handler is not mutable,
// so `action` must be callable as const.
template <class Action>
widgets::Button* button(QWidget* owner, const QString& id, const QString& label, BtnKind kind,
                        bool disabled, Action action) {
  return widgets::BtnEl(id, label)
      .kind(kind)
      .disabled(disabled)
      .on_click([self = QPointer<QWidget>(owner), action = std::move(action)] {
        if (self) action();
      })
      .render();
}

}  // namespace

// Until a check is made here, the card shows what the Store knows.
void AboutSection::mirror_store() {
  // A check made on this tab has its own result, which the Store's older knowledge must not
  // overwrite on the next render.
  if (checked_here_) return;
  const auto& state = store_->state();
  offer_ = state.update_offer;
  // An offer wins over the Store's `update_current`: with both set, the card shows the offer and
  // no "up to date" pill.
  up_to_date_ = !offer_ && state.update_current;
}

void AboutSection::render() {
  // Must run first, because the update card's model below is built from `offer_` and
  // `up_to_date_`.
  mirror_store();
  error_section_.place(column_, kAboutErrorAt, load_error_, [](const std::string& e) -> QWidget* {
    if (e.empty()) return nullptr;
    widgets::Box* callout = tight_callout(style::Tone::Err, qs(e));
    callout->setObjectName("about-error");
    return callout;
  });
  update_.place(column_, kUpdateAt, update_card_model(offer_, update_note_, checking_, up_to_date_),
                [this](const UpdateCardModel& m) { return render_update(m); });
  // Only what this card shows goes into its model, so a running update check does not rebuild it,
  // while the start or end of an export or a repair does.
  versions_.place(column_, kVersionsAt, VersionsCardModel{diagnostics_, exporting_, repairing_},
                  [this](const VersionsCardModel& m) { return render_versions(m); });
  startup_.place(column_, kStartupAt, startup_rows(diagnostics_),
                 [this](const std::optional<std::vector<text::JsonRow>>& rows) -> QWidget* {
                   // A null widget means no card, the case until diagnostics with start-up states
                   // arrive.
                   return rows ? render_startup(*rows) : nullptr;
                 });
}

QWidget* AboutSection::render_update(const UpdateCardModel& m) {
  QVBoxLayout* column = nullptr;
  // card() hands back the box and sets `column` to its inner layout, so nothing can be added
  // before this call.
  widgets::Box* box = card("update-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("软件更新")));
  const QString version = qs(product::kVersion);
  // The current version is a constant of the program; the pill beside it depends on `up_to_date`
  // alone.
  std::vector<Row> rows{
      {QStringLiteral("当前版本"),
       m.up_to_date
           ? pill_with_text(
                 widgets::status_pill(QStringLiteral("已是最新"), style::Tone::Ok, false), version)
           : value_text(version)}};
  if (m.offer_version) {
    widgets::Box* pill = widgets::status_pill(qs(*m.offer_version), style::Tone::Info, true);
    pill->setObjectName("offer-version");
    auto* holder = new QWidget;
    widgets::hbox(holder)->addWidget(pill, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rows.emplace_back(QStringLiteral("可用版本"), holder);
  }
  column->addWidget(widgets::kv_rows(rows));
  if (m.notes) column->addWidget(spaced_hint(qs(*m.notes)));
  if (!m.note.empty()) column->addWidget(spaced_hint(qs(m.note)));
  // The label says "checking" only while no offer is known. With an offer on the card the label
  // stays as it is during a check, and the button is just disabled.
  std::vector<widgets::Button*> buttons{button(
      this, QStringLiteral("check-update"),
      m.checking && !m.offer_version ? QStringLiteral("检查中…") : QStringLiteral("检查更新"),
      BtnKind::Secondary, m.checking, [this] { check_update(); })};
  // Installing needs an offer, so the button comes and goes with it. It opens the update dialog
  // and is disabled while a check runs.
  if (m.offer_version) {
    buttons.push_back(button(this, QStringLiteral("install-update"), QStringLiteral("下载并安装"),
                             BtnKind::Primary, m.checking, [this] { show_update_dialog(); }));
  }
  column->addWidget(button_row(buttons));
  column->addWidget(spaced_hint(QStringLiteral("更新包会经过安全校验，校验不通过不会安装。")));
  return box;
}

// Takes no model: its content is constant, so the card needs no rebuilding.
QWidget* AboutSection::render_site() {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("site-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("官方网站")));
  // The link shows the address without its scheme; the click goes to open_site() and does not use
  // the shown text.
  auto* link =
      new widgets::Link(QStringLiteral("about-site"), qs(text::strip_https(product::kWebsite)));
  connect(link, &widgets::Link::clicked, this, [this] { open_site(); });
  auto* holder = new QWidget;
  widgets::hbox(holder)->addWidget(link, 0, Qt::AlignLeft | Qt::AlignVCenter);
  column->addWidget(widgets::kv_rows({{QStringLiteral("官网"), holder}}));
  column->addWidget(spaced_hint(QStringLiteral("在浏览器中打开。官网有使用说明和各平台的下载。")));
  return box;
}

QWidget* AboutSection::render_versions(const VersionsCardModel& m) {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("versions-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("版本与目录")));
  // Returns early because everything below reads the diagnostics; until they arrive the card has
  // its title and a loading line, and no support buttons.
  if (!m.diagnostics) {
    column->addWidget(widgets::empty_state(QStringLiteral("加载中…")));
    return box;
  }
  column->addWidget(render_version_rows(*m.diagnostics));
  column->addWidget(render_support_buttons(m));
  column->addWidget(spaced_hint(QStringLiteral(
      "反馈问题时，点「导出诊断包」把生成的文件发给我们：里面是版本信息和最近的日志，令牌、密钥和 "
      "MCP 地址都已自动隐藏。")));
  return box;
}

QWidget* AboutSection::render_version_rows(const api::Diagnostics& d) {
  QWidget* core = nullptr;
  // A core that does not match the interface gets a warning pill before its version; otherwise the
  // version stands alone, as plain text.
  if (text::core_version_differs(d.core_version)) {
    widgets::Box* pill = widgets::status_pill(QStringLiteral("与界面版本不一致，建议重新安装"),
                                              style::Tone::Warn, false);
    pill->setObjectName("core-version-warning");
    core = pill_with_text(pill, qs(d.core_version));
  } else {
    core = value_text(qs(d.core_version));
  }
  return widgets::kv_rows({{QStringLiteral("客户端核心"), core},
                           {QStringLiteral("Lumaport"),
                            value_text(qs(text::component_version_line(d.lumaport_version)))},
                           {QStringLiteral("系统"), value_text(qs(d.os + " / " + d.arch))},
                           {QStringLiteral("网关"), mono_value_text(qs(d.gateway_url))},
                           {QStringLiteral("数据目录"), mono_value_text(qs(d.data_dir))},
                           {QStringLiteral("日志目录"), mono_value_text(qs(d.logs_dir))}});
}

// Export and repair each disable only their own button and change its label while they run, so one
// can be started during the other. Copying and opening the logs stay enabled throughout.
QWidget* AboutSection::render_support_buttons(const VersionsCardModel& m) {
  return button_row(
      {button(this, QStringLiteral("export-diag"),
              m.exporting ? QStringLiteral("正在导出…") : QStringLiteral("导出诊断包"),
              BtnKind::Primary, m.exporting, [this] { export_diagnostics(); }),
       button(this, QStringLiteral("copy-diag"), QStringLiteral("复制诊断信息"), BtnKind::Secondary,
              false, [this] { copy_diagnostics(); }),
       button(this, QStringLiteral("repair-login"),
              m.repairing ? QStringLiteral("正在修复…") : QStringLiteral("修复后台服务"),
              BtnKind::Secondary, m.repairing, [this] { ask_repair(); }),
       button(this, QStringLiteral("open-logs"), QStringLiteral("打开日志目录"), BtnKind::Secondary,
              false, [this] { open_logs(); })});
}

QWidget* AboutSection::render_startup(const std::vector<text::JsonRow>& rows) {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("startup-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("启动诊断")));
  std::vector<Row> shown;
  // Each flattened entry becomes one row, its path as the label and its value in fixed-width type,
  // in the order flatten_json_rows gave them.
  for (const auto& row : rows) shown.emplace_back(qs(row.path), mono_value_text(qs(row.text)));
  // Start-up states can be present but flatten to no rows; the card then has its title and the
  // hint, without an empty table.
  if (!shown.empty()) column->addWidget(widgets::kv_rows(shown));
  column->addWidget(spaced_hint(QStringLiteral(
      "核心每次启动时记录一次：数据目录、迁移情况、引擎端口、登录库、设备凭据的状态等。只有状态，"
      "没有任何令牌或 MCP 地址。")));
  return box;
}

}  // namespace halvane::ui::pages::settings
