/*
 * Builds the paging row and computes which rows a page covers. A click only passes the wanted page
 * number to the callback; page_ and the labels stay as they are until the owner answers with
 * set_state, which derives the buttons' states and the page text from the values given.
 * page_window works apart from the widget, on plain numbers.
 */
#include "ui/widgets/pager.hpp"

#include <QLabel>
#include <algorithm>

#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"

namespace widgets {
namespace {

constexpr style::Face kTextFace{12.5};

BoxLook pager_look() {
  BoxLook look;
  look.fill = Fill{style::Role::raised};
  look.border = style::Role::border;
  look.border_sides = kTop;
  return look;
}

// Used for the first build and again for each later state, so the button keeps its id and look and
// differs only in whether it is disabled, as it is on page 0.
widgets::BtnEl latest_el(const QString& prefix, bool at_first) {
  return widgets::BtnEl(prefix + QStringLiteral("-latest"), QStringLiteral("最新"))
      .kind(widgets::BtnKind::Secondary)
      .small()
      .disabled(at_first);
}

}  // namespace

Pager::Pager(const QString& prefix, bool latest, PageFn on_page, QWidget* parent)
    : Box(pager_look(), parent),
      prefix_(prefix),
      on_page_(std::make_shared<PageFn>(std::move(on_page))) {
  setObjectName(prefix);
  auto* layout = hbox(this, 12, {16, 9, 12, 8});
  auto* texts = new QWidget;
  auto* text_row = hbox(texts);
  summary_ = plain_label(QString{});
  style::set_face(summary_, kTextFace);
  set_ink(summary_, style::Role::text_muted);
  text_row->addWidget(summary_, 0, Qt::AlignVCenter);
  note_ = plain_label(QString{});
  style::set_face(note_, kTextFace);
  note_->setObjectName(prefix + QStringLiteral("-note"));
  set_ink(note_, style::Role::text_faint);
  grows(note_);
  text_row->addWidget(note_, 1, Qt::AlignVCenter);
  grows(texts);
  layout->addWidget(texts, 1, Qt::AlignVCenter);

  auto* controls = new QWidget;
  auto* row = hbox(controls, 4);
  if (latest) {
    latest_ = latest_el(prefix, true).on_click([this] { go(0); }).render();
    row->addWidget(latest_, 0, Qt::AlignVCenter);
  }
  prev_ = new IconButton(prefix + QStringLiteral("-prev"), style::Icon::chevron_left,
                         QStringLiteral("上一页"), 30);
  prev_->set_inactive_opacity(0.35);
  // page_ is unsigned and page_ - 1 would wrap on page 0; set_state makes the button inactive
  // there.
  connect(prev_, &Mark::activated, this, [this] { go(page_ - 1); });
  row->addWidget(prev_, 0, Qt::AlignVCenter);
  page_text_ = plain_label(QString{});
  style::set_face(page_text_, kTextFace);
  page_text_->setMinimumWidth(52);
  page_text_->setAlignment(Qt::AlignCenter);
  set_ink(page_text_, style::Role::text);
  row->addWidget(page_text_, 0, Qt::AlignVCenter);
  next_ = new IconButton(prefix + QStringLiteral("-next"), style::Icon::chevron,
                         QStringLiteral("下一页"), 30);
  next_->set_inactive_opacity(0.35);
  connect(next_, &Mark::activated, this, [this] { go(page_ + 1); });
  row->addWidget(next_, 0, Qt::AlignVCenter);
  layout->addWidget(controls, 0, Qt::AlignVCenter);
  // Gives the labels and buttons a consistent state before the first real one: "1 / 1" with both
  // arrows inactive.
  set_state(QString{}, 0, 0, false);
}

void Pager::set_state(const QString& summary, std::uint64_t page, std::uint64_t count, bool more,
                      const QString& note) {
  page_ = page;
  count_ = count;
  more_ = more;
  summary_->setText(summary);
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
  // latest_ is null when the pager was built without this button. The description carries the
  // click handler, so it is given again with each state.
  if (latest_) latest_->set_el(latest_el(prefix_, page == 0).on_click([this] { go(0); }));
  prev_->set_inactive(page < 1);
  // With `more`, the last counted page still leads on: page index 4 of 5 shows "5 / 5+" and keeps
  // the button active.
  next_->set_inactive(!(page + 1 < count || more));
  page_text_->setText(page_text());
}

QString Pager::page_text() const {
  return QStringLiteral("%1 / %2%3")
      .arg(page_ + 1)
      .arg(std::max<std::uint64_t>(count_, 1))
      .arg(more_ ? QStringLiteral("+") : QString{});
}

void Pager::go(std::uint64_t page) const {
  // The callback may re-render the view and replace this pager; keep it alive for the call.
  const std::shared_ptr<PageFn> on_page = on_page_;
  (*on_page)(page);
}

Pager* pager(const QString& prefix, const QString& summary, std::uint64_t page, std::uint64_t count,
             bool more, bool latest, Pager::PageFn on_page) {
  auto* p = new Pager(prefix, latest, std::move(on_page));
  p->set_state(summary, page, count, more);
  return p;
}

// per_page must not be 0, as it divides. For 45 items, 20 per page and a stored page 7, count is
// 3, shown is 2, first is 40 and size is 5.
PageWindow page_window(std::size_t items, std::uint64_t page, std::size_t per_page) {
  PageWindow w;
  w.count = (items + per_page - 1) / per_page;
  // Leaves all fields 0 for an empty list, where count - 1 would wrap.
  if (w.count == 0) return w;
  w.shown = std::min(page, w.count - 1);
  w.first = std::size_t(w.shown) * per_page;
  w.size = std::min(per_page, items - w.first);
  return w;
}

}  // namespace widgets
