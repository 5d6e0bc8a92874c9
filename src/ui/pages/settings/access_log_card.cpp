/*
 * Shows the access log page by page, with a summary above it and a folding list of source
 * addresses below. Pages read so far stay in pages_, and cursors_ holds for each of them the
 * position from which the next older page is read. Reloading replaces both lists, while paging
 * past the end appends to both; the shared loading_ flag keeps these two requests from
 * overlapping. Replies and clicks change only the state and ask for a drawing, in which render()
 * brings the widgets up to date.
 */
#include "ui/pages/settings/access_log_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "text/time_texts.hpp"
#include "ui/pages/settings/log_table.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/runtime.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {
namespace {

using style::Role;
using widgets::qs;

// The header row comes first; the error, the summary and the log's placeholder follow it.
constexpr int kLogErrorAt = 1;
constexpr int kLogSummaryAt = 2;
constexpr int kLogBodyAt = 3;

constexpr auto kFootnote =
    "只记录时间、来源 IP、客户端名称和调用的工具名，不记录任何内容。"
    "来自新 IP 的第一次访问会发一封提醒邮件，可以在「设置 › 账号」的「邮件提醒」里关掉。"
    "在这台电脑上点「测试连接」不会触发提醒。";

QLabel* summary_text(const QString& text, Role role, int weight = QFont::Normal) {
  QLabel* label = widgets::plain_label(text);
  style::set_face(label, {13, weight});
  widgets::set_ink(label, role);
  return label;
}

// "近 24 小时 {n} 次请求", each group's number in bold.
QWidget* summary_group(const QString& id, const QString& before, std::int64_t number,
                       const QString& after, Role role) {
  auto* group = new QWidget;
  group->setObjectName(id);
  auto* row = widgets::hbox(group, 4);
  row->addWidget(summary_text(before, role));
  row->addWidget(summary_text(QString::number(number), role, 600));
  row->addWidget(summary_text(after, role));
  return group;
}

// A template because the summary type is private to the card: this free function cannot name it,
// but the card can pass it as an argument. Without a summary there is no widget.
template <class Summary>
QWidget* render_summary(const std::optional<Summary>& s) {
  if (!s) return nullptr;
  auto* holder = new QWidget;
  holder->setObjectName("log-summary");
  auto* row = widgets::hbox(holder, 16, {0, 0, 0, 12});
  row->addWidget(summary_group("log-requests", "近 24 小时", s->requests, "次请求", Role::text));
  // The group for denied requests appears only when there are some: 12 requests with 0 denied show
  // just the requests, the addresses and the retention.
  if (s->denied > 0) {
    row->addWidget(summary_group("log-denied", "被拒", s->denied, "次", Role::err_text));
  }
  row->addWidget(summary_group("log-ips", "来源 IP", std::int64_t(s->ips), "个", Role::text));
  row->addWidget(
      summary_text(QStringLiteral("保留 %1 天").arg(s->retention_days), Role::text_muted));
  row->addStretch(1);
  return holder;
}

widgets::BoxLook top_border() {
  widgets::BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  return look;
}

QWidget* render_log_row(const LogRowModel& m) {
  widgets::Box* pill = widgets::status_pill(qs(m.result.label), m.result.tone, false);
  pill->setObjectName("log-result");
  // The stretch after the pill takes up the spare width, so the pill keeps its natural size in the
  // column.
  auto* pill_cell = new QWidget;
  auto* pill_row = widgets::hbox(pill_cell);
  pill_row->addWidget(pill);
  pill_row->addStretch(1);
  // The order and widths of the cells repeat those of the header in the constructor; change both
  // together or the columns no longer line up.
  QWidget* row = table_row({{cell_text(qs(m.when)), 110},
                            {cell_mono(qs(m.ip)), 130},
                            {cell_text(qs(m.client))},
                            {cell_mono(qs(m.call))},
                            {pill_cell, 110, true}},
                           false, m.last);
  row->setObjectName(qs("log-row-" + m.at));
  return row;
}

// Its widths of 150, 130 and 70 likewise match the header of the address table. The address itself
// serves as the row's key and is part of its object name.
QWidget* render_ip_row(const KnownIpRowModel& m) {
  QWidget* row = table_row({{cell_mono(qs(m.ip))},
                            {cell_text(qs(m.first_seen)), 150},
                            {cell_text(qs(m.last_seen)), 130},
                            {cell_text(QString::number(m.hits)), 70}},
                           false, m.last);
  row->setObjectName(qs("ip-row-" + m.ip));
  return row;
}

// A table: the header row above rows kept by id.
template <class Model>
QWidget* table(const std::vector<TableCell>& header,
               std::unique_ptr<widgets::KeyedRows<Model>>& rows,
               QWidget* (*render_row)(const Model&)) {
  auto* box = new widgets::Box(top_border());
  auto* column = widgets::vbox(box);
  column->addWidget(table_row(header, true, false));
  auto* rows_box = new QWidget;
  column->addWidget(rows_box);
  // Handed back through the parameter: the card owns the KeyedRows object, while the layout it
  // fills belongs to the widget returned here.
  rows = std::make_unique<widgets::KeyedRows<Model>>(widgets::vbox(rows_box), render_row);
  return box;
}

}  // namespace

