#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sys/icon_png.hpp"

// The menu-bar icon with its menu, behind a small interface: the desktop's tray in the product,
// a recording stand-in in tests. Everything here runs on the main thread.
namespace halvane::host {

struct TrayMenuEntry {
  std::string id;  // empty for a separator
  std::string text;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

struct StatusItemSpec {
  std::vector<TrayMenuEntry> menu;
  std::string tooltip;
  sys::DecodedImage image;  // shown as a template image
  // Called with the chosen entry's id. A check entry has already flipped its mark by then.
  std::function<void(std::string_view id)> on_choice;
};

class StatusItem {
 public:
  virtual ~StatusItem() = default;  // removes the icon from the menu bar

  virtual void set_tooltip(const std::string& text) = 0;
  virtual void set_image(const sys::DecodedImage& image) = 0;
  virtual void set_entry_text(std::string_view id, const std::string& text) = 0;
  virtual void set_entry_checked(std::string_view id, bool checked) = 0;
  virtual bool entry_checked(std::string_view id) const = 0;
};

// Creates the icon in the menu bar, or says why it cannot.
using StatusItemFactory =
    std::function<std::expected<std::unique_ptr<StatusItem>, std::string>(StatusItemSpec spec)>;

// The desktop's tray through Qt; fails where the desktop has none (offscreen, a bare X server).
std::expected<std::unique_ptr<StatusItem>, std::string> create_qt_status_item(StatusItemSpec spec);

}  // namespace halvane::host
