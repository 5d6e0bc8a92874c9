// The first-run flow's steps and device screens: the preview's samples, and the sign-in step of
// a registered computer that was signed out.
#include <QApplication>
#include <QCoreApplication>
#include <memory>
#include <string>

#include "ui/pages/onboarding/auth_step.hpp"
#include "ui/pages/onboarding/device_step.hpp"
#include "ui/pages/onboarding/onboarding.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace onboarding_views {
namespace {

using namespace halvane::ui;

const QSize kSize(900, 1000);

// Lets the queued renders of a step change run before the harness takes the view.
std::unique_ptr<QWidget> settled(std::unique_ptr<ViewState> view_state,
                                 std::unique_ptr<QWidget> view) {
  view->resize(kSize);
  view->show();
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  return held(std::move(view_state), std::move(view));
}

// Step `step` of the preview; on the device step, sample case `device_case`.
std::unique_ptr<QWidget> preview_view(std::uint8_t step, std::uint8_t device_case,
                                      bool sign_up = false) {
  auto view_state = std::make_unique<ViewState>();
  auto flow = std::make_unique<pages::Onboarding>(view_state->add_store(), true);
  flow->select_step(step);
  if (auto* device = qobject_cast<pages::DeviceStep*>(flow->current())) {
    device->set_preview_case(device_case);
  }
  if (auto* auth = qobject_cast<pages::AuthStep*>(flow->current()); auth && sign_up) {
    auth->switch_mode(pages::AuthMode::Register);
  }
  return settled(std::move(view_state), std::move(flow));
}

std::unique_ptr<QWidget> relogin_view() {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = view_state->add_store();
  api::Status status;
  status.device_registered = true;
  status.tunnel = "paused";
  store.apply_status(status);
  return settled(std::move(view_state), std::make_unique<pages::Onboarding>(store, false));
}

[[maybe_unused]] const bool registered = [] {
  register_screenshot_view("onboarding-sign-in", {[] { return preview_view(0, 0); }, kSize});
  register_screenshot_view("onboarding-sign-up", {[] { return preview_view(0, 0, true); }, kSize});
  register_screenshot_view("onboarding-relogin", {relogin_view, kSize});
  for (std::uint8_t c = 0; c < pages::kPreviewCases; ++c) {
    register_screenshot_view("onboarding-device-" + std::to_string(c),
                             {[c] { return preview_view(1, c); }, kSize});
  }
  register_screenshot_view("onboarding-done", {[] { return preview_view(2, 0); }, kSize});
  return true;
}();

}  // namespace
}  // namespace onboarding_views
