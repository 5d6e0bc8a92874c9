/*
 * Shows one memory file and runs its load, edit, save, delete and open-folder requests. A
 * request's answer changes the members and then asks for a render, which rebuilds the notes and
 * the body from small value models. The editor stands outside those models: begin_edit builds it,
 * close_editor destroys it, and renders in between only refresh its size line and buttons. A save
 * carries the revision noted when the edit began, and its success closes the editor and loads the
 * file again, which brings the new revision.
 */
#include "ui/pages/memory/memory_file.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

#include "base/unicode.hpp"
#include "text/confirm_questions.hpp"
#include "text/display_forms.hpp"
#include "text/memory_texts.hpp"
#include "text/time_texts.hpp"
#include "ui/runtime.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::memory {
namespace {

using widgets::qs;

std::string_view target_word(MemoryTarget target) {
  switch (target) {
    case MemoryTarget::Shared:
      return api::kMemoryTargetProject;
    case MemoryTarget::Local:
      return api::kMemoryTargetLocal;
    case MemoryTarget::Global:
      break;
  }
  return api::kMemoryTargetGlobal;
}

const std::string& template_of(const api::MemTemplates& templates, MemoryTarget target) {
  switch (target) {
    case MemoryTarget::Shared:
      return templates.project;
    case MemoryTarget::Local:
      return templates.local;
    case MemoryTarget::Global:
      break;
  }
  return templates.global;
}

// Returns a copy, so the caller may afterwards move from the record it came from.
std::optional<api::MemFile> file_of(const api::MemoryInfo& info, MemoryTarget target) {
  switch (target) {
    case MemoryTarget::Shared:
      return info.shared;
    case MemoryTarget::Local:
      return info.local;
    case MemoryTarget::Global:
      break;
  }
  return info.global;
}

// A file kept with CRLF line endings (often so in git) is saved with them.
bool has_crlf_endings(std::string_view text) {
  // The majority decides, and a tie counts as LF: "a\r\nb\r\nc\n" has two CRLF and one LF and
  // gives true, while "a\r\nb\n" gives false. Text without a line break gives false as well.
  std::size_t crlf = 0;
  std::size_t lf = 0;
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    if (i > 0 && text[i - 1] == '\r') {
      ++crlf;
    } else {
      ++lf;
    }
  }
  return crlf > lf;
}

QString missing_hint(MemoryTarget target) {
  switch (target) {
    case MemoryTarget::Shared:
      return QStringLiteral(
          "还没有共享记忆。可以写下项目背景、约定、当前进度和踩坑记录，也可以直接让 AI "
          "助手帮你整理。这个文件会提交进 git，换电脑、换对话都能用上。");
    case MemoryTarget::Local:
      return QStringLiteral(
          "还没有本机补充。只和这台电脑有关的事实（路径、环境差异、本机工具的坑）写在这里，不会"
          "提交进 git。");
    case MemoryTarget::Global:
      break;
  }
  return QStringLiteral(
      "还没有全局偏好。跨项目的个人习惯写在这里，例如回复语言、哪些操作要先确认。所有项目都会"
      "附带。");
}

widgets::BtnEl open_el() {
  return widgets::BtnEl("mem-open", "打开文件夹")
      .icon(style::Icon::external)
      .kind(widgets::BtnKind::Secondary)
      .small();
}

widgets::BoxLook missing_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  look.radius = 10;
  return look;
}

}  // namespace