AccessLogCard::AccessLogCard(state::Store& store, QWidget* parent)
    : QWidget(parent), renders_(this, [this] { render(); }) {
  setObjectName("access-log");
  // card() sets column_, to which everything below is added.
  widgets::vbox(this)->addWidget(card("log-card", column_));

  QWidget* header = widgets::section_title(QStringLiteral("访问记录"));
  refresh_ = widgets::BtnEl("log-refresh", "刷新").render();
  header->layout()->addWidget(refresh_);
  column_->addWidget(header);

  // Table, pager and address list are built once and stay in the column; drawing only fills, shows
  // or hides them.
  log_table_ = table<LogRowModel>({{cell_head("时间"), 110},
                                   {cell_head("来源 IP"), 130},
                                   {cell_head("客户端")},
                                   {cell_head("调用")},
                                   {cell_head("结果"), 110, true}},
                                  log_rows_, render_log_row);
  column_->addWidget(log_table_);
  // The zeros are only starting values; render_log() sets the real page, page count and "more"
  // state.
  log_pager_ = widgets::pager("log-pager", QStringLiteral("每页 %1 条").arg(kPageSize), 0, 0, false,
                              false, [this](std::uint64_t page) { set_page(page); });
  column_->addWidget(log_pager_);

  ips_header_ = new widgets::ClickBox;
  ips_header_->setObjectName("known-ips");
  auto* ips_row = widgets::hbox(ips_header_, 6, {0, 14, 0, 8});
  ips_chevron_ = widgets::icon(style::Icon::chevron, Role::text_muted, 14);
  ips_row->addWidget(ips_chevron_, 0, Qt::AlignVCenter);
  ips_title_ = summary_text(QString{}, Role::text_muted);
  ips_row->addWidget(ips_title_, 1, Qt::AlignVCenter);
  connect(ips_header_, &widgets::ClickBox::clicked, this, [this] { toggle_ips(); });
  column_->addWidget(ips_header_);
  ip_table_ = table<KnownIpRowModel>({{cell_head("IP")},
                                      {cell_head("首次访问"), 150},
                                      {cell_head("最近访问"), 130},
                                      {cell_head("次数"), 70}},
                                     ip_rows_, render_ip_row);
  column_->addWidget(ip_table_);
  ip_pager_ = widgets::pager("ip-pager", QString{}, 0, 0, false, false,
                             [this](std::uint64_t page) { set_ip_page(page); });
  column_->addWidget(ip_pager_);

  auto* footnote = new widgets::Box(top_border());
  QLabel* footnote_text = widgets::hint(QString::fromUtf8(kFootnote));
  footnote_text->setWordWrap(true);
  widgets::vbox(footnote, 0, {0, 12, 0, 0})->addWidget(footnote_text);
  auto* footnote_holder = new QWidget;
  widgets::vbox(footnote_holder, 0, {0, 14, 0, 0})->addWidget(footnote);
  column_->addWidget(footnote_holder);

  // Relative times stay current with the Store's tick.
  connect(&store, &state::Store::changed, this, [this] { renders_.request(); });
  // Loading before drawing means the first drawing already sees loading_ set: the refresh button
  // is disabled and the body shows its loading text.
  reload();
  render();
}

