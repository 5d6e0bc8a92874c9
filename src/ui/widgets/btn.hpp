#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/style/icon.hpp"
#include "ui/style/pal.hpp"

namespace widgets {

class Button;  // ui/widgets/button.hpp, which includes this header

enum class BtnKind : std::uint8_t { Primary = 0, Secondary = 1, Danger = 2 };

// Colours of a button kind. Secondary is flat: top equals bottom.
struct BtnColours {
  style::Hsla top, bottom;
  style::Hsla hover_top, hover_bottom;
  style::Hsla border;
  style::Hsla text;
  bool shadow = false;
};

struct BtnMetrics {
  int text_px;
  int pad_v, pad_h;
  int radius;
  bool full_width;
  int icon_px() const { return text_px + 2; }
  int spinner_px() const { return text_px + 1; }
};

BtnColours btn_colours(BtnKind kind, const style::Pal& p);
BtnMetrics btn_metrics(bool small, bool full_width);

// The application's labelled button, described by value and turned into a widget by render().
class BtnEl {
 public:
  using Handler = std::function<void()>;

  BtnEl(QString id, QString label);

  BtnEl& icon(style::Icon value);
  BtnEl& kind(BtnKind value);
  BtnEl& small(bool value = true);
  BtnEl& full_width(bool value = true);
  BtnEl& disabled(bool value = true);
  BtnEl& loading(bool value = true);
  // Replaces the handler held before.
  BtnEl& on_click(Handler handler);

  widgets::Button* render() const;

  const QString& id() const { return id_; }
  const QString& label() const { return label_; }
  style::Icon icon() const { return icon_; }
  BtnKind kind() const { return kind_; }
  bool is_small() const { return small_; }
  bool is_full_width() const { return full_width_; }
  bool is_disabled() const { return disabled_; }
  bool is_loading() const { return loading_; }
  // Neither disabled nor loading: only then can anything trigger the handler.
  bool is_live() const { return !disabled_ && !loading_; }
  const std::shared_ptr<Handler>& handler() const { return handler_; }

 private:
  QString id_;
  QString label_;
  style::Icon icon_ = style::Icon::none;
  BtnKind kind_ = BtnKind::Primary;
  bool small_ = false;
  bool full_width_ = false;
  bool disabled_ = false;
  bool loading_ = false;
  std::shared_ptr<Handler> handler_;
};

}  // namespace widgets
