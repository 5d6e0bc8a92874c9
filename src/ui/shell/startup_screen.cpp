/*
 * Builds the view shown while the window waits for a first status, with its wording chosen by one
 * flag. It keeps no link to the Store, so the screen does not follow later changes by itself.
 */
#include "ui/shell/startup_screen.hpp"

#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/rows.hpp"

namespace halvane::ui::shell {

QString startup_text(bool status_failed) {
  return status_failed
             ? QStringLiteral(
                   "正在启动 Halvane…如果超过一分钟还停在这里，请从菜单栏图标退出，再重新打开。")
             : QStringLiteral("正在加载…");
}

QWidget* startup_screen(bool status_failed) {
  auto* screen = new QWidget;
  screen->setObjectName(QStringLiteral("startup"));
  auto* column = widgets::vbox(screen, 10);
  // This stretch and the equal one at the end centre the group vertically.
  column->addStretch(1);
  column->addWidget(widgets::icon(style::Icon::logo, style::Role::accent, 36), 0, Qt::AlignHCenter);
  QLabel* title = widgets::plain_label(QStringLiteral("Halvane"));
  style::set_face(title, {20, 600});
  widgets::set_ink(title, style::Role::text);
  column->addWidget(title, 0, Qt::AlignHCenter);
  QLabel* line = widgets::plain_label(startup_text(status_failed));
  line->setObjectName(QStringLiteral("startup-text"));
  style::set_face(line, {13});
  line->setAlignment(Qt::AlignHCenter);
  line->setWordWrap(true);
  line->setMaximumWidth(520);
  line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  widgets::set_ink(line, style::Role::text_muted);
  // Added with an alignment flag, the label would get only its preferred width. Here it has
  // stretch 100 against 1 on each side, so it takes nearly the whole row until it reaches 520 px;
  // in a 1000 px row about 240 px then remain on either side.
  auto* line_row = new QWidget;
  auto* centred = widgets::hbox(line_row);
  centred->addStretch(1);
  centred->addWidget(line, 100);
  centred->addStretch(1);
  column->addWidget(line_row);
  column->addStretch(1);
  return screen;
}

}  // namespace halvane::ui::shell
