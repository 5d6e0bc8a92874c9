/*
 * Builds the services page and redraws it from its fields. The constructor makes the lasting
 * widgets once, asks for the list and draws without waiting for it; from then on handlers change
 * fields such as services_, page_ or pending_login_ and call renders_.request(), which leads to
 * render(). That method derives the summary, the matches and the shown page from those fields and
 * the shared ToolListCache, and hands each changing section its model with a builder. A new list
 * also sets off the tool checks, whose results come back through the cache.
 */
#include "ui/pages/mcp/mcp.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "text/search_terms.hpp"
#include "ui/pages/mcp/services.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::mcp {
namespace {

using style::Icon;
using style::Role;
using style::Tone;
using widgets::qs;

QWidget* search_field(QLineEdit* input) {
  auto* box = new QWidget;
  box->setMinimumWidth(150);
  box->setMaximumWidth(240);
  auto* row = widgets::hbox(box, 6);
  row->addWidget(widgets::icon(Icon::search, Role::text_faint, 15), 0, Qt::AlignVCenter);
  row->addWidget(input, 1);
  return box;
}

}  // namespace

Mcp::Mcp(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("mcp-page"));
  column_ = widgets::vbox(this, 16);

  widgets::BoxLook card_look;
  card_look.fill = widgets::Fill{Role::panel};
  card_look.border = Role::border;
  card_look.radius = 14;
  card_look.clip = true;
  auto* card = new widgets::Box(card_look);
  card->setObjectName(QStringLiteral("mcp-list"));
  auto* card_column = widgets::vbox(card);

  // Relies on section_title giving a widget with a horizontal layout and a QLabel child: the cast
  // is not checked at run time, and findChild returns null when there is no label.
  QWidget* title = widgets::section_title(QString());
  title->layout()->setContentsMargins(20, 16, 20, 12);
  title_row_ = static_cast<QHBoxLayout*>(title->layout());
  summary_ = title->findChild<QLabel*>();
  summary_->setObjectName(QStringLiteral("mcp-summary"));
  summary_->setWordWrap(true);
  search_ = new QLineEdit;
  style::set_face(search_, {});
  search_->setObjectName(QStringLiteral("mcp-search"));
  search_->setPlaceholderText(QStringLiteral("按 ID、名称或路径搜索"));
  connect(search_, &QLineEdit::textChanged, this, [this] {
    // A new query makes a new list of matches, so an old page number would point to an unrelated
    // place in it.
    page_ = 0;
    renders_.request();
  });
  search_box_ = search_field(search_);
  title_row_->addWidget(search_box_, 0, Qt::AlignVCenter);
  card_column->addWidget(title);

  auto* body = new QWidget;
  body_ = widgets::vbox(body);
  widgets::BoxLook list_look;
  list_look.border = Role::border;
  list_look.border_sides = widgets::kTop;
  list_ = new widgets::Box(list_look);
  auto* list_column = widgets::vbox(list_);
  list_column->setContentsMargins(0, 1, 0, 0);
  body_->addWidget(list_);
  pager_ = widgets::pager(QStringLiteral("mcp-pager"), QString(), 0, 1, false, false,
                          [this](std::uint64_t page) {
                            page_ = page;
                            renders_.request();
                          });
  body_->addWidget(pager_);
  card_column->addWidget(body);
  // The row actions are made once, here, and reach the page through a guarded pointer; render_list
  // later supplies the models, keyed by service id.
  rows_ = std::make_unique<widgets::KeyedRows<ServiceRowModel>>(
      list_column, [actions = row_actions()](const ServiceRowModel& m) {
        return render_service_row(m, actions);
      });

  column_->addWidget(card);
  QLabel* hint = widgets::hint(
      QStringLiteral("想让某个项目只用特定服务，可以在该项目的 Skill 里写明（例如「本项目使用 "
                     "github-work」）。这只是引导，不是权限限制。"));
  hint->setObjectName(QStringLiteral("mcp-hint"));
  column_->addWidget(hint);
  column_->addStretch(1);

  // The list comes in through apply_list; until then services_ is unset and render() shows the
  // loading placeholder.
  reload();
  render();
}

