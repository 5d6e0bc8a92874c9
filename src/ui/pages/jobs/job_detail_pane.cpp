/*
 * Shows one selected job: its command, facts, source text, output tails and stop button. The
 * constructor builds the lasting widgets once, and each later model only shows, hides or refills
 * them. Error, command and facts are instead made by builder functions and placed at fixed
 * positions in the two columns, so the order in which the constructor adds widgets matters to
 * `show_model`.
 */
#include "ui/pages/jobs/job_detail_pane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "text/time_texts.hpp"
#include "ui/pages/jobs/job_row.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::jobs {
namespace {

using style::Role;
using widgets::qs;

constexpr int kTailHeight = 240;

widgets::BoxLook pane_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.shadow = true;
  return look;
}

QLabel* plain(const QString& text, const char* id = nullptr) {
  QLabel* label = widgets::inked_label(text, {13}, Role::text);
  if (id) label->setObjectName(id);
  return label;
}

QWidget* command_box(const std::string& command) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::code_bg};
  look.border = Role::border;
  look.radius = 10;
  look.margin_bottom = 8;
  auto* box = new widgets::Box(look);
  box->setObjectName("job-command");
  QLabel* text = widgets::selectable(qs(command));
  style::set_face(text, style::mono_face(12.5));
  text->setWordWrap(true);
  widgets::set_ink(text, Role::text);
  // The bottom margin belongs to the widget's own height, so it is added to the padding: 11 + 8 =
  // 19. Without it the text would sit too close to the box's lower border.
  widgets::vbox(box, 0, {13, 11, 13, 11 + look.margin_bottom})->addWidget(text);
  return box;
}

// Project, client and exit code lose their whole row when absent, while the working directory
// keeps its row and shows the unknown-value text.
QWidget* facts(const JobFacts& f) {
  std::vector<std::pair<QString, QWidget*>> rows;
  rows.emplace_back("状态", widgets::status_pill(qs(f.status_label), f.tone, true));
  if (f.project) rows.emplace_back("项目", plain(qs(*f.project)));
  if (f.client) rows.emplace_back("发起方", plain(qs(*f.client)));
  rows.emplace_back("目的", plain(qs(f.purpose)));
  QWidget* cwd = f.cwd ? static_cast<QWidget*>(widgets::mono_selectable(qs(*f.cwd), 12))
                       : plain(qs(std::string(text::kUnknownValue)));
  rows.emplace_back("工作目录", cwd);
  if (f.exit_code) rows.emplace_back("退出码", plain(QString::number(*f.exit_code), "job-exit"));
  return widgets::kv_rows(rows);
}

QWidget* head(const std::pair<std::string, JobFacts>& m) {
  auto* box = new QWidget;
  auto* layout = widgets::vbox(box);
  layout->addWidget(command_box(m.first));
  layout->addWidget(facts(m.second));
  return box;
}

QWidget* title_row(const std::function<void()>& on_close) {
  QWidget* row = widgets::section_title("任务详情");
  widgets::IconButton* close = widgets::icon_btn("job-detail-close", style::Icon::x, "关闭");
  QObject::connect(close, &widgets::IconButton::activated, close, on_close);
  // The cast is unchecked: it relies on `section_title` laying its row out with a QHBoxLayout.
  static_cast<QHBoxLayout*>(row->layout())->addWidget(close, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

// `on_close` is handed straight to the title row, but `on_stop` is kept, because `show_texts`
// builds the stop button's handler anew for each model.
JobDetailPane::JobDetailPane(std::function<void()> on_close,
                             std::function<void(const api::ActivityJob&)> on_stop)
    : Box(pane_look()), on_stop_(std::move(on_stop)) {
  setObjectName("job-detail");
  setMinimumWidth(0);
  column_ = widgets::vbox(this, 0, {20, 18, 20, 18});
  column_->addWidget(title_row(on_close));
  loading_ = widgets::empty_state("加载中…");
  column_->addWidget(loading_);

  body_ = new QWidget;
  body_column_ = widgets::vbox(body_);
  source_heading_ = widgets::group_label({}, false);
  source_ = widgets::code_area("job-src", {}, kTailHeight);
  output_ = widgets::code_area("job-out", {}, kTailHeight);
  errors_heading_ = widgets::group_label("错误输出（末尾）", true);
  errors_ = widgets::code_area("job-err", {}, kTailHeight);
  stop_row_ = new QWidget;
  stop_ = new widgets::Button(widgets::BtnEl("job-stop-detail", "终止任务"));
  widgets::hbox(stop_row_, 0, {0, 12, 0, 0})->addWidget(stop_, 0, Qt::AlignLeft);
  // This order is the order on screen. The output heading needs no member, since its text and
  // visibility do not change.
  for (QWidget* part : std::initializer_list<QWidget*>{
           source_heading_, source_, widgets::group_label("输出（末尾）", false), output_,
           errors_heading_, errors_, stop_row_}) {
    body_column_->addWidget(part);
  }
  column_->addWidget(body_);
  // Takes up the spare height, so the content stays at the top.
  column_->addStretch(1);
}

void JobDetailPane::show_model(const JobDetailModel& m) {
  // Index 1 is directly below the title row and above the loading text and the body. It is placed
  // before the stage is looked at, so an error appears in whichever stage the model is in, and an
  // empty one yields no widget.
  error_.place(column_, 1, m.error, [](const std::string& error) -> QWidget* {
    if (error.empty()) return nullptr;
    widgets::Box* box = widgets::callout(text::Tone::Err, qs(error), nullptr);
    box->setObjectName("job-detail-error");
    return box;
  });
  // In the Failed stage both are hidden, which leaves the title and the error.
  loading_->setVisible(m.stage == DetailStage::Loading);
  body_->setVisible(m.stage == DetailStage::Shown);
  // The model fills in its texts only when shown, so stopping here keeps blank values out of the
  // hidden body.
  if (m.stage != DetailStage::Shown) return;
  // Index 0 puts command and facts above the source heading, the first widget the constructor
  // added to the body.
  head_.place(body_column_, 0, {m.command, m.facts}, head);
  show_texts(m);
}

// An absent optional hides both the heading and its area. The hidden area keeps its former text,
// which is replaced before it becomes visible again.
void JobDetailPane::show_texts(const JobDetailModel& m) {
  source_heading_->setVisible(m.source_heading.has_value());
  source_->setVisible(m.source_heading.has_value());
  if (m.source_heading) {
    source_heading_->setText(qs(*m.source_heading));
    source_->set_text(qs(m.source));
  }
  // Needs no visibility switch: `job_detail_model` supplies a placeholder when there is no output.
  output_->set_text(qs(m.output));
  errors_heading_->setVisible(m.errors.has_value());
  errors_->setVisible(m.errors.has_value());
  if (m.errors) errors_->set_text(qs(*m.errors));
  stop_row_->setVisible(m.stop_job.has_value());
  // A hidden button keeps no handler of a job that has stopped running.
  stop_->set_el(m.stop_job ? stop_button_el("job-stop-detail", "终止任务", false, *m.stop_job,
                                            m.stopping, on_stop_)
                           : widgets::BtnEl("job-stop-detail", "终止任务").disabled());
}

}  // namespace halvane::ui::pages::jobs
