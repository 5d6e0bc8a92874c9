#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "ui/parts/url_box.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::pages {

// The last step: the MCP address to add to the web assistant. Built once from the Store's hold;
// later changes of the hold do not reach it.
class DoneStep : public QWidget {
  Q_OBJECT
 public:
  // In preview mode it shows a sample address.
  DoneStep(state::Store& store, bool preview, QWidget* parent = nullptr);

  void enter_app();
  parts::UrlBox* url_box() const { return url_box_; }

 private:
  state::Store* store_;
  bool preview_;
  QPointer<parts::UrlBox> url_box_;
};

// A fixed address of the real form, for preview mode.
inline constexpr const char* kSampleMcpAddress =
    "https://mcp.halvane.app/d/hlv_cap_k3v9x2m7q8w4r6t1y5u0p2s/mcp";

}  // namespace halvane::ui::pages
