// The first-run screens in the dark theme: every text stands on the page's own colour with at
// least the contrast the theme gives its faintest page text, and the scroll bar's strip shows the
// page's colour.
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include "onboarding_fixture.hpp"
#include "support/contrast.hpp"

namespace onboarding_test {
namespace {

class OnboardingTheme : public OnboardingFixture {
 protected:
  void go_dark() {
    style::install_pal(style::Pal::dark());
    style::apply_theme_tokens(&window_, style::Pal::dark());
  }
};

TEST_F(OnboardingTheme, EveryTextOfTheDarkFirstRunStandsOutFromThePage) {
  go_dark();
  const style::Pal& p = style::pal();
  const QColor page = style::to_qcolor(p[style::Role::bg]);
  const double least =
      test_support::contrast(style::to_qcolor(p[style::Role::text_faint]), page) * 0.9;
  // Sign-in, then sign-up with its longer form.
  for (const bool sign_up : {false, true}) {
    SCOPED_TRACE(sign_up ? "sign-up" : "sign-in");
    open(true);
    if (sign_up) click("to-register");
    settle();
    const QImage image = window_.grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 4).rgb(), page.rgb()) << "the screen's corner is the page";
    int checked = 0;
    for (QLabel* label : flow_->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(&window_) || label->text().trimmed().isEmpty()) continue;
      if (label->styleSheet().contains("white")) continue;  // on the accent circle
      const QRect area(label->mapTo(&window_, QPoint(0, 0)), label->size());
      const auto painted = test_support::painted_text(image, area);
      EXPECT_GE(painted.ratio(), least)
          << label->text().toStdString() << ": " << painted.ink.name().toStdString() << " on "
          << painted.background.name().toStdString();
      ++checked;
    }
    EXPECT_GT(checked, 5);
  }
}

TEST_F(OnboardingTheme, TheScrollBarOfTheDarkFirstRunStandsOnThePage) {
  go_dark();
  window_.resize(720, 300);
  open(true);
  click("to-register");
  settle();
  QScrollBar* bar = nullptr;
  for (QScrollBar* candidate : flow_->findChildren<QScrollBar*>()) {
    if (candidate->orientation() == Qt::Vertical && candidate->isVisibleTo(&window_)) {
      bar = candidate;
    }
  }
  ASSERT_NE(bar, nullptr) << "the sign-up form is taller than 300 px";
  const QImage image = window_.grab().toImage();
  const QRect area(bar->mapTo(&window_, QPoint(0, 0)), bar->size());
  const auto painted = test_support::painted_text(image, area);
  EXPECT_EQ(painted.background.rgb(), style::to_qcolor(style::pal()[style::Role::bg]).rgb())
      << "the bar's track is " << painted.background.name().toStdString();
}

}  // namespace
}  // namespace onboarding_test
