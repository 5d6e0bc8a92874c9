#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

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

// What "立即更新" and "重试" start: the download of the offer and a new check of the feed.
struct UpdateActions {
  std::function<void()> download;
  std::function<void()> recheck;
};

// "update-modal": offer, downloading, installing or failed, by the download's state.
QWidget* update_dialog(const OfferText& offer, const state::DownloadState& download,
                       state::Store& store, const UpdateActions& actions);

// "confirm-modal": the pending prompt with "confirm-no" and "confirm-yes".
QWidget* confirm_dialog(const state::ConfirmPrompt& prompt, state::Store& store);

// The toasts, oldest at the top; the caller places the column 20 px from the bottom right.
QWidget* toast_stack(const std::deque<state::Toast>& toasts);

}  // namespace halvane::ui::shell