MemoryFile::MemoryFile(state::Store& store, MemoryTarget target,
                       std::optional<std::string> project_id, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      target_(target),
      project_id_(std::move(project_id)),
      renders_(this, [this] { render(); }) {
  // Nothing is loaded here: the first render shows the loading text, and the holder has to call
  // request_memory_file_load.
  setObjectName(QStringLiteral("mem-file-%1").arg(int(target)));
  column_ = widgets::vbox(this);
  render();
}

MemoryFile::~MemoryFile() = default;

void MemoryFile::request_memory_file_load() {
  state::spawn_request(
      this,
      [project = project_id_] {
        // The string_view points into the lambda's own copy of the project id, which lives as long
        // as the call; the request itself does not touch the view.
        return api::get_memory(project ? std::optional<std::string_view>(*project) : std::nullopt);
      },
      [](MemoryFile& view, std::expected<api::MemoryInfo, api::ApiError> result) {
        view.apply_loaded_record(std::move(result));
      });
}

void MemoryFile::apply_loaded_record(std::expected<api::MemoryInfo, api::ApiError> result) {
  if (result) {
    // Must come before the move below, which leaves the record's contents unspecified.
    file_ = file_of(*result, target_);
    info_ = std::move(*result);
    error_.clear();
  } else {
    // file_ and info_ keep their earlier values, so after a failed reload the old content stays
    // visible under the error. After a failed first load only the error shows.
    error_ = result.error().message;
  }
  renders_.request();
}

void MemoryFile::request_memory_save(std::string content, std::string success_text) {
  // Clears the outcome of an earlier attempt, so that an old error or reload offer does not stand
  // beside the running save.
  error_.clear();
  conflict_ = false;
  // Until on_saved resets this, on_save_click returns early, the editor is locked, and the edit,
  // delete and create buttons are disabled.
  saving_ = true;
  renders_.request();
  state::spawn_request(
      this,
      [project = project_id_, target = target_word(target_), content = std::move(content),
       base = base_revision_] {
        return api::save_memory(project ? std::optional<std::string_view>(*project) : std::nullopt,
                                target, content, base);
      },
      [success_text = std::move(success_text)](MemoryFile& view,
                                               std::expected<api::MemSaved, api::ApiError> result) {
        view.on_saved(std::move(result), success_text);
      });
}

void MemoryFile::on_saved(std::expected<api::MemSaved, api::ApiError> result,
                          const std::string& success_text) {
  saving_ = false;
  if (result) {
    // Only success closes the editor; after a failure the typed text stays for another try.
    close_editor();
    store_->push_toast(qs(success_text), state::ToastKind::Success);
    request_memory_file_load();
  } else {
    // Decides whether the error callout gets the reload button; other failures show just the
    // message.
    conflict_ = api::save_asks_reload(result.error().message);
    error_ = result.error().message;
  }
  renders_.request();
}

void MemoryFile::request_memory_open() {
  state::spawn_request(
      this,
      [project = project_id_] {
        return api::open_memory_file(project ? std::optional<std::string_view>(*project)
                                             : std::nullopt);
      },
      [](MemoryFile& view, std::expected<api::Json, api::ApiError> result) {
        view.on_opened(std::move(result));
      });
}

void MemoryFile::on_opened(std::expected<api::Json, api::ApiError> result) {
  // Success changes nothing in this view, so neither the value nor a render is needed.
  if (result) return;
  error_ = result.error().message;
  renders_.request();
}

void MemoryFile::begin_edit(bool from_template) {
  // Both come from a successful load: info_ supplies the templates and the size limit, file_ the
  // content and the revision.
  if (!info_ || !file_) return;
  const std::string& start =
      from_template ? template_of(info_->templates, target_) : file_->content;
  // Removes an editor that is still open, since build_editor_box overwrites the pointers to it and
  // its buttons.
  close_editor();
  editor_box_ = build_editor_box();
  // Noted from the original text because the editor stores paragraphs, not the characters that
  // ended the lines; edited_text puts them back.
  crlf_ = has_crlf_endings(start);
  editor_->setPlainText(qs(start));
  column_->addWidget(editor_box_);
  editor_->setFocus();
  // Taken from the loaded file even when the text comes from a template, as the save is checked
  // against the file and not against the text's origin.
  base_revision_ = file_->revision;
  error_.clear();
  conflict_ = false;
  // Live at once: a click on save before the next render must not find a dead button.
  update_editor_box();
  renders_.request();
}

void MemoryFile::cancel_edit() {
  close_editor();
  error_.clear();
  conflict_ = false;
  renders_.request();
}

void MemoryFile::close_editor() {
  // Deleting the box also deletes the editor, labels and buttons inside it. The two QPointers then
  // become null by themselves, but the raw pointers below would dangle if they were not reset.
  // Without an open editor this deletes null and does nothing.
  delete editor_box_.data();
  size_line_ = nullptr;
  cancel_ = nullptr;
  save_ = nullptr;
}

std::string MemoryFile::edited_text() const {
  if (!editor_) return {};
  // The plain-text form would turn no-break spaces into spaces and line separators into line
  // feeds; only the editor's paragraph ends are line breaks.
  QString text = editor_->document()->toRawText();
  // In the raw text a paragraph end is U+2029. Two lines "a" and "b" become "a\r\nb" when crlf_ is
  // set, otherwise "a\nb".
  text.replace(QChar::ParagraphSeparator, crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  return text.toStdString();
}

// Counts UTF-8 bytes, not characters, with line ends as they will be sent: "字" is 3 bytes, and a
// CRLF adds 2. The size line and the check on saving thus measure the same text.
std::uint64_t MemoryFile::edited_bytes() const { return edited_text().size(); }

void MemoryFile::on_save_click() {
  if (!editor_ || saving_) return;
  const std::string text = edited_text();
  // Text of nothing but white space is treated as a wish to delete the file and goes through the
  // question first.
  if (text::trim_white_space(text).empty()) {
    confirm_delete();
    return;
  }
  // The save button is disabled over the limit only at the next render, so a click right after
  // typing can still get here.
  if (text::memory_over_limit(text.size(), max_bytes())) {
    error_ = text::memory_limit_message(max_bytes());
    renders_.request();
    return;
  }
  request_memory_save(text, "已保存");
}

void MemoryFile::confirm_delete() {
  if (!file_) return;
  // There is nothing to delete, so emptying a new file's editor and saving simply drops the edit
  // without a question or a request.
  if (!file_->exists) {
    cancel_edit();
    return;
  }
  state::confirm_then(this, text::memory_delete_question(file_->path),
                      [](MemoryFile& view) { view.delete_file(); });
}

void MemoryFile::delete_file() {
  // Deleting from the view has no edit behind it, so base_revision_ could be empty or left from an
  // earlier edit. The revision last loaded is the one the user is looking at.
  if (file_) base_revision_ = file_->revision;
  request_memory_save(std::string(), "已删除");
}

QString MemoryFile::tab_badge() const {
  if (editor_) return QStringLiteral("编辑中");
  if (file_ && file_->exists) return QStringLiteral("%1 字").arg(file_->chars);
  return {};
}

// The order of the tests sets what wins: a file's own error comes before an open editor, and an
// open editor before the missing or viewing body. All state that changes the body's look is copied
// into the model, including saving, because the buttons depend on it.
MemoryFile::Body MemoryFile::body_model() const {
  Body body;
  body.saving = saving_;
  if (!file_) {
    // A load that failed already shows its message in the error section, so the body stays empty
    // instead of claiming to be loading.
    body.kind = error_.empty() ? BodyKind::Loading : BodyKind::Nothing;
  } else if (file_->error) {
    body.kind = BodyKind::FileError;
    body.text = *file_->error;
  } else if (editor_) {
    // The editor box takes the body's place in the column.
    body.kind = BodyKind::Nothing;
  } else if (!file_->exists) {
    body.kind = BodyKind::Missing;
  } else {
    body.kind = BodyKind::Viewing;
    body.text = text::display_path(file_->path);
    body.chars = file_->chars;
    body.content = file_->content;
    if (file_->modified_ms) {
      body.age = text::ago_text(*file_->modified_ms, Runtime::current().clock().wall_ms());
    }
  }
  return body;
}

void MemoryFile::render() {
  // Applies only to a project's file, and only once a load has told whether project memory is
  // enabled; until then no warning appears.
  const bool off = project_id_ && info_ && !info_->enabled;
  off_note_.place(column_, 0, off, [](bool shown) -> QWidget* {
    if (!shown) return nullptr;
    QWidget* note = widgets::callout(
        style::Tone::Warn,
        QStringLiteral("项目记忆已在「设置 › 通用」中关闭，AI 助手暂时看不到这些内容。"), nullptr);
    note->setObjectName("mem-off");
    return note;
  });
  error_section_.place(column_, 1, ErrorLine{error_, conflict_},
                       [this](const ErrorLine& line) { return render_error(line); });
  const Body body = body_model();
  body_section_.place(column_, 2, body, [this](const Body& b) { return render_body(b); });
  if (editor_box_) {
    // A file error hides the editor without closing it, so the typed text is still there when the
    // error goes away.
    editor_box_->setVisible(file_ && !file_->error);
    update_editor_box();
  }
  emit rendered();
}

QWidget* MemoryFile::render_error(const ErrorLine& line) {
  if (line.text.empty()) return nullptr;
  widgets::Button* reload = nullptr;
  if (line.reload) {
    reload = widgets::BtnEl("mem-reload", "放弃修改并重新载入")
                 .icon(style::Icon::refresh)
                 .kind(widgets::BtnKind::Secondary)
                 .small()
                 .on_click([this] {
                   // Leaving the edit first clears the conflict and the typed text; the load then
                   // fetches the changed file, and the next edit starts from its revision.
                   cancel_edit();
                   request_memory_file_load();
                 })
                 .render();
  }
  QWidget* callout = widgets::callout(style::Tone::Err, qs(line.text), reload);
  callout->setObjectName("mem-error");
  return callout;
}

QWidget* MemoryFile::render_body(const Body& body) {
  switch (body.kind) {
    case BodyKind::Nothing:
      return nullptr;
    case BodyKind::Loading:
      return widgets::empty_state("正在读取…");
    case BodyKind::FileError: {
      QWidget* warning = widgets::callout(style::Tone::Warn, qs(body.text), nullptr);
      warning->setObjectName("mem-file-error");
      return warning;
    }
    case BodyKind::Viewing:
      return render_viewing(body);
    case BodyKind::Missing:
      return render_missing(body);
  }
  return nullptr;
}

QWidget* MemoryFile::render_viewing(const Body& body) {
  auto* holder = new QWidget;
  auto* column = widgets::vbox(holder, 8);
  auto* header = new QWidget;
  auto* row = widgets::hbox(header, 8);
  auto* texts = new QWidget;
  auto* lines = widgets::vbox(texts, 2);
  auto* path = new widgets::ElidedLabel(qs(body.text));
  style::set_face(path, style::mono_face(12));
  path->setObjectName("mem-path");
  widgets::set_ink(path, style::Role::text_muted);
  lines->addWidget(path);
  std::string meta = std::to_string(body.chars) + " 字";
  // A file without a modification time has an empty age, and the line then ends after the
  // character count.
  if (!body.age.empty()) meta += " · " + body.age + "更新";
  QLabel* meta_line = widgets::plain_label(qs(meta));
  meta_line->setObjectName("mem-meta");
  style::set_face(meta_line, {12});
  widgets::set_ink(meta_line, style::Role::text_muted);
  lines->addWidget(meta_line);
  widgets::grows(texts);
  row->addWidget(texts, 1, Qt::AlignVCenter);
  row->addWidget(widgets::BtnEl("mem-edit", "编辑")
                     .icon(style::Icon::edit)
                     .kind(widgets::BtnKind::Primary)
                     .small()
                     .disabled(body.saving)
                     .on_click([this] { begin_edit(false); })
                     .render(),
                 0, Qt::AlignVCenter);
  row->addWidget(open_el().on_click([this] { request_memory_open(); }).render(), 0,
                 Qt::AlignVCenter);
  widgets::IconButton* remove = widgets::icon_btn("mem-del", style::Icon::trash, "删除");
  remove->set_inactive(body.saving);
  connect(remove, &widgets::Mark::activated, this, [this] { confirm_delete(); });
  row->addWidget(remove, 0, Qt::AlignVCenter);
  column->addWidget(header);

  widgets::CodeArea* content = widgets::code_area("mem-content", qs(body.content), 340);
  // Works on a copy of the area's look, so border and radius stay as they were and only the fill
  // changes.
  widgets::BoxLook look = content->look();
  look.fill = widgets::Fill{style::Role::panel};
  content->set_look(std::move(look));
  style::set_face(content->text_label(), style::mono_face(12.5));
  column->addWidget(content);
  return holder;
}

QWidget* MemoryFile::render_missing(const Body& body) {
  auto* box = new widgets::Box(missing_look());
  box->setObjectName("mem-missing");
  auto* column = widgets::vbox(box, 10, {16, 14, 16, 14});
  QLabel* hint = widgets::hint(missing_hint(target_));
  hint->setWordWrap(true);
  column->addWidget(hint);
  auto* buttons = new QWidget;
  auto* row = widgets::hbox(buttons, 6);
  row->addWidget(open_el().on_click([this] { request_memory_open(); }).render());
  row->addWidget(widgets::BtnEl("mem-new", "从模板新建")
                     .icon(style::Icon::plus)
                     .kind(widgets::BtnKind::Primary)
                     .small()
                     .disabled(body.saving)
                     .on_click([this] { begin_edit(true); })
                     .render());
  row->addStretch(1);
  column->addWidget(buttons);
  return box;
}

// Sets editor_, size_line_, cancel_ and save_ as it builds, so an earlier box must be closed
// first. The caller places the returned box in the column.
QWidget* MemoryFile::build_editor_box() {
  auto* box = new QWidget;
  box->setObjectName("mem-editing");
  auto* column = widgets::vbox(box, 8);
  editor_ = new QPlainTextEdit;
  editor_->setObjectName("mem-editor");
  style::set_face(editor_, style::mono_face(12.5));
  // Room for 16 lines plus 16 pixels: a line spacing of 18 gives 16 * 18 + 16 = 304.
  editor_->setFixedHeight(16 * editor_->fontMetrics().lineSpacing() + 16);
  // Each change asks for a render, which brings the size line and the save button up to date
  // through update_editor_box.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] { renders_.request(); });
  column->addWidget(editor_);
  auto* footer = new QWidget;
  auto* row = widgets::hbox(footer, 8);
  size_line_ = widgets::plain_label(QString{});
  size_line_->setObjectName("mem-size");
  style::set_face(size_line_, {12});
  size_line_->setWordWrap(true);
  widgets::grows(size_line_);
  row->addWidget(size_line_, 1, Qt::AlignVCenter);
  // Both buttons start without a click handler; update_editor_box supplies handlers, icons and
  // enabled state.
  cancel_ = widgets::BtnEl("mem-cancel", "取消").render();
  save_ = widgets::BtnEl("mem-save", "保存").render();
  row->addWidget(cancel_, 0, Qt::AlignVCenter);
  row->addWidget(save_, 0, Qt::AlignVCenter);
  column->addWidget(footer);
  return box;
}

// Needs an open editor box, as it uses the raw label and button pointers that close_editor resets
// to null.
void MemoryFile::update_editor_box() {
  const std::uint64_t bytes = edited_bytes();
  const bool over = text::memory_over_limit(bytes, max_bytes());
  size_line_->setText(qs(text::memory_size_line(bytes, max_bytes())));
  widgets::set_ink(size_line_, over ? style::Role::err : style::Role::text_muted);
  // Locked during a save, so the text on screen stays the text that was sent, and comes back if
  // the save fails.
  editor_->setEnabled(!saving_);
  // The existing buttons receive a new description instead of being replaced, so they keep their
  // place in the footer.
  cancel_->set_el(widgets::BtnEl("mem-cancel", "取消")
                      .kind(widgets::BtnKind::Secondary)
                      .small()
                      .disabled(saving_)
                      .on_click([this] { cancel_edit(); }));
  save_->set_el(widgets::BtnEl("mem-save", saving_ ? "保存中…" : "保存")
                    .icon(style::Icon::check)
                    .kind(widgets::BtnKind::Primary)
                    .small()
                    .disabled(over || saving_)
                    .on_click([this] { on_save_click(); }));
}

}  // namespace halvane::ui::pages::memory
