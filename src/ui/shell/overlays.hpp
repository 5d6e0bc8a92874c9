#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/shell/download_progress.hpp"
#include "ui/state/confirm_prompt.hpp"
#include "ui/state/download_state.hpp"
#include "ui/state/store.hpp"
#include "ui/state/toast.hpp"

namespace halvane::ui::shell {

// The held update offer as the dialog shows it.
struct OfferText {
  QString version;
  QString running;
  std::optional<QString> notes;
  bool operator==(const OfferText&) const = default;
};

// What the update dialog shows: the offer, then the download's stage.
enum class UpdateStage : std::uint8_t { Offer, Downloading, Installing, Failed };
struct UpdateDialogModel {
  OfferText offer;
  UpdateStage stage = UpdateStage::Offer;
  // While downloading.
  std::optional<DownloadProgress> progress;
  // Once failed.
  QString failure;
  bool operator==(const UpdateDialogModel&) const = default;
};

UpdateDialogModel update_dialog_model(const OfferText& offer, const state::DownloadState& download);
// None unless the dialog is open on an offer.
std::optional<UpdateDialogModel> update_dialog_model(const state::StoreState& state);

// What "立即更新" and "重试" start: the download of the offer and a new check of the feed.
struct UpdateActions {
  std::function<void()> download;
  std::function<void()> recheck;
};

// The Store's own update steps: "upd-go" downloads the offer, "upd-retry" checks again.
UpdateActions store_update_actions(state::Store& store);

// "update-modal": offer, downloading, installing or failed.
QWidget* render_update_dialog(const UpdateDialogModel& model, state::Store& store,
                              const UpdateActions& actions);

// The pending prompt's texts.
struct ConfirmModel {
  QString title;
  QString body;
  QString label;
  bool danger = false;
  bool operator==(const ConfirmModel&) const = default;
};

std::optional<ConfirmModel> confirm_model(const state::StoreState& state);
// "confirm-modal" with "confirm-no" and "confirm-yes".
QWidget* render_confirm_dialog(const ConfirmModel& model, state::Store& store);

// The toasts, oldest first.
using ToastsModel = std::vector<state::Toast>;

ToastsModel toasts_model(const state::StoreState& state);
// The widest a toast grows; a longer text wraps inside it.
constexpr int kToastWidth = 380;
// The toasts, oldest at the top; the caller places the column 20 px from the bottom right.
QWidget* render_toasts(const ToastsModel& model);

}  // namespace halvane::ui::shell
