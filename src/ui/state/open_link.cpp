/*
 * Opens a web address and sorts failures by error code: invalid_argument becomes a toast, while
 * other codes go to the log.
 */
#include "ui/state/open_link.hpp"

#include "sys/log.hpp"
#include "sys/open.hpp"

namespace halvane::ui::state {

void open_link(Store& store, const std::string& url) {
  auto opened = sys::open_https_url(url);
  if (opened) return;
  if (opened.error().code == std::errc::invalid_argument) {
    store.push_toast(QStringLiteral("这个链接不安全，已拒绝打开"), ToastKind::Error);
  } else {
    sys::desktop_log("打开链接失败:" + opened.error().text);
  }
}

}  // namespace halvane::ui::state