Mcp::~Mcp() {
  // A check that can no longer be applied would otherwise stay "checking" until a retry.
  if (checking_id_ && ToolListCache::get(*checking_id_) == ToolState(tool_state::Checking{})) {
    // check_tools and recheck_all both pass over a Checking entry, and the cache outlives the
    // page, so a leftover one would block the next page's check. A finished result stays for the
    // next visit.
    ToolListCache::remove(*checking_id_);
  }
}

// Leaves services_ as it is while the request runs, so a refresh keeps the old rows on show
// instead of going back to the loading text.
void Mcp::reload() {
  state::spawn_request(
      this, [] { return api::list_mcp_providers(); },
      [](Mcp& page, std::expected<std::vector<api::McpProvider>, api::ApiError> result) {
        page.apply_list(std::move(result));
      });
}

void Mcp::apply_list(std::expected<std::vector<api::McpProvider>, api::ApiError> result) {
  if (result) {
    services_ = std::move(*result);
    error_text_.clear();
  } else {
    error_text_ = result.error().message;
    // A failed first load gets an empty list, which ends the loading placeholder; a failed refresh
    // keeps the rows it had.
    if (!services_) services_.emplace();
  }
  renders_.request();
  // Runs after services_ is set because check_tools scans it; this is how a service just enabled
  // or logged in to gets its check.
  check_tools();
}

RowActions Mcp::row_actions() {
  const QPointer<Mcp> self(this);
  // Wraps a page method so that a click arriving after the page is destroyed does nothing:
  // QPointer turns null when its object goes.
  auto on = [self](auto fn) {
    return [self, fn](const auto&... args) {
      if (self) fn(*self, args...);
    };
  };
  return RowActions{
      .copy = on([](Mcp& p, const api::McpProvider& s) { p.copy_json_config(s); }),
      .set_enabled =
          on([](Mcp& p, const api::McpProvider& s, bool shown) { p.set_enabled(s, shown); }),
      .edit = on([](Mcp& p, const api::McpProvider& s) { p.open_form(s); }),
      .remove = on([](Mcp& p, const api::McpProvider& s) { p.on_delete_click(s); }),
      .toggle_tools = on([](Mcp& p, const std::string& id) { p.toggle_tools(id); }),
      .login = on([](Mcp& p, const std::string& id) { p.start_login(id); }),
      .logout = on([](Mcp& p, const std::string& id) { p.logout(id); }),
      .retry = on([](Mcp& p, const std::string& id) { p.retry(id); }),
  };
}