// Only the last cursor counts, because earlier ones lead to pages that are already held. An empty
// cursor marks the end of the log.
bool AccessLogCard::more() const { return !cursors_.empty() && cursors_.back().has_value(); }

// The pages on view stay until the reply arrives, so a failed refresh leaves them in place below
// the error. A call during any load, including one started by set_page(), does nothing.
void AccessLogCard::reload() {
  if (loading_) return;
  loading_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [] { return api::get_access_log(kPageSize, std::nullopt); },
      [](AccessLogCard& card, std::expected<api::AccessLog, api::ApiError> result) {
        card.on_loaded(std::move(result));
      });
}

void AccessLogCard::on_loaded(std::expected<api::AccessLog, api::ApiError> result) {
  loading_ = false;
  if (!result) {
    // As this handler serves only the first page, a 404 here is taken as a core without an access
    // log, and the card hides.
    if (result.error().status == 404) {
      unsupported_ = true;
    } else {
      error_ = result.error().message;
    }
    renders_.request();
    return;
  }
  loaded_ = true;
  // The core may leave out the daily totals and the address list; they then count as zero and as
  // empty.
  requests_24h_ = result->last_24h ? result->last_24h->requests : 0;
  denied_24h_ = result->last_24h ? result->last_24h->denied : 0;
  known_ips_ = std::move(result->known_ips).value_or(std::vector<api::KnownIp>{});
  retention_days_ = result->retention_days;
  // Both lists are cut to one entry together, since cursors_[i] belongs to pages_[i]. The two page
  // numbers return to 0 because the old ones may lie beyond the new data.
  pages_.assign(1, std::move(result->items));
  cursors_.assign(1, result->next_before);
  page_ = 0;
  ip_page_ = 0;
  renders_.request();
}

// With pages 0 to 2 held, page 1 shows at once, page 3 is requested if the last cursor is set, and
// page 4 is ignored. While a request runs page_ does not move to the new page, so the current one
// stays on view.
void AccessLogCard::set_page(std::size_t page) {
  if (page < pages_.size()) {
    page_ = page;
    renders_.request();
    return;
  }
  if (pages_.empty() || !more() || page != pages_.size() || loading_) return;
  loading_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [before = *cursors_.back()] { return api::get_access_log(kPageSize, before); },
      [page](AccessLogCard& card, std::expected<api::AccessLog, api::ApiError> result) {
        card.on_more_loaded(page, std::move(result));
      });
}

// While loading_ is set no other request can change pages_, so `page` still equals its size and
// the appended page lands at that index. After a failure the cursor remains, and the same page can
// be asked for again.
void AccessLogCard::on_more_loaded(std::size_t page,
                                   std::expected<api::AccessLog, api::ApiError> result) {
  loading_ = false;
  if (!result) {
    error_ = result.error().message;
  } else if (!result->items.empty()) {
    pages_.push_back(std::move(result->items));
    cursors_.push_back(result->next_before);
    page_ = page;
  } else {
    // An empty reply means the log ended exactly at the last page held. Nothing is appended and
    // page_ stays; dropping the cursor makes more() false, so the empty page is not requested
    // again.
    cursors_.back().reset();
  }
  renders_.request();
}

// ip_page_ is left as it is, so closing and reopening the list returns to the same page until a
// reload.
void AccessLogCard::toggle_ips() {
  show_ips_ = !show_ips_;
  renders_.request();
}

void AccessLogCard::set_ip_page(std::size_t page) {
  ip_page_ = page;
  renders_.request();
}

void AccessLogCard::render() {
  setVisible(!unsupported_);
  refresh_->set_el(widgets::BtnEl("log-refresh", "刷新")
                       .icon(style::Icon::refresh)
                       .kind(widgets::BtnKind::Secondary)
                       .small()
                       .disabled(loading_)
                       .on_click([this] { reload(); }));
  error_section_.place(column_, kLogErrorAt, error_,
                       [](const std::string& e) { return card_error("log-error", e); });
  // There is no summary until a first load succeeds, so zeros are not shown as if they had been
  // counted.
  summary_.place(column_, kLogSummaryAt,
                 loaded_ ? std::optional<Summary>(Summary{requests_24h_, denied_24h_,
                                                          known_ips_.size(), retention_days_})
                         : std::nullopt,
                 render_summary<Summary>);
  // One clock reading serves both tables, so their relative times agree within a drawing.
  const std::int64_t now_ms = Runtime::current().clock().wall_ms();
  render_log(now_ms);
  render_known_ips(now_ms);
}

