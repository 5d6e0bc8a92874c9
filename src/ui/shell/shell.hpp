#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ui/pages/page_factory.hpp"
#include "ui/palette/palette.hpp"
#include "ui/shell/banners.hpp"
#include "ui/shell/overlays.hpp"
#include "ui/shell/sidebar.hpp"
#include "ui/shell/top_bar.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace halvane::ui::shell {

// The pages may be shown: a status is known, the user is signed in, this computer registered, no
// preview and no first-run hold.
bool pages_ready(const state::StoreState& state);

// Escape with no palette open: answers a pending confirmation "no", else closes the Store's
// dialog unless it is busy, else postpones an update whose dialog is open and not downloading,
// else counts the Escape for views that close their own popups.
void dismiss_on_escape(state::Store& store);

// The root view of the main window ("root"). It decides what the window shows (the start-up
// screen, the first-run flow or the main frame with one page) and draws the frame around the
// page and the overlays above it, from the Store at every change. Parts of the frame are rebuilt
// only when what they show changed, so a tick that changes nothing visible costs nothing.
class Shell final : public QWidget {
  Q_OBJECT
 public:
  explicit Shell(state::Store& store, QWidget* parent = nullptr);
  ~Shell() override;

  // Brings the held page or first-run view in line with the Store, then renders. A view it drops
  // leaves the window at once and is deleted once the event being handled is done, as that event
  // may come from inside it.
  void sync_page();

  // The window-wide keys: Escape, Ctrl+K, Ctrl+B. True when the key was handled.
  bool on_key_down(int key, Qt::KeyboardModifiers modifiers);

  // The command palette: opening keeps one that is open, with its query; closing drops the query
  // and gives the keys back to the window.
  void open_palette();
  void close_palette();
  palette::Palette* palette() const { return palette_; }

  std::optional<state::PageKind> page_kind() const;
  QWidget* page_view() const;
  bool holds_onboarding() const { return onboarding_ != nullptr; }

  // Renders now instead of at the next turn of the event loop.
  void render_now();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void render_frame(const state::StoreState& s);
  void render_overlays(const state::StoreState& s);
  void show_screen(QWidget* screen);
  void place_overlays();

  state::Store& store_;
  std::optional<pages::PageView> page_;
  std::unique_ptr<QWidget> onboarding_;
  UpdateActions update_actions_;
  widgets::RenderScheduler render_;

  QStackedLayout* screens_;
  QWidget* startup_;
  QWidget* onboarding_screen_;
  QWidget* frame_;
  QHBoxLayout* frame_row_;
  QVBoxLayout* main_column_;
  QScrollArea* page_host_;
  QWidget* page_column_holder_;
  QVBoxLayout* page_column_;

  QWidget* sidebar_ = nullptr;
  QWidget* top_bar_ = nullptr;
  std::vector<QWidget*> banners_;
  std::optional<bool> startup_failed_shown_;
  std::optional<SidebarModel> sidebar_shown_;
  std::optional<TopBarModel> top_bar_shown_;
  std::optional<BannerModel> banners_shown_;

  QPointer<palette::Palette> palette_;
  QPointer<QWidget> update_dialog_;
  QPointer<QWidget> confirm_dialog_;
  QPointer<QWidget> toasts_;
  QPointer<QWidget> modal_;
  std::optional<UpdateDialogModel> update_shown_;
  std::optional<ConfirmModel> confirm_shown_;
  ToastsModel toasts_shown_;
};

}  // namespace halvane::ui::shell