// The column indexes depend on one another. The constructor added the card, the hint and a
// stretch; slots 0 to 2 put header, error and login banner above them, which makes the card slot
// 3, and slot 4 then puts the limit warning between card and hint. A new section above the card
// shifts the later numbers.
void Mcp::render() {
  header_.place(column_, 0, busy_, [this](bool busy) { return render_header(busy); });
  error_section_.place(column_, 1, error_text_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(Tone::Err, qs(text), nullptr);
    callout->setObjectName(QStringLiteral("mcp-error"));
    return callout;
  });
  login_section_.place(column_, 2, pending_login_, [this](const std::optional<PendingLogin>& l) {
    return render_login_banner(l);
  });

  std::vector<std::optional<ToolState>> states;
  const std::size_t enabled = services_ ? enabled_count(*services_) : 0;
  if (services_) {
    // Collects one element per enabled service, empty for one without a cache entry, so the
    // summary can tell unchecked from checked.
    for (const auto& service : *services_) {
      if (is_enabled(service)) states.push_back(ToolListCache::get(service.id));
    }
  }
  summary_->setText(qs(summary_text(services_, states)));
  recheck_section_.place(title_row_, 1, enabled > 0, [this](bool shown) -> QWidget* {
    if (!shown) return nullptr;
    widgets::BtnEl recheck(QStringLiteral("mcp-recheck-all"), QStringLiteral("重新检测"));
    recheck.icon(Icon::refresh).kind(widgets::BtnKind::Secondary).small();
    recheck.on_click([self = QPointer<Mcp>(this)] {
      if (self) self->recheck_all();
    });
    return recheck.render();
  });
  // A box that still holds a query stays, so that the query which filters the rows can be seen
  // and cleared.
  search_box_->setVisible((services_ && services_->size() > kRowsPerPage) ||
                          !search_->text().isEmpty());

  std::vector<api::McpProvider> matches;
  if (services_) {
    const auto terms = text::search_terms(search_->text().toStdString());
    std::ranges::copy_if(*services_, std::back_inserter(matches), [&](const auto& service) {
      return provider_matches_query(terms, service);
    });
  }
  // The order of the tests matters: matches is also empty while the list loads and when there are
  // no services, so NoMatch is left for last.
  ListPlaceholder placeholder = ListPlaceholder::None;
  if (!services_) {
    placeholder = ListPlaceholder::Loading;
  } else if (services_->empty()) {
    placeholder = ListPlaceholder::Empty;
  } else if (matches.empty()) {
    placeholder = ListPlaceholder::NoMatch;
  }
  placeholder_.place(body_, 0, placeholder, [this](ListPlaceholder p) -> QWidget* {
    switch (p) {
      case ListPlaceholder::Loading:
        return widgets::empty_state(QStringLiteral("加载中…"));
      case ListPlaceholder::Empty: {
        widgets::BtnEl add(QStringLiteral("mcp-empty-templates"), QStringLiteral("从模板添加"));
        add.icon(Icon::cube).kind(widgets::BtnKind::Primary);
        add.on_click([self = QPointer<Mcp>(this)] {
          if (self) self->open_templates();
        });
        return widgets::empty_hero(
            Icon::plug, QStringLiteral("还没有 MCP 服务"),
            QStringLiteral("从模板里挑常用的一键添加，或者点右上角「添加服务」填一个本机命令或远程"
                           "地址，也可以用「导入 JSON」把别的软件里配好的搬过来。添加后 AI "
                           "助手就能使用它的工具。"),
            add.render());
      }
      case ListPlaceholder::NoMatch:
        return widgets::empty_hero(Icon::search, QStringLiteral("没有匹配的服务"),
                                   QStringLiteral("换个关键词试试。"), nullptr);
      case ListPlaceholder::None:
        break;
    }
    return nullptr;
  });
  // Rounds up: if a page held 10 rows, 20 matches would give 29 / 10 = 2 pages and 21 would give
  // 30 / 10 = 3.
  const std::uint64_t pages = (matches.size() + kRowsPerPage - 1) / kRowsPerPage;
  // Fits the page to the matches without changing page_: once only 2 pages are left, a page_ of 2
  // shows page 1, the last one counting from 0. The zero case is split off because pages - 1 would
  // wrap around in an unsigned type.
  const std::uint64_t shown_page = pages == 0 ? 0 : std::min(page_, pages - 1);
  render_list(matches, shown_page);
  list_->setVisible(placeholder == ListPlaceholder::None);
  pager_->setVisible(pages >= 2);
  pager_->set_state(QStringLiteral("共 %1 个").arg(matches.size()), shown_page,
                    std::max<std::uint64_t>(pages, 1), false);

  // Warns on reaching the limit, while import_limit_message objects only beyond it.
  limit_section_.place(
      column_, 4, services_ && !services_->empty() && enabled >= kEnabledLimit,
      [](bool shown) -> QWidget* {
        if (!shown) return nullptr;
        QWidget* callout = widgets::callout(
            Tone::Warn, QStringLiteral("已达到同时启用 32 个的上限，要启用别的服务请先停用一个。"),
            nullptr);
        callout->setObjectName(QStringLiteral("mcp-limit"));
        return callout;
      });
}

