// Every builder of the toolkit on one page.
#include <QGridLayout>
#include <QLabel>

#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/progress.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"
#include "view_registry.hpp"

namespace gallery_view {
namespace {

using style::Icon;
using style::Role;
using style::Tone;
using widgets::BtnEl;
using widgets::BtnKind;

// The children come in without a parent; adding them to the layout hands them to the row. The
// stretch at the end takes up the spare width, so they keep their own sizes and sit at the left.
QWidget* row_of(std::initializer_list<QWidget*> children, int gap = 8) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, gap);
  for (QWidget* child : children) layout->addWidget(child, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return row;
}

// Takes over the content through the layout. The margin of 1 on each side keeps the content off
// the very edge of the box, where its border runs.
widgets::Box* card(QWidget* content) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  auto* box = new widgets::Box(look);
  widgets::vbox(box, 0, {1, 1, 1, 1})->addWidget(content);
  return box;
}

// One grid row for each kind and one column for each state: with icon, small, disabled, loading.
// Reading down a column compares the kinds in the same state.
QWidget* buttons() {
  auto* grid_holder = new QWidget;
  auto* grid = new QGridLayout(grid_holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  const std::pair<BtnKind, const char*> kinds[] = {
      {BtnKind::Primary, "主要"}, {BtnKind::Secondary, "次要"}, {BtnKind::Danger, "删除"}};
  int r = 0;
  for (const auto& [kind, label] : kinds) {
    // The number of the kind is joined to a letter for the column, so the twelve buttons get
    // twelve different ids.
    const QString id = QString::number(static_cast<int>(kind));
    grid->addWidget(BtnEl("b" + id, label).kind(kind).icon(Icon::plus).render(), r, 0);
    grid->addWidget(BtnEl("s" + id, "小按钮").kind(kind).small().render(), r, 1);
    grid->addWidget(BtnEl("d" + id, "已停用").kind(kind).disabled().render(), r, 2);
    grid->addWidget(BtnEl("l" + id, "保存中").kind(kind).loading().icon(Icon::check).render(), r,
                    3);
    ++r;
  }
  // r is 3 after the loop, the first free row, and the button spans all four columns to show its
  // full width.
  grid->addWidget(BtnEl("full", "登录并继续").full_width().render(), r, 0, 1, 4);
  return grid_holder;
}

QWidget* icons() {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  // Casting the index works only while the Icon values run from 0 without gaps up to kIconCount.
  // Fifteen icons fill a row, so index 17 lands in row 1, column 2. An icon counted in kIconCount
  // appears here without a change to this code.
  for (std::size_t i = 0; i < style::kIconCount; ++i) {
    grid->addWidget(widgets::icon(static_cast<Icon>(i), Role::text, 20), int(i / 15), int(i % 15));
  }
  return holder;
}

QWidget* pills_and_badges() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 8);
  // Five tones side by side. The last argument of the pills and of the badges takes both values
  // across the row, so both forms can be compared.
  layout->addWidget(row_of({widgets::status_pill("在线", Tone::Ok, true),
                            widgets::status_pill("连接中", Tone::Warn, true),
                            widgets::status_pill("已断开", Tone::Err, true),
                            widgets::status_pill("信息", Tone::Info, false),
                            widgets::status_pill("未知", Tone::Neutral, true),
                            widgets::count_badge("12", true), widgets::count_badge("3", false)}));
  return column;
}

// Switches and checkboxes appear on, off, and on while disabled; the radio appears in its two
// states. The wider gap of 12 replaces the default of row_of.
QWidget* controls() {
  return row_of(
      {widgets::toggle_switch("sw-on", true, false), widgets::toggle_switch("sw-off", false, false),
       widgets::toggle_switch("sw-dis", true, true), widgets::checkbox(true, false),
       widgets::checkbox(false, false), widgets::checkbox(true, true), widgets::radio(true),
       widgets::radio(false), widgets::spinner("g-spin", Role::accent, 16),
       widgets::icon_btn("g-copy", Icon::copy, "复制"), widgets::link("g-link", "查看文档")},
      12);
}

QWidget* rows() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column);
  layout->addWidget(widgets::setting_row("开机时启动", "登录后自动在菜单栏运行",
                                         widgets::toggle_switch("autostart", true, false), true));
  // nullopt gives a row with a title alone, next to the one above that has a description too.
  layout->addWidget(widgets::setting_row("允许执行命令", std::nullopt,
                                         widgets::toggle_switch("allow", false, false), false));
  layout->addWidget(
      widgets::kv_rows({{"版本", widgets::mono_text("0.0.55", 12)},
                        {"设备名称", widgets::inked_label("我的电脑", {13}, style::Role::text)}}));
  auto* list = new QWidget;
  auto* list_layout = widgets::vbox(list);
  for (int i = 0; i < 3; ++i) {
    // Only the first row gets the flag, so it can be compared with the two plain ones. Ids count
    // from 0 and labels from 1: proj-0 is labelled as project 1.
    auto* row = widgets::list_row(QStringLiteral("proj-%1").arg(i), i == 0);
    // list_row has to return a row that already has a layout, since its content is added through
    // that layout and then belongs to the row.
    row->layout()->addWidget(widgets::icon_tile(Icon::folder));
    row->layout()->addWidget(
        widgets::inked_label(QStringLiteral("项目 %1").arg(i + 1), {14, 500}, Role::text));
    list_layout->addWidget(row);
  }
  layout->addWidget(card(list));
  return column;
}

