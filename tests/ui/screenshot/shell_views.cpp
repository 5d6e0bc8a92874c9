// The window's start-up screen and its frame (sidebar, top bar, banners, a dialog and a toast).
#include <QVBoxLayout>
#include <memory>

#include "ui/shell/banners.hpp"
#include "ui/shell/overlays.hpp"
#include "ui/shell/shell.hpp"
#include "ui/shell/sidebar.hpp"
#include "ui/shell/startup_screen.hpp"
#include "ui/shell/top_bar.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace shell_views {
namespace {

using namespace halvane::ui;

// Shows both variants of the start-up screen, one above the other. Equal stretch gives each about
// half the height, some 260 px of the registered 520.
std::unique_ptr<QWidget> startup_view() {
  auto view = std::make_unique<QWidget>();
  auto* layout = widgets::vbox(view.get());
  layout->addWidget(shell::startup_screen(false), 1);
  layout->addWidget(shell::startup_screen(true), 1);
  return view;
}

// Puts the parts together from hand-filled models instead of a running shell, so that a sidebar, a
// breadcrumb and several banners can be shown together whatever the store holds.
std::unique_ptr<QWidget> frame_view(bool collapsed) {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = view_state->add_store();
  shell::SidebarModel side;
  side.collapsed = collapsed;
  side.page = state::PageKind::Home;
  side.active = 3;
  side.pill_label = "已连接";
  side.pill_tooltip = "AI 助手可以连接到这台电脑";
  side.tone = text::Tone::Ok;
  side.account_email = "alice@example.com";
  widgets::BoxLook bg;
  bg.fill = widgets::Fill{style::Role::bg};
  auto view = std::make_unique<widgets::Box>(bg);
  auto* row = widgets::hbox(view.get());
  row->addWidget(shell::render_sidebar(side, store));
  auto* main = new QWidget;
  auto* column = widgets::vbox(main);
  shell::TopBarModel top;
  // Sidebar and top bar each have their own `collapsed`, and both must get the same value; `wide`
  // is its opposite here.
  top.collapsed = collapsed;
  top.crumb = shell::breadcrumb(state::PageKind::Settings, state::SettingsTab::Device);
  top.wide = !collapsed;
  column->addWidget(shell::render_top_bar(top, store, [] {}));
  auto* page = new QWidget;
  auto* page_column = widgets::vbox(page, 0, {32, 26, 32, 44});
  // An announcement, a finished update to 0.0.55 and an offer of 0.0.56 are all set, to show how
  // the banners stack.
  shell::BannerModel banners;
  banners.announcement = "服务将于今晚 23:00 维护 10 分钟。";
  banners.announcement_tone = text::Tone::Warn;
  banners.just_updated.emplace("0.0.55", "修复了若干问题。");
  banners.offer_version = "0.0.56";
  for (QWidget* banner : shell::render_banners(banners, store)) page_column->addWidget(banner);
  // The stretch takes the spare height, so the banners stay at the top.
  page_column->addStretch(1);
  column->addWidget(page, 1);
  row->addWidget(main, 1);
  return held(std::move(view_state), std::move(view));
}

// Four panes of 480 px without spacing make up the registered width of 1920, so another pane needs
// a wider view. The first three show one update in different download states; the last holds a
// confirmation and toasts.
std::unique_ptr<QWidget> dialogs_view() {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = view_state->add_store();
  auto view = std::make_unique<QWidget>();
  auto* layout = widgets::hbox(view.get(), 0);
  state::download::Downloading d;
  d.total = 12163482;
  d.received = 5452595;
  // Progress is set relative to the start, so the elapsed time is four seconds however long the
  // rendering takes. With 5452595 of 12163482 bytes received, the download stands at about 45 %.
  d.last_progress = d.started + std::chrono::seconds(4);
  for (const state::DownloadState& dl :
       {state::DownloadState(state::download::Idle{}), state::DownloadState(d),
        // The updater's longest failure text must wrap inside the box.
        state::DownloadState(state::download::Failed{QStringLiteral(
            "Halvane "
            "现在是从下载文件夹或安装包里直接打开的。请先把它拖到「应用程序」文件夹，从那里打开后"
            "再更新。")})}) {
    auto* pane = new QWidget;
    pane->setMinimumSize(480, 420);
    QWidget* dialog = shell::render_update_dialog(
        shell::update_dialog_model(
            {QStringLiteral("0.0.56"), QStringLiteral("0.0.55"), QStringLiteral("更快的连接。")},
            dl),
        store, {});
    // The pane has no layout, so the dialog needs an explicit geometry that fills it. As its
    // parent, the pane also owns the dialog.
    dialog->setParent(pane);
    dialog->setGeometry(0, 0, 480, 420);
    layout->addWidget(pane);
  }
  auto* pane = new QWidget;
  pane->setMinimumSize(480, 420);
  const shell::ConfirmModel prompt{QStringLiteral("删除项目"),
                                   QStringLiteral("项目文件不会被删除。"), QStringLiteral("删除"),
                                   true};
  QWidget* confirm = shell::render_confirm_dialog(prompt, store);
  confirm->setParent(pane);
  confirm->setGeometry(0, 0, 480, 420);
  const shell::ToastsModel toasts{
      {QStringLiteral("已复制"), 1, state::ToastKind::Success},
      {QStringLiteral("连接失败：后台服务没有响应"), 2, state::ToastKind::Error}};
  QWidget* stack = shell::render_toasts(toasts);
  // Added after the confirmation, so it is stacked above it in the same pane.
  stack->setParent(pane);
  // Leaves 20 px to the right and below: x is 480 - 20 - 300 = 160, and a stack 100 px high would
  // start at y = 300.
  stack->setGeometry(QRect(QPoint(480 - 20 - 300, 420 - 20 - stack->sizeHint().height()),
                           QSize(300, stack->sizeHint().height())));
  layout->addWidget(pane);
  return held(std::move(view_state), std::move(view));
}

// The real shell of a signed-in, registered computer, in the theme being rendered.
std::unique_ptr<QWidget> window_view() {
  // Uses the store and the shell itself, unlike frame_view, so what appears follows from the
  // status, the toast and the theme set here.
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = view_state->add_store();
  auto view = std::make_unique<QWidget>();
  // The store's theme is taken from the installed palette, so the palette must be in place before
  // this builder runs. Otherwise the shell could put its own theme over the one being rendered.
  store.set_theme(style::pal().is_dark ? style::ThemeMode::Dark : style::ThemeMode::Light);
  api::Status status;
  status.runtime = "ready";
  status.tunnel = "online";
  status.logged_in = true;
  status.device_registered = true;
  store.apply_status(status);
  store.push_toast(QStringLiteral("已复制"), state::ToastKind::Success);
  // The variable can share its name with the namespace, because lookup in front of `::` ignores
  // variables.
  auto* shell = new shell::Shell(store, view.get());
  widgets::vbox(view.get())->addWidget(shell);
  // The shell themes the window it stands in; here that is the harness's window, themed already.
  view->setStyleSheet({});
  // Rendered directly, as this builder runs no event loop that would do it later.
  shell->render_now();
  return held(std::move(view_state), std::move(view));
}

// The && chain stops at the first name that is already taken, leaving the views after it
// unregistered. None of these names is in placed_views(), so they are rendered at the sizes given
// here and cannot be asked for with "@720" or "@1120". frame_view needs a lambda to fix its
// argument.
[[maybe_unused]] const bool registered =
    register_screenshot_view("shell-window", {window_view, QSize(1120, 760)}) &&
    register_screenshot_view("shell-startup", {startup_view, QSize(720, 520)}) &&
    register_screenshot_view("shell-frame", {[] { return frame_view(false); }, QSize(1120, 760)}) &&
    register_screenshot_view("shell-frame-collapsed",
                             {[] { return frame_view(true); }, QSize(800, 520)}) &&
    register_screenshot_view("shell-dialogs", {dialogs_view, QSize(1920, 420)});

}  // namespace
}  // namespace shell_views
