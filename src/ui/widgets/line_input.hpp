#pragma once

#include <QLineEdit>
#include <optional>

#include "ui/style/icon.hpp"

namespace widgets {

class IconView;

// The kit's single-line text input, themed by the window's style sheet: a placeholder, an
// optional icon in front of the text, `changed` on every change of the text and `committed` on
// Enter whatever the modifiers. Gaining and losing the focus report nothing.
class LineInput final : public QLineEdit {
  Q_OBJECT
 public:
  LineInput(const QString& id, const QString& placeholder,
            std::optional<style::Icon> prefix = std::nullopt, QWidget* parent = nullptr);

 signals:
  void changed(const QString& text);
  void committed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  IconView* prefix_ = nullptr;
};

}  // namespace widgets