void AccessLogCard::render_log(std::int64_t now_ms) {
  // The bounds test comes before the indexing. An empty log is held as one empty page: page_ 0 is
  // below size 1, but the page has no entries, so the body is Empty and not Rows.
  const bool rows = loaded_ && page_ < pages_.size() && !pages_[page_].empty();
  const Body body = !loaded_ ? Body::Loading : rows ? Body::Rows : Body::Empty;
  body_.place(column_, kLogBodyAt, body, [](Body b) -> QWidget* {
    if (b == Body::Loading) return widgets::empty_state(QStringLiteral("加载中…"));
    // The rows have their own table widget, so nothing is put in the placeholder's position.
    if (b == Body::Rows) return nullptr;
    QLabel* hint = widgets::hint(
        QStringLiteral("还没有访问记录。AI 助手通过 MCP 地址使用这台电脑时，会记录在这里。"));
    auto* holder = new QWidget;
    widgets::vbox(holder, 0, {0, 4, 0, 12})->addWidget(hint);
    return holder;
  });
  std::vector<widgets::KeyedRows<LogRowModel>::Row> models;
  if (rows) {
    const std::vector<api::AccessItem>& items = pages_[page_];
    for (std::size_t i = 0; i < items.size(); ++i) {
      const api::AccessItem& item = items[i];
      // The first value is the row's key, the braces after it the model. The last flag is true for
      // the final entry only: with 20 entries, at i = 19.
      models.push_back(
          {item.at,
           {item.at, text::relative_time(item.at, now_ms), item.ip,
            item.client.value_or(std::string(text::kUnknownValue)), text::access_call(item),
            text::access_result(item), i + 1 == items.size()}});
    }
  }
  // Also runs without rows, so entries of an earlier drawing are cleared before the table is
  // hidden.
  log_rows_->sync(std::move(models));
  log_table_->setVisible(rows);
  log_pager_->setVisible(loaded_);
  // The count is the number of pages read so far, not the size of the whole log; more() tells the
  // pager whether another page can be asked for.
  log_pager_->set_state(QStringLiteral("每页 %1 条").arg(kPageSize), page_, pages_.size(), more());
}

void AccessLogCard::render_known_ips(std::int64_t now_ms) {
  const bool any = !known_ips_.empty();
  ips_header_->setVisible(any);
  ips_chevron_->set_turned(show_ips_);
  ips_title_->setText(QStringLiteral("全部来源 IP（%1）").arg(known_ips_.size()));
  // Turns the wanted page into a range of known_ips_. A window with first 20 and size 3 gives the
  // entries 20 to 22, and 22 is marked as last.
  const widgets::PageWindow window = widgets::page_window(known_ips_.size(), ip_page_, kIpsPerPage);
  std::vector<widgets::KeyedRows<KnownIpRowModel>::Row> models;
  // While the list is closed the models stay empty, so the sync below removes its rows.
  if (show_ips_) {
    for (std::size_t i = window.first; i < window.first + window.size; ++i) {
      const api::KnownIp& ip = known_ips_[i];
      models.push_back({ip.ip,
                        {ip.ip, text::format_local_time(ip.first_seen),
                         text::relative_time(ip.last_seen, now_ms), ip.hits,
                         i + 1 == window.first + window.size}});
    }
  }
  ip_rows_->sync(std::move(models));
  ip_table_->setVisible(show_ips_ && any);
  ip_pager_->setVisible(show_ips_ && window.count > 1);
  // The pager is given the page from the window, not ip_page_, so its number matches the rows
  // above it.
  ip_pager_->set_state(QStringLiteral("共 %1 个").arg(known_ips_.size()), window.shown,
                       window.count, false);
}

}  // namespace halvane::ui::pages::settings
