// Every builder of the toolkit on one page.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/style/btn.hpp"
#include "ui/style/controls.hpp"
#include "ui/style/layout.hpp"
#include "ui/style/modal.hpp"
#include "ui/style/pager.hpp"
#include "ui/style/rows.hpp"
#include "ui/style/text.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/progress.hpp"
#include "view_registry.hpp"

namespace {

using style::BtnEl;
using style::BtnKind;
using style::Icon;
using style::Role;
using style::Tone;

QWidget* row_of(std::initializer_list<QWidget*> children, int gap = 8) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, gap);
  for (QWidget* child : children) layout->addWidget(child, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return row;
}

widgets::Box* card(QWidget* content) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  auto* box = new widgets::Box(look);
  widgets::vbox(box, 0, {1, 1, 1, 1})->addWidget(content);
  return box;
}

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
    const QString id = QString::number(static_cast<int>(kind));
    grid->addWidget(BtnEl("b" + id, label).kind(kind).icon(Icon::plus).render(), r, 0);
    grid->addWidget(BtnEl("s" + id, "小按钮").kind(kind).small().render(), r, 1);
    grid->addWidget(BtnEl("d" + id, "已停用").kind(kind).disabled().render(), r, 2);
    grid->addWidget(BtnEl("l" + id, "保存中").kind(kind).loading().icon(Icon::check).render(), r,
                    3);
    ++r;
  }
  grid->addWidget(BtnEl("full", "登录并继续").full_width().render(), r, 0, 1, 4);
  return grid_holder;
}

QWidget* icons() {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  for (std::size_t i = 0; i < style::kIconCount; ++i) {
    grid->addWidget(style::icon(static_cast<Icon>(i), Role::text, 20), int(i / 15), int(i % 15));
  }
  return holder;
}

QWidget* pills_and_badges() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 8);
  layout->addWidget(row_of(
      {style::status_pill("在线", Tone::Ok, true), style::status_pill("连接中", Tone::Warn, true),
       style::status_pill("已断开", Tone::Err, true), style::status_pill("信息", Tone::Info, false),
       style::status_pill("未知", Tone::Neutral, true), style::count_badge("12", true),
       style::count_badge("3", false)}));
  return column;
}

QWidget* controls() {
  return row_of(
      {style::toggle_switch("sw-on", true, false), style::toggle_switch("sw-off", false, false),
       style::toggle_switch("sw-dis", true, true), style::checkbox(true, false),
       style::checkbox(false, false), style::checkbox(true, true), style::radio(true),
       style::radio(false), style::spinner("g-spin", Role::accent, 16),
       style::icon_btn("g-copy", Icon::copy, "复制"), style::link("g-link", "查看文档")},
      12);
}

QWidget* rows() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column);
  layout->addWidget(style::setting_row("开机时启动", "登录后自动在菜单栏运行",
                                       style::toggle_switch("autostart", true, false), true));
  layout->addWidget(style::setting_row("允许执行命令", std::nullopt,
                                       style::toggle_switch("allow", false, false), false));
  layout->addWidget(style::kv_rows(
      {{"版本", style::mono_text("0.0.55", 12)}, {"设备名称", widgets::plain_label("我的电脑")}}));
  auto* list = new QWidget;
  auto* list_layout = widgets::vbox(list);
  for (int i = 0; i < 3; ++i) {
    auto* row = style::list_row(QStringLiteral("proj-%1").arg(i), i == 0);
    row->layout()->addWidget(style::icon_tile(Icon::folder));
    row->layout()->addWidget(widgets::plain_label(QStringLiteral("项目 %1").arg(i + 1)));
    list_layout->addWidget(row);
  }
  layout->addWidget(card(list));
  return column;
}

QWidget* texts() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 6);
  layout->addWidget(style::group_label("文本", false));
  layout->addWidget(style::muted_text("次要说明文字 muted text"));
  layout->addWidget(style::hint("提示:可以直接复制这段文字"));
  layout->addWidget(row_of({widgets::plain_label("行内代码"), style::code_inline("npm run dev")}));
  layout->addWidget(style::code_block("halvane-core --data-dir ~/Library/Halvane"));
  layout->addWidget(
      style::code_area("g-code", "{\n  \"mcpServers\": {\n    \"files\": {}\n  }\n}", 90));
  layout->addWidget(style::group_label("出错了", true));
  return column;
}

QWidget* feedback() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 8);
  layout->addWidget(style::callout(Tone::Ok, QString("已保存。"), nullptr));
  layout->addWidget(
      style::callout(Tone::Warn, QString("远程访问已暂停,AI 助手暂时无法访问这台电脑。"),
                     BtnEl("resume", "恢复").small().kind(BtnKind::Secondary).render()));
  layout->addWidget(style::callout(Tone::Err, QString("连接失败:本机服务未响应"), nullptr));
  layout->addWidget(style::callout(Tone::Neutral, QString("普通提示"), nullptr));
  layout->addWidget(style::progress_bar("g-bar", 62.0f));
  layout->addWidget(style::progress_bar("g-run", std::nullopt));
  return column;
}

QWidget* choices() {
  enum class F { All, Cmd, File };
  const std::vector<style::SegmentItem<F>> items = {
      {"全部", F::All, Icon::activity, "128"},
      {"命令", F::Cmd, Icon::terminal, "7"},
      {"文件", F::File, Icon::file},
  };
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column, 8);
  layout->addWidget(row_of({style::segmented<F>(
                                "g-seg", items, F::Cmd, [](F) {}, true),
                            style::segmented<F>(
                                "g-seg-c", items, F::All, [](F) {}, false)}));
  auto* field = new QLineEdit;
  field->setPlaceholderText("例如:我的 MacBook");
  layout->addWidget(style::form_field("电脑名称", field, "会显示在设备列表中"));
  layout->addWidget(card(
      style::pager("act-pager", "共 42 条,第 21–40 条", 1, 3, false, true, [](std::uint64_t) {})));
  return column;
}

QWidget* empties() {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column);
  layout->addWidget(card(style::empty_state("暂无项目")));
  layout->addWidget(
      card(style::empty_hero(Icon::plug, "还没有 MCP 服务", "添加后,AI 助手可以调用这些工具。",
                             BtnEl("add", "添加服务").icon(Icon::plus).render())));
  return column;
}

QWidget* dialog() {
  auto* host = new QWidget;
  host->setFixedHeight(270);
  auto parts = style::modal("g-modal", Icon::trash, true, "删除这台电脑?", "删除后需要重新登录");
  auto* body = widgets::plain_label("这台电脑上的项目设置会保留。\n\n确定删除?");
  body->setWordWrap(true);
  widgets::set_ink(body, Role::text);
  parts.dialog_layout->addWidget(body);
  parts.dialog_layout->addWidget(
      style::modal_footer({BtnEl("g-no", "取消").kind(BtnKind::Secondary).render(),
                           BtnEl("g-yes", "删除").kind(BtnKind::Danger).render()}));
  parts.overlay->set_content(parts.dialog);
  parts.overlay->setParent(host);
  return host;
}

std::unique_ptr<QWidget> gallery() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::bg};
  auto page = std::make_unique<widgets::Box>(look);
  auto* layout = widgets::vbox(page.get(), 14, {28, 24, 28, 28});
  layout->addWidget(style::page_header_actions(
      "组件一览", "所有样式构件在当前主题下的样子",
      BtnEl("g-act", "刷新").small().kind(BtnKind::Secondary).icon(Icon::refresh).render()));
  auto section = [&](const QString& title, QWidget* content) {
    layout->addWidget(style::section_title(title));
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