void Mcp::render_list(const std::vector<api::McpProvider>& matches, std::uint64_t shown_page) {
  RowInputs inputs;
  inputs.enabled_count = services_ ? enabled_count(*services_) : 0;
  inputs.busy = busy_;
  inputs.expanded_id = expanded_id_;
  if (pending_login_) inputs.login_id = pending_login_->id;
  std::vector<widgets::KeyedRows<ServiceRowModel>::Row> rows;
  // shown_page comes already fitted from render(), so first lies within matches or is 0. If a page
  // held 10 rows, page 2 of 21 matches would start at 20 and the loop would make one row, with
  // index 0.
  const std::size_t first = std::size_t(shown_page) * kRowsPerPage;
  for (std::size_t i = first; i < std::min(matches.size(), first + kRowsPerPage); ++i) {
    const auto& service = matches[i];
    rows.push_back({service.id,
                    service_row_model(i - first, service, ToolListCache::get(service.id), inputs)});
  }
  rows_->sync(std::move(rows));
}

QWidget* Mcp::render_header(bool busy) {
  auto* actions = new QWidget;
  auto* row = widgets::hbox(actions, 8);
  widgets::BtnEl templates(QStringLiteral("mcp-templates"), QStringLiteral("从模板添加"));
  templates.icon(Icon::cube).kind(widgets::BtnKind::Secondary).disabled(busy);
  templates.on_click([self = QPointer<Mcp>(this)] {
    if (self) self->open_templates();
  });
  widgets::BtnEl import(QStringLiteral("mcp-import"), QStringLiteral("导入 JSON"));
  import.icon(Icon::download).kind(widgets::BtnKind::Secondary).disabled(busy);
  import.on_click([self = QPointer<Mcp>(this)] {
    if (self) self->open_import();
});
widgets::BtnEl add(QStringLiteral("mcp-add"), QStringLiteral("添加服务"));
add.icon(Icon::plus).kind(widgets::BtnKind::Primary).disabled(busy);
add.on_click([self = QPointer<Mcp>(this)] {
  if (self) self->open_form(std::nullopt);
});
// The BtnEl objects are builders on the stack; render() makes the widgets that stay in the row, in
// this order. open_form tests busy_ itself, the other two methods do not, so for them the disabled
// state set above does the blocking.
for (const auto* button : {&templates, &import, &add}) row->addWidget(button->render());
return widgets::page_header_actions(
    QStringLiteral("MCP 服务"),
    QStringLiteral("添加本机或远程的 MCP 服务，所有项目共用，改动立即生效。可以直接导入 Claude "
                   "Desktop、Cursor、VS Code 等软件里的配置。"),
    actions);
}  // namespace halvane::ui::pages::mcp

QWidget* Mcp::render_login_banner(const std::optional<PendingLogin>& login) {
  if (!login) return nullptr;
  auto* buttons = new QWidget;
  auto* row = widgets::hbox(buttons, 6);
  widgets::BtnEl copy(QStringLiteral("mcp-login-copy"), QStringLiteral("复制授权链接"));
  // The banner is drawn from the moment a login starts, before the address is known;
  // apply_login_started fills it in, and the changed model then allows copying.
  copy.kind(widgets::BtnKind::Secondary).small().disabled(login->auth_url.empty());
  copy.on_click([self = QPointer<Mcp>(this)] {
    if (self) self->copy_login_link();
  });
  widgets::BtnEl cancel(QStringLiteral("mcp-login-cancel"), QStringLiteral("取消"));
  cancel.kind(widgets::BtnKind::Secondary).small();
  cancel.on_click([self = QPointer<Mcp>(this)] {
    if (self) self->cancel_login();
  });
  row->addWidget(copy.render());
  row->addWidget(cancel.render());
  QWidget* callout =
      widgets::callout(Tone::Info,
                       QStringLiteral("正在等待你在浏览器里完成「%1」的授权…授权完成后会自动继续。")
                           .arg(qs(login->id)),
                       buttons);
  callout->setObjectName(QStringLiteral("mcp-login-banner"));
  return callout;
}

}  // namespace halvane::ui::pages::mcp
