#pragma once

#include <QString>
#include <string>

#include "ui/widgets/box.hpp"

class QHBoxLayout;
class QLabel;

namespace widgets {
class IconButton;
}

namespace halvane::ui::parts {

// This computer's MCP address, masked until the user reveals it. Copying asks the core for the
// current address first, so an address that changed elsewhere is the one copied; a box of
// sample data copies the address it shows.
class UrlBox : public widgets::Box {
  Q_OBJECT
 public:
  enum class CopySource { Core, Shown };

  explicit UrlBox(std::string address, CopySource source = CopySource::Core,
                  QWidget* parent = nullptr);

  const std::string& address() const { return address_; }
  bool revealed() const { return revealed_; }
  // A different address replaces the shown one and hides it again; the same one changes nothing.
  void set_address(std::string address);
  void toggle_reveal();
  // One device read per call; there is no guard against a second click.
  void copy();

 private:
  void render();
  void place_eye();

  std::string address_;
  CopySource source_;
  bool revealed_ = false;
  QHBoxLayout* row_;
  QLabel* text_;
  widgets::IconButton* eye_ = nullptr;
};

}  // namespace halvane::ui::parts
