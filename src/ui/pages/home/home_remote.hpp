#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "api/diagnostics.hpp"
#include "text/tone.hpp"
#include "ui/state/store.hpp"
#include "ui/style/pal.hpp"

// The remote-access card of the home page: its tinted frame and the models of its parts.
namespace halvane::ui::pages {

// Tinted by the connection's tone, fading into the panel colour along a gradient that runs at
// 160°, the way the tone reads first at the card's top left.
class RemoteCard : public QWidget {
 public:
  // Kept below the painted box.
  static constexpr int kBottomMargin = 16;

  RemoteCard();
  void set_tone(text::Tone tone);

  struct Colours {
    style::Hsla accent, tint, border;
  };
  static Colours colours(text::Tone tone);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  text::Tone tone_ = text::Tone::Neutral;
};

// The card's headline with the self-test and pause buttons.
struct RemoteHeaderModel {
  std::string title;
  // Empty when there is nothing to add, or when it points at an address box that is not there.
  std::string detail;
  text::Tone tone = text::Tone::Neutral;
  bool registered = false;
  bool paused = false;
  // Pausing or resuming is under way.
  bool busy = false;
  bool self_test_running = false;
  bool operator==(const RemoteHeaderModel&) const = default;
};

RemoteHeaderModel remote_header_model(const state::StoreState& s, bool has_address, bool busy,
                                      bool self_test_running);

// What stands in for a missing address box.
enum class AddressHint : std::uint8_t { None, ResetOffered, ReconnectNeeded };

AddressHint address_hint_model(const state::StoreState& s, bool has_address, bool device_loaded,
                               bool reset_supported);
// "address-missing"; none for AddressHint::None.
QWidget* render_address_hint(AddressHint hint);

// What the self-test's result box shows.
struct SelfTestModel {
  bool running = false;
  QString error;
  std::optional<api::SelfTest> result;
  bool operator==(const SelfTestModel&) const = default;
};

bool is_paused(const state::StoreState& s);

}  // namespace halvane::ui::pages
