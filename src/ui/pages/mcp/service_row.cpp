/*
 * Turns one MCP service into a list row in two steps. service_row_model() reduces the service, its
 * check state and the page's inputs to a plain comparable value; render_service_row() builds fresh
 * widgets from that value alone. The badge, the buttons and the optional tool panel read the model
 * and report clicks through RowActions. Their handlers capture copies of the actions and of the id
 * or service, so they do not depend on the model outliving the call.
 */
#include "ui/pages/mcp/service_row.hpp"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

#include "base/unicode.hpp"
#include "ui/pages/mcp/services.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/bounded_scroll.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/spinner.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::mcp {
namespace {

using style::Icon;
using style::Role;
using style::Tone;
using widgets::qs;

// The row's position makes the object names distinct between rows: numbered("mcp-edit", 3) gives
// "mcp-edit-3". The names follow the position and not the service, so a service that moves gets
// other names.
QString numbered(const char* name, std::size_t n) {
  return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(n);
}

void dim(QWidget* widget, double opacity) {
  // setGraphicsEffect() hands the effect to the widget, which deletes it. A widget holds a single
  // effect, so setting another one here would replace this.
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  widget->setGraphicsEffect(effect);
}

QWidget* waiting_badge(std::size_t n, const QString& label) {
  auto* box = new QWidget;
  auto* row = widgets::hbox(box, 6);
  row->addWidget(widgets::spinner(numbered("mcp-spin", n), Role::text_faint, 12), 0,
                 Qt::AlignVCenter);
  QLabel* text = widgets::plain_label(label);
  style::set_face(text, {12});
  widgets::set_ink(text, Role::text_faint);
  row->addWidget(text, 0, Qt::AlignVCenter);
  return box;
}

QWidget* clickable_badge(std::size_t n, const QString& label, Tone tone, const QString& spoken,
                         std::function<void()> click) {
  auto* box = new widgets::ClickBox;
  // Before anything asks assistive technology about the box.
  box->act_as_button();
  box->setObjectName(numbered("mcp-tools", n));
  box->setAccessibleName(spoken);
  widgets::hbox(box)->addWidget(widgets::status_pill(label, tone, false));
  // The box is also the context object of the connection, so the handler is dropped together with
  // the box.
  QObject::connect(box, &widgets::ClickBox::clicked, box, std::move(click));
  return box;
}

// Picks the badge from the kind chosen by service_row_model(). The three clickable kinds lead on:
// tools and failures toggle the panel that shows the details, a needed login starts the login
// directly.
QWidget* badge(const ServiceRowModel& m, const RowActions& actions) {
  // A reference here, yet the lambdas below capture it by value and so each own a string.
  const std::string& id = m.service.id;
  switch (m.badge) {
    case BadgeKind::Waiting:
      return waiting_badge(m.n, QStringLiteral("等待检测"));
    case BadgeKind::Checking:
      return waiting_badge(m.n, QStringLiteral("检测中…"));
    case BadgeKind::LoginPending:
      return waiting_badge(m.n, QStringLiteral("等待授权…"));
    case BadgeKind::Tools:
      return clickable_badge(m.n, QStringLiteral("%1 个工具").arg(m.tool_count), Tone::Info,
                             QStringLiteral("展开工具列表（%1 个）").arg(m.tool_count),
                             [actions, id] { actions.toggle_tools(id); });
    case BadgeKind::Failed:
      return clickable_badge(m.n, QStringLiteral("无法连接"), Tone::Err,
                             QStringLiteral("查看无法连接的原因"),
                             [actions, id] { actions.toggle_tools(id); });
    case BadgeKind::NeedsLogin:
      return clickable_badge(m.n, QStringLiteral("需要登录"), Tone::Warn,
                             QStringLiteral("需要登录"), [actions, id] { actions.login(id); });
    // Leaves the switch for the pill below it. There is no default case, so a kind added to the
    // enum without a case of its own would show as disabled too.
    case BadgeKind::Disabled:
      break;
  }
  return widgets::status_pill(QStringLiteral("已停用"), Tone::Neutral, false);
}

QWidget* title_line(const api::McpProvider& service) {
  auto* line = new QWidget;
  auto* row = widgets::hbox(line, 6);
  QLabel* name = widgets::plain_label(qs(display_name(service)));
  style::set_face(name, {14, 500});
  widgets::set_ink(name, Role::text);
  row->addWidget(name, 0, Qt::AlignVCenter);
  QLabel* id = widgets::mono_selectable(qs(service.id), 12);
  widgets::set_ink(id, Role::text_faint);
  row->addWidget(id, 0, Qt::AlignVCenter);
  if (service.remote) {
    row->addWidget(
        widgets::status_pill(
            service.remote->uses_oauth() ? QStringLiteral("远程 · OAuth") : QStringLiteral("远程"),
            Tone::Neutral, false),
        0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  return line;
}

// The path takes the spare width and is shortened when it does not fit. Names of environment
// variables, when there are any, follow in a chip capped at 220 so that a long list of them cannot
// crowd out the path.
QWidget* path_line(const api::McpProvider& service) {
  auto* line = new QWidget;
  auto* row = widgets::hbox(line, 10, {0, 2, 0, 0});
  auto* path = new widgets::ElidedLabel(qs(path_text(service)));
  path->setObjectName(QStringLiteral("mcp-path"));
  style::set_face(path, style::mono_face(12));
  widgets::set_ink(path, Role::text_muted);
  row->addWidget(path, 1);
  if (!service.env_keys.empty()) {
    auto* chip = new QWidget;
    chip->setMaximumWidth(220);
    auto* chip_row = widgets::hbox(chip, 4);
    chip_row->addWidget(widgets::icon(Icon::key, Role::text_faint, 12), 0, Qt::AlignVCenter);
    QStringList names;
    for (const auto& key : service.env_keys) names << qs(key);
    auto* keys = new widgets::ElidedLabel(names.join(QStringLiteral("、")));
    style::set_face(keys, {11.5});
    widgets::set_ink(keys, Role::text_faint);
    chip_row->addWidget(keys, 1);
    row->addWidget(chip, 0, Qt::AlignVCenter);
  }
  return line;
}

QWidget* row_actions(const ServiceRowModel& m, const RowActions& actions) {
  auto* box = new QWidget;
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = widgets::hbox(box, 6);
  // Copied out of the model because four handlers need the whole service after this function has
  // returned.
  const api::McpProvider service = m.service;
  auto* copy =
      widgets::icon_btn(numbered("mcp-copy", m.n), Icon::copy, QStringLiteral("复制为 JSON 配置"));
  QObject::connect(copy, &widgets::Mark::activated, copy,
                   [actions, service] { actions.copy(service); });
  row->addWidget(copy, 0, Qt::AlignVCenter);
  const bool on = is_enabled(service);
  auto* toggle = widgets::toggle_switch(numbered("mcp-en", m.n), on, m.switch_inert);
  // Passes on the state the switch showed when the row was built, not the state wanted: a click on
  // an enabled service calls set_enabled(service, true), and the receiver has to turn it round.
  QObject::connect(toggle, &widgets::Mark::activated, toggle,
                   [actions, service, on] { actions.set_enabled(service, on); });
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  auto* edit = widgets::icon_btn(numbered("mcp-edit", m.n), Icon::edit, QStringLiteral("编辑"));
  auto* remove = widgets::icon_btn(numbered("mcp-del", m.n), Icon::trash, QStringLiteral("删除"));
  // While the page is busy, editing and deleting are blocked. Copying stays available, and the
  // switch follows switch_inert, which covers busy as well.
  edit->set_inactive(m.busy);
  remove->set_inactive(m.busy);
  QObject::connect(edit, &widgets::Mark::activated, edit,
                   [actions, service] { actions.edit(service); });
  QObject::connect(remove, &widgets::Mark::activated, remove,
                   [actions, service] { actions.remove(service); });
  row->addWidget(edit, 0, Qt::AlignVCenter);
  row->addWidget(remove, 0, Qt::AlignVCenter);
  return box;
}

QWidget* retry_button(std::size_t n, const std::string& id, const RowActions& actions) {
  widgets::BtnEl retry(numbered("mcp-retry", n), QStringLiteral("重新检测"));
  retry.icon(Icon::refresh).kind(widgets::BtnKind::Secondary).small();
  retry.on_click([actions, id] { actions.retry(id); });
  return retry.render();
}

// The name keeps its natural width and the description takes the rest, cut short when it is too
// long, so each tool stays on one line.
QWidget* tool_list(std::size_t n, const std::vector<api::ProviderTool>& tools) {
  auto* list = new widgets::BoundedScroll(numbered("mcp-tool-list", n), 240, 4);
  for (const auto& tool : tools) {
    auto* line = new QWidget;
    auto* row = widgets::hbox(line, 12);
    QLabel* name = widgets::mono_selectable(qs(tool.name), 12);
    widgets::set_ink(name, Role::text);
    row->addWidget(name, 0, Qt::AlignVCenter);
    auto* about = new widgets::ElidedLabel(qs(tool_line_text(tool)));
    style::set_face(about, {12});
    widgets::set_ink(about, Role::text_faint);
    row->addWidget(about, 1, Qt::AlignVCenter);
    list->column()->addWidget(line);
  }
  return list;
}

// Reads m.panel without a check; it is reached through panel_body(), and so for an expanded row.
// `found` refers into the state held by that same panel.
QWidget* tools_panel_body(const ServiceRowModel& m, const tool_state::Tools& found,
                          const RowActions& actions) {
  auto* body = new QWidget;
  auto* column = widgets::vbox(body, 8);
  auto* header = new QWidget;
  auto* header_row = widgets::hbox(header, 8);
  QLabel* count = widgets::plain_label(QStringLiteral("%1 个工具").arg(found.tools.size()));
  style::set_face(count, {12.5, 600});
  widgets::set_ink(count, Role::text_muted);
  header_row->addWidget(count, 1, Qt::AlignVCenter);
  const std::string id = m.service.id;
  // Logging out is offered just for services that use OAuth. Checking again is offered for each
  // service with a tool list, including an empty one.
  if (m.panel->oauth) {
    widgets::BtnEl logout(numbered("mcp-logout", m.n), QStringLiteral("退出登录"));
    logout.kind(widgets::BtnKind::Secondary).small();
    logout.on_click([actions, id] { actions.logout(id); });
    header_row->addWidget(logout.render(), 0, Qt::AlignVCenter);
  }
  header_row->addWidget(retry_button(m.n, id, actions), 0, Qt::AlignVCenter);
  column->addWidget(header);
  if (found.tools.empty()) {
    column->addWidget(widgets::hint(QStringLiteral("这个服务启动正常，但没有提供任何工具。")));
  } else {
    column->addWidget(tool_list(m.n, found.tools));
  }
  return body;
}

// Needs m.panel to be set, which render_service_row() checks before it builds the panel. A tool
// list, a failure and a needed login each have a body of their own; no state yet and a check in
// progress both end at the waiting hint.
QWidget* panel_body(const ServiceRowModel& m, const RowActions& actions) {
  const std::string id = m.service.id;
  const auto& state = m.panel->state;
  if (state) {
    if (const auto* found = std::get_if<tool_state::Tools>(&*state)) {
      return tools_panel_body(m, *found, actions);
    }
    if (const auto* failed = std::get_if<tool_state::Failed>(&*state)) {
      return widgets::callout(Tone::Err, qs(failed->message), retry_button(m.n, id, actions));
    }
    if (const auto* login = std::get_if<tool_state::NeedsLogin>(&*state)) {
      widgets::BtnEl button(numbered("mcp-login", m.n), QStringLiteral("登录"));
      // Disabled by a login of whichever service, while the badge says "等待授权…" just on the row
      // whose login it is. During a login of service A, the expanded row of B therefore shows
      // "需要登录" with this button disabled.
      button.kind(widgets::BtnKind::Primary).small().disabled(m.panel->login_pending);
      button.on_click([actions, id] { actions.login(id); });
      return widgets::callout(Tone::Warn, qs(login->message), button.render());
    }
  }
  return widgets::hint(QStringLiteral(
      "正在启动服务并读取工具列表。第一次运行 npx / uvx 的服务需要先下载，可能要等一会儿。"));
}

QWidget* tool_panel(const ServiceRowModel& m, const RowActions& actions) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::raised};
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  auto* panel = new widgets::Box(look);
  panel->setObjectName(numbered("mcp-panel", m.n));
  widgets::vbox(panel, 8, {20, 10, 20, 14})->addWidget(panel_body(m, actions));
  return panel;
}

}  // namespace

