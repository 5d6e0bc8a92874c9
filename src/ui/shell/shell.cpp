/*
 * Runs the window's root view, which shows a startup screen, the first-run flow or the framed
 * pages, with overlays above them. A store change calls sync_page, which creates or retires the
 * page and onboarding objects and then requests a render. Rendering picks the screen and compares
 * fresh models with those last shown, so only parts whose model differs are rebuilt. Resizing
 * repeats the frame and overlay steps, since both depend on the size. Key presses arrive through
 * an application-wide event filter.
 */
#include "ui/shell/shell.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>

#include "ui/shell/overlays.hpp"
#include "ui/shell/preview_mode.hpp"
#include "ui/shell/startup_screen.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/replace_widget.hpp"

namespace halvane::ui::shell {
namespace {

using state::download::Failed;
using state::download::Idle;

// The view whose control, key or reply led here may still be handling it.
void retire(std::unique_ptr<QWidget> view) {
  // Ownership leaves the unique_ptr here; an empty one is ignored, so callers need not test it.
  if (view) widgets::retire(view.release());
}

// Replaces `old` in its layout with `next`, which goes first when there was none.
void swap_in(QBoxLayout* layout, QWidget*& old, QWidget* next) {
  if (old) {
    widgets::replace_in_layout(layout, old, next);
  } else {
    layout->insertWidget(0, next);
    widgets::show_in_layout(next);
  }
  // The pointer is taken by reference, so this updates the caller's member.
  old = next;
}

}  // namespace

bool pages_ready(const state::StoreState& state) {
  // Being logged in with a registered device is not enough: onboarding_hold or registration_sent
  // keeps the first-run flow up, and preview mode does so whatever the status says.
  return !preview_mode() && state.status && state.status->logged_in &&
         state.status->device_registered && !state.onboarding_hold && !state.registration_sent;
}

// Goes through the layers from the top down, in reverse of the order place_overlays raises them,
// so one Escape answers one layer. A busy modal swallows the key without closing. An update dialog
// that is downloading or installing does not count as dismissible, and the key is then counted by
// the store.
void dismiss_on_escape(state::Store& store) {
  const state::StoreState& s = store.state();
  if (s.confirm) {
    store.answer_confirm_no();
  } else if (s.modal) {
    if (!s.modal_busy) store.close_modal();
  } else if (s.update_modal_open && (std::holds_alternative<Idle>(s.download) ||
                                     std::holds_alternative<Failed>(s.download))) {
    store.postpone_update();
  } else {
    store.count_escape();
  }
}

Shell::Shell(state::Store& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      update_actions_(store_update_actions(store)),
      render_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("root"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  screens_ = new QStackedLayout(this);
  startup_ = startup_screen(false);
  onboarding_screen_ = new QWidget;
  // Creates the layout that sync_page later fetches with layout() to add the onboarding page.
  widgets::vbox(onboarding_screen_);
  frame_ = new QWidget;
  frame_->setObjectName(QStringLiteral("frame"));
  frame_row_ = widgets::hbox(frame_);
  auto* main = new QWidget;
  main_column_ = widgets::vbox(main);
  widgets::grows(main);
  page_host_ = new QScrollArea;
  page_host_->setObjectName(QStringLiteral("main"));
  page_host_->setWidgetResizable(true);
  page_host_->setFrameShape(QFrame::NoFrame);
  page_host_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  widgets::BoxLook host_look;
  host_look.fill = widgets::Fill{style::Role::bg};
  auto* host_content = new widgets::Box(host_look);
  auto* centring = widgets::hbox(host_content);
  page_column_holder_ = new QWidget;
  page_column_holder_->setObjectName(QStringLiteral("page-column"));
  page_column_ = widgets::vbox(page_column_holder_, 0, {32, 26, 32, 44});
  // This stretch stays the last item of the column: banners are inserted from index 0 and the page
  // just before the stretch.
  page_column_->addStretch(1);
  // The stretches have factor 0, so the column takes the full width until it meets the maximum set
  // in render_frame; what remains is split between both sides and centres it.
  centring->addStretch(0);
  centring->addWidget(page_column_holder_, 1);
  centring->addStretch(0);
  page_host_->setWidget(host_content);
  // The strip of the page's scroll bar shows the page's colour, not the window's.
  auto* host_backdrop = new widgets::Box(host_look);
  widgets::vbox(host_backdrop)->addWidget(page_host_);
  main_column_->addWidget(host_backdrop, 1);
  frame_row_->addWidget(main, 1);
  for (QWidget* screen : {startup_, onboarding_screen_, frame_}) screens_->addWidget(screen);
  // A filter on the application sees a key press before the focused widget does, so shortcuts work
  // wherever the focus is.
  qApp->installEventFilter(this);
  connect(&store_, &state::Store::changed, this, &Shell::sync_page);
  setFocus();
  // The first pass is made by hand, as the connection only reports later changes.
  sync_page();
}

// Ends the filtering before the members used by on_key_down are destroyed.
Shell::~Shell() { qApp->removeEventFilter(this); }

std::optional<state::PageKind> Shell::page_kind() const {
  if (!page_) return std::nullopt;
  return page_->kind;
}

QWidget* Shell::page_view() const { return page_ ? page_->widget.get() : nullptr; }

void Shell::sync_page() {
  if (QWidget* w = window(); w->isWindow()) {
    style::apply_appearance(w, style::theme_mode_from_text(store_.state().prefs.theme));
  }
  const state::StoreState& s = store_.state();
  if (pages_ready(s)) {
    // Moving leaves the member null, so repeated calls do nothing and the flow can be created
    // afresh later.
    retire(std::move(onboarding_));
    // The page is replaced only when its kind changes; other store changes leave the existing one
    // in place.
    if (!page_ || page_->kind != pages::page_kind_from(std::uint8_t(s.page))) {
      pages::PageView next = pages::create_page(s.page, store_);
      // Banners and the stretch come first; the page sits between them.
      if (next.widget) page_column_->insertWidget(page_column_->count() - 1, next.widget.get());
      if (page_) retire(std::move(page_->widget));
      page_ = std::move(next);
      // The scroll area outlives its pages, so without this a new page would open at the old one's
      // position.
      page_host_->verticalScrollBar()->setValue(0);
      page_host_->horizontalScrollBar()->setValue(0);
    }
  } else {
    if (page_) retire(std::move(page_->widget));
    page_.reset();
    // Without a status neither page nor onboarding exists, and render shows the startup screen.
    if (s.status && !onboarding_) {
      onboarding_ = pages::create_onboarding_page(store_, preview_mode());
      onboarding_screen_->layout()->addWidget(onboarding_.get());
    }
  }
  render_.request();
}

void Shell::render_now() { render(); }

void Shell::render() {
  const state::StoreState& s = store_.state();
  if (!s.status) {
    // Rebuilt only when the failure flag flips. The new screen takes the old one's index before
    // the old one is deleted.
    if (startup_failed_shown_ != s.status_failed) {
      QWidget* next = startup_screen(s.status_failed);
      screens_->insertWidget(screens_->indexOf(startup_), next);
      delete startup_;
      startup_ = next;
      startup_failed_shown_ = s.status_failed;
    }
    show_screen(startup_);
  } else if (onboarding_ && !pages_ready(s)) {
    show_screen(onboarding_screen_);
  } else {
    render_frame(s);
    show_screen(frame_);
  }
  render_overlays(s);
}

// Brings sidebar, top bar and banners up to date, each against the model it was last built from.
// The model is stored only after the widgets match it, so an equal model on the next call means
// nothing to do.
void Shell::render_frame(const state::StoreState& s) {
  if (SidebarModel m = sidebar_model(s); m != sidebar_shown_) {
    // An in-place update is tried first; if update_sidebar returns false, or nothing has been
    // shown yet, the sidebar is built anew.
    if (!sidebar_shown_ || !update_sidebar(sidebar_, *sidebar_shown_, m)) {
      swap_in(frame_row_, sidebar_, render_sidebar(m, store_));
    }
    sidebar_shown_ = std::move(m);
  }
  // The window's whole content width decides the search control's shape.
  if (TopBarModel m = top_bar_model(s, width()); m != top_bar_shown_) {
    // The width is an input to this model, so a resize alone can replace the bar.
    swap_in(main_column_, top_bar_, render_top_bar(m, store_, [this] { open_palette(); }));
    top_bar_shown_ = std::move(m);
  }
  if (BannerModel m = banner_model(s); m != banners_shown_) {
    // Deleting a widget also takes it out of its layout, so the new banners can start at index 0.
    // With two banners they hold 0 and 1, the page 2 and the stretch 3.
    for (QWidget* banner : banners_) delete banner;
    banners_ = render_banners(m, store_);
    for (std::size_t i = 0; i < banners_.size(); ++i) {
      page_column_->insertWidget(int(i), banners_[i]);
      widgets::show_in_layout(banners_[i]);
    }
    banners_shown_ = std::move(m);
  }
  page_column_holder_->setMaximumWidth(s.page == state::PageKind::Activity ? 1200 : 1000);
}

void Shell::render_overlays(const state::StoreState& s) {
  if (auto m = update_dialog_model(s); m != update_shown_) {
    delete update_dialog_;
    if (m) {
      update_dialog_ = render_update_dialog(*m, store_, update_actions_);
      update_dialog_->setParent(this);
    }
    update_shown_ = std::move(m);
  }
  // The store supplies this widget ready-made. It is compared by address and only adopted as a
  // child here, not built or deleted.
  if (modal_ != s.modal.data()) {
    modal_ = s.modal.data();
    if (modal_) modal_->setParent(this);
  }
  if (auto m = confirm_model(s); m != confirm_shown_) {
    delete confirm_dialog_;
    if (m) {
      confirm_dialog_ = render_confirm_dialog(*m, store_);
      confirm_dialog_->setParent(this);
    }
    confirm_shown_ = std::move(m);
  }
  if (ToastsModel m = toasts_model(s); m != toasts_shown_) {
    delete toasts_;
    // An empty list leaves no widget at all.
    if (!m.empty()) {
      toasts_ = render_toasts(m);
      toasts_->setParent(this);
    }
    toasts_shown_ = std::move(m);
  }
  // Needed after each change because setParent hides a widget; this step sizes, shows and stacks
  // the layers.
  place_overlays();
}

void Shell::place_overlays() {
  // Each raise() puts its layer above the previous ones, so the list runs from bottom to top, with
  // the toasts above them all.
  for (QWidget* layer : {static_cast<QWidget*>(palette_.data()), update_dialog_.data(),
                         modal_.data(), confirm_dialog_.data()}) {
    if (!layer) continue;
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
  }
  if (toasts_) {
    // In a 1000 by 700 view a toast column of 300 by 50 is placed at (680, 630).
    const QSize size = toasts_->sizeHint().boundedTo(QSize(kToastWidth, height()));
    toasts_->setGeometry(width() - 20 - size.width(), height() - 20 - size.height(), size.width(),
                         size.height());
    toasts_->show();
    toasts_->raise();
  }
}

void Shell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Skipped while another screen is up, so that resizing does not build a frame nobody sees.
  if (frame_->isVisible() || screens_->currentWidget() == frame_) render_frame(store_.state());
  place_overlays();
}

void Shell::show_screen(QWidget* screen) {
  if (screens_->currentWidget() != screen) screens_->setCurrentWidget(screen);
}

void Shell::open_palette() {
  if (palette_) return;
  palette_ = new palette::Palette(store_,
                                  {settings_tab_label(state::SettingsTab::Account).toStdString(),
                                   shortcut_label('B').toStdString()},
                                  this);
  connect(palette_, &palette::Palette::dismiss_requested, this, &Shell::close_palette);
  palette_->show();
  palette_->input()->setFocus();
  // Also raises the other open layers again, which puts the new palette beneath them.
  place_overlays();
}

void Shell::close_palette() {
  if (!palette_) return;
  // The request may come from inside the palette's own handlers, so it goes at the next turn.
  palette_->hide();
  palette_->deleteLater();
  // Cleared at once, so a new palette can open before the old one is actually deleted.
  palette_ = nullptr;
  setFocus();
}

bool Shell::on_key_down(int key, Qt::KeyboardModifiers modifiers) {
  // Qt reports the Command key on macOS as ControlModifier. With Shift or Alt held as well the
  // comparison fails; Meta is not in the mask and makes no difference.
  const bool command_only =
      (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ==
      Qt::ControlModifier;
  if (key == Qt::Key_Escape) {
    // The palette is closed before any store layer is considered, and Escape is consumed in either
    // case.
    palette_ ? close_palette() : dismiss_on_escape(store_);
    return true;
  }
  if (key == Qt::Key_K && command_only) {
    const state::StoreState& s = store_.state();
    if (palette_) {
      close_palette();
    } else if (pages_ready(s) && !s.modal) {
      open_palette();
    } else {
      // The first-run flow's inputs keep their own meaning of the key.
      return false;
    }
    return true;
  }
  // Unlike the palette key, this one works on every screen.
  if (key == Qt::Key_B && command_only) {
    store_.toggle_sidebar();
    return true;
  }
  return false;
}

bool Shell::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees events for all objects. Those that are not widgets, such as the native window
  // object, and widgets of other windows pass on untouched.
  if (!widget || widget->window() != window()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // True consumes the key; false lets the focused widget have it.
  return on_key_down(key->key(), key->modifiers());
}

}  // namespace halvane::ui::shell