QWidget* texts() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 6);
  layout->addWidget(widgets::group_label("文本", false));
  layout->addWidget(widgets::muted_text("次要说明文字 muted text"));
  layout->addWidget(widgets::hint("提示:可以直接复制这段文字"));
  layout->addWidget(row_of(
      {widgets::inked_label("行内代码", {13}, Role::text), widgets::code_inline("npm run dev")}));
  layout->addWidget(widgets::code_block("halvane-core --data-dir ~/Library/Halvane"));
  // Five lines of indented JSON, where the code block above has a single line, so the area's
  // handling of line breaks shows.
  layout->addWidget(
      widgets::code_area("g-code", "{\n  \"mcpServers\": {\n    \"files\": {}\n  }\n}", 90));
  layout->addWidget(widgets::group_label("出错了", true));
  return column;
}

// The callouts differ in tone and in their last argument: a null one has no action, while the
// warning carries a button.
QWidget* feedback() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 8);
  layout->addWidget(widgets::callout(Tone::Ok, QString("已保存。"), nullptr));
  layout->addWidget(
      widgets::callout(Tone::Warn, QString("远程访问已暂停,AI 助手暂时无法访问这台电脑。"),
                       BtnEl("resume", "恢复").small().kind(BtnKind::Secondary).render()));
  layout->addWidget(widgets::callout(Tone::Err, QString("连接失败:本机服务未响应"), nullptr));
  layout->addWidget(widgets::callout(Tone::Neutral, QString("普通提示"), nullptr));
  // The two bars show the two cases of the value: a known progress of 62, and nullopt for work
  // whose progress is not known.
  layout->addWidget(widgets::progress_bar("g-bar", 62.0f));
  layout->addWidget(widgets::progress_bar("g-run", std::nullopt));
  return column;
}

QWidget* choices() {
  // The control is a template over its key type, so an enum local to this function is enough. The
  // third item leaves out its count and shows a segment without one.
  enum class F { All, Cmd, File };
  const std::vector<widgets::SegmentItem<F>> items = {
      {"全部", F::All, Icon::activity, "128"},
      {"命令", F::Cmd, Icon::terminal, "7"},
      {"文件", F::File, Icon::file},
  };
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 8);
  // The same items twice, with a different selection and the opposite last flag. The callbacks are
  // empty, so choosing a segment changes nothing outside the control.
  layout->addWidget(row_of({widgets::segmented<F>(
                                "g-seg", items, F::Cmd, [](F) {}, true),
                            widgets::segmented<F>(
                                "g-seg-c", items, F::All, [](F) {}, false)}));
  layout->addWidget(widgets::form_field(
      "电脑名称", widgets::text_input("g-name", "例如:我的 MacBook"), "会显示在设备列表中"));
  // The text and the numbers have to agree: at 20 a page, 42 entries need 3 pages, and entries
  // 21–40 are on the second, which is index 1 counted from 0.
  layout->addWidget(card(widgets::pager("act-pager", "共 42 条,第 21–40 条", 1, 3, false, true,
                                        [](std::uint64_t) {})));
  return column;
}

QWidget* empties() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column);
  layout->addWidget(card(widgets::empty_state("暂无项目")));
  layout->addWidget(
      card(widgets::empty_hero(Icon::plug, "还没有 MCP 服务", "添加后,AI 助手可以调用这些工具。",
                               BtnEl("add", "添加服务").icon(Icon::plus).render())));
  return column;
}

// The overlay is no part of a layout, so it gives the host no height; without the fixed 270 the
// section could shrink to nothing in the page's column.
QWidget* dialog() {
  auto* host = new QWidget;
  host->setFixedHeight(270);
  auto parts = widgets::modal("g-modal", Icon::trash, true, "删除这台电脑?", "删除后需要重新登录");
  auto* body =
      widgets::inked_label("这台电脑上的项目设置会保留。\n\n确定删除?", {13.5}, Role::text);
  body->setWordWrap(true);
  parts.body_layout->addWidget(body);
  widgets::modal_footer(parts, {BtnEl("g-no", "取消").kind(BtnKind::Secondary).render(),
                                BtnEl("g-yes", "删除").kind(BtnKind::Danger).render()});
  // The dialog goes into the overlay and the overlay into the host, so one chain of parents owns
  // everything and it goes away with the page.
  parts.overlay->set_content(parts.dialog);
  parts.overlay->setParent(host);
  return host;
}

// No Store or core is behind these widgets, so the page is returned as it is and not through held,
// which the views with a ViewState use.
std::unique_ptr<QWidget> gallery() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::bg};
  auto page = std::make_unique<widgets::Box>(look);
  auto* layout = widgets::vbox(page.get(), 14, {28, 24, 28, 28});
  layout->addWidget(widgets::page_header_actions(
      "组件一览", "所有样式构件在当前主题下的样子",
      BtnEl("g-act", "刷新").small().kind(BtnKind::Secondary).icon(Icon::refresh).render()));
  // Appends a title and its content, so the order of the calls below is the order on the page. It
  // captures by reference and must not outlive this function.
  auto section = [&](const QString& title, QWidget* content) {
    layout->addWidget(widgets::section_title(title));
    layout->addWidget(content);
  };
  section("按钮", buttons());
  section("状态与徽标", pills_and_badges());
  section("控件", controls());
  section("图标", icons());
  section("行", rows());
  section("文字", texts());
  section("提示与进度", feedback());
  section("选择与分页", choices());
  section("空状态", empties());
  section("对话框", dialog());
  return page;
}

[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("gallery", {gallery, QSize(760, 900)});

}  // namespace
}  // namespace gallery_view