// Decides everything the row shows, without touching a widget. The order of the badge tests
// matters: a disabled service is settled first, so a check result still held for it has no effect.
ServiceRowModel service_row_model(std::size_t n, const api::McpProvider& service,
                                  const std::optional<ToolState>& state, const RowInputs& in) {
  ServiceRowModel m;
  m.n = n;
  m.service = service;
  m.busy = in.busy;
  const bool on = is_enabled(service);
  // At the limit, just the services that are off lose their switch, so one can still be turned off
  // to make room. With 32 enabled, a service whose `enabled` is false is inert; one where it is
  // unset does not equal false and stays switchable, in line with is_enabled().
  m.switch_inert = in.busy || (in.enabled_count >= kEnabledLimit && service.enabled == false);
  if (!on) {
    m.badge = BadgeKind::Disabled;
  } else if (!state) {
    m.badge = BadgeKind::Waiting;
  } else if (std::holds_alternative<tool_state::Checking>(*state)) {
    m.badge = BadgeKind::Checking;
  } else if (const auto* found = std::get_if<tool_state::Tools>(&*state)) {
    m.badge = BadgeKind::Tools;
    // Set for this kind alone; the others leave the count at 0.
    m.tool_count = found->tools.size();
  } else if (std::holds_alternative<tool_state::Failed>(*state)) {
    m.badge = BadgeKind::Failed;
  } else {
    // What remains is a needed login. An empty login_id equals no service id, so without a login
    // under way the kind is NeedsLogin.
    m.badge = in.login_id == service.id ? BadgeKind::LoginPending : BadgeKind::NeedsLogin;
  }
  // Disabling a service also hides its panel, even while expanded_id still names it.
  if (on && in.expanded_id == service.id) {
    m.panel =
        PanelModel{state, service.remote && service.remote->uses_oauth(), in.login_id.has_value()};
  }
  return m;
}

// Returns a wrapper without a parent, which the caller has to place. The wrapper holds the row
// and, below it, the panel if the model has one.
QWidget* render_service_row(const ServiceRowModel& m, const RowActions& actions) {
  auto* wrapper = new QWidget;
  auto* column = widgets::vbox(wrapper);
  widgets::Box* row = widgets::list_row(numbered("mcp", m.n), m.n == 0);
  // Relies on list_row() giving the row a horizontal box layout; the cast does not check this, so
  // another kind of layout there would break the row.
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  const bool on = is_enabled(m.service);
  widgets::Box* tile = widgets::icon_tile(Icon::plug);
  layout->addWidget(tile, 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  texts->setMinimumWidth(0);
  auto* text_column = widgets::vbox(texts);
  text_column->addWidget(title_line(m.service));
  text_column->addWidget(path_line(m.service));
  // Only the icon and the texts are dimmed. The badge and the controls keep full strength, since
  // the switch is what turns the service on again.
  if (!on) {
    dim(tile, 0.5);
    dim(texts, 0.5);
  }
  auto* trailing = new QWidget;
  auto* trailing_row = widgets::hbox(trailing, 12);
  trailing_row->addWidget(badge(m, actions), 0, Qt::AlignVCenter);
  trailing_row->addWidget(row_actions(m, actions), 0, Qt::AlignVCenter);
  layout->addWidget(widgets::list_row_body(texts, trailing), 1, Qt::AlignVCenter);
  column->addWidget(row);
  if (m.panel) column->addWidget(tool_panel(m, actions));
  return wrapper;
}

std::string tool_line_text(const api::ProviderTool& tool) {
  // An unset description falls back to the title, a present but empty one does not. The
  // std::string() branch makes the whole expression a temporary, whose life the const reference
  // extends to the end of the function.
  const std::string& source = tool.description ? *tool.description
                              : tool.title     ? *tool.title
                                               : std::string();
  std::string out;
  bool gap = false;
  // The loop header has no step: next_char() moves `pos` on, and the bytes from `start` to `pos`
  // are one character, copied unchanged.
  for (std::size_t pos = 0; pos < source.size();) {
    const std::size_t start = pos;
    if (text::is_white_space(text::next_char(source, pos))) {
      // White space is only noted here and written once the next visible character comes. Leading
      // space is dropped because `out` is still empty, trailing space because nothing follows it:
      // "  a \n b " becomes "a b".
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out.append(source, start, pos - start);
  }
  return out;
}

}  // namespace halvane::ui::pages::mcp
