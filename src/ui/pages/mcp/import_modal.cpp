/*
 * Turns configuration text into rows of servers to tick and saves the ticked ones. Typed, pasted
 * and loaded text all ends up in the input, whose change signal runs reparse() to replace result_
 * and request a render. The user's choices sit in ticks_, apart from result_, and the rows, the
 * limit and the saved entries are worked out from both together with services_. import_checked()
 * raises importing_ and hands the entries to a request; its reply reaches on_imported(), which
 * shows the failures or closes the modal.
 */
#include "ui/pages/mcp/import_modal.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "base/unicode.hpp"
#include "mcp_import/import_text.hpp"
#include "text/masking.hpp"
#include "ui/pages/mcp/import_file.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/bounded_scroll.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/pickers.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::mcp {
namespace {

using mcp_import::McpImportEntry;
using style::Icon;
using style::Role;
using style::Tone;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

constexpr const char* kSample = R"({
  "mcpServers": {
    "github": {
      "command": "npx",
      "args": ["-y", "@modelcontextprotocol/server-github"]
    }
  }
})";

QLabel* note_line(const std::string& text, Role ink) {
  QLabel* label = widgets::plain_label(qs(text));
  style::set_face(label, {12});
  label->setWordWrap(true);
  widgets::set_ink(label, ink);
  return label;
}

// The overwrite pill is independent of the others, but an entry with an error gets only the error
// pill beside it: where it runs and whether it starts disabled do not matter for something that
// cannot be imported.
QWidget* pills(const ImportRowModel& m) {
  auto* box = new QWidget;
  auto* row = widgets::hbox(box, 6);
  const McpImportEntry& e = m.entry;
  if (m.existing)
    row->addWidget(widgets::status_pill(QStringLiteral("已存在 · 将覆盖"), Tone::Warn, false));
  if (e.error) {
    row->addWidget(widgets::status_pill(QStringLiteral("无法导入"), Tone::Err, false));
  } else {
    if (e.remote) row->addWidget(widgets::status_pill(QStringLiteral("远程"), Tone::Info, false));
    if (!e.enabled) {
      row->addWidget(widgets::status_pill(QStringLiteral("导入后停用"), Tone::Neutral, false));
    }
  }
  return box;
}

QWidget* render_row(const ImportRowModel& m,
                    const std::function<void(const std::string&)>& toggle) {
  widgets::BoxLook look;
  if (m.n > 0) {
    look.border = Role::border;
    look.border_sides = widgets::kTop;
  }
  // The type made here and the static_cast further down both depend on m.clickable; change one
  // condition without the other and the cast would be applied to a plain Box.
  widgets::Box* row = m.clickable ? new widgets::ClickBox(look) : new widgets::Box(look);
  row->setObjectName(QStringLiteral("imp-row-%1").arg(m.n));
  auto* layout = widgets::hbox(row, 12, {14, m.n > 0 ? 11 : 10, 14, 10});
  const McpImportEntry& e = m.entry;
  widgets::CheckMark* check = widgets::checkbox(m.checked, e.error.has_value() || !m.clickable);
  check->setObjectName(QStringLiteral("imp-check"));
  layout->addWidget(check, 0, Qt::AlignTop);

  auto* text = new QWidget;
  auto* column = widgets::vbox(text, 3);
  auto* title = new QWidget;
  auto* title_row = widgets::hbox(title, 8);
  auto* name = new widgets::ElidedLabel(qs(e.name));
  style::set_face(name, {14, 500});
  widgets::set_ink(name, Role::text);
  title_row->addWidget(name, 0, Qt::AlignVCenter);
  QLabel* id = widgets::mono_text(qs(e.id), 12);
  widgets::set_ink(id, Role::text_faint);
  title_row->addWidget(id, 0, Qt::AlignVCenter);
  title_row->addStretch(1);
  column->addWidget(title);
  // Masked before it is shown, because a pasted command or address can carry keys and tokens.
  auto* summary = new widgets::ElidedLabel(qs(text::mask_secrets(e.summary())));
  summary->setObjectName(QStringLiteral("imp-summary"));
  style::set_face(summary, style::mono_face(12));
  widgets::set_ink(summary, Role::text_muted);
  column->addWidget(summary);
  if (e.error) column->addWidget(note_line(*e.error, Role::err_text));
  for (const auto& warning : e.warnings) column->addWidget(note_line(warning, Role::warn_text));
  layout->addWidget(text, 1);
  layout->addWidget(pills(m), 0, Qt::AlignTop);

  if (m.clickable) {
    // Holds copies of the callback and the id, since m is only a reference and the clicks come
    // after this function has returned. The box and the check mark share the one action.
    const auto flip = [toggle, id = e.id] { toggle(id); };
    QObject::connect(static_cast<widgets::ClickBox*>(row), &widgets::ClickBox::clicked, row, flip);
    QObject::connect(check, &widgets::Mark::activated, row, flip);
  }
  return row;
}

}  // namespace

// Builds the fixed widgets once and leaves all that varies to render(). The buttons start with
// just a name and a label, and go_ with an empty label; kind, icon, enabled state and click action
// come from set_el() there.
McpImport::McpImport(state::Store& store, Mcp* page, std::vector<api::McpProvider> services,
                     QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      store_(&store),
      page_(page),
      renders_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("mcp-import-view"));
  widgets::ModalParts parts = widgets::modal(
      QStringLiteral("mcp-import-modal"), Icon::download, false, QStringLiteral("导入 MCP 服务"),
      QStringLiteral("粘贴其他软件里的 MCP 配置（Claude Desktop、Cursor、VS Code、Kiro、Zed、"
                     "opencode 的 JSON 都行，本机命令和远程 HTTP 地址都支持），或者一行启动命令，例"
                     "如 npx -y @modelcontextprotocol/server-github。"));
  parts.dialog->setMaximumWidth(640);
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 12);

  input_ = new QPlainTextEdit;
  input_->setObjectName(QStringLiteral("imp-input"));
  input_->setPlaceholderText(QString::fromUtf8(kSample));
  style::set_face(input_, style::mono_face(12));
  // Nine lines of the input's own font plus 16 pixels, enough for the eight lines of the sample; a
  // line spacing of 15 gives 151. The face is set first because the height is measured from it.
  input_->setFixedHeight(9 * input_->fontMetrics().lineSpacing() + 16);
  connect(input_, &QPlainTextEdit::textChanged, this, [this] { reparse(); });
  body_->addWidget(input_);

  // The row callbacks hold this guarded pointer rather than a bare this, so a click that outlives
  // the view does nothing.
  const QPointer<McpImport> self(this);
  paste_ = BtnEl(QStringLiteral("imp-paste"), QStringLiteral("从剪贴板粘贴")).render();
  file_ = BtnEl(QStringLiteral("imp-file"), QStringLiteral("选择文件…")).render();
  auto* buttons = new QWidget;
  auto* button_row = widgets::hbox(buttons, 8);
  button_row->addWidget(paste_);
  button_row->addWidget(file_);
  button_row->addStretch(1);
  body_->addWidget(buttons);

  widgets::BoxLook look;
  look.border = Role::border;
  look.radius = 10;
  look.clip = true;
  auto* frame = new widgets::Box(look);
  frame->setObjectName(QStringLiteral("imp-list"));
  auto* scroll = new widgets::BoundedScroll(QString(), 250, 0);
  widgets::vbox(frame)->addWidget(scroll);
  list_ = frame;
  body_->addWidget(list_);
  rows_ = std::make_unique<widgets::KeyedRows<ImportRowModel>>(
      scroll->column(), [self](const ImportRowModel& m) {
        return render_row(m, [self](const std::string& id) {
          if (self) self->toggle_row(id);
        });
      });
  parts.body_layout->addWidget(body);

  cancel_ = BtnEl(QStringLiteral("imp-cancel"), QStringLiteral("取消")).render();
  go_ = BtnEl(QStringLiteral("imp-go"), QString()).render();
  widgets::modal_footer(parts, {cancel_, go_});
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);
  // Called directly instead of through the scheduler, so the buttons have their labels and actions
  // when the constructor ends.
  render();
}

void McpImport::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt also sends a show event when a minimised window comes back; the flag keeps that from
  // pulling the focus to the input again.
  if (focused_) return;
  focused_ = true;
  input_->setFocus();
}

void McpImport::set_text(const QString& text) {
  // The change signal reads the new text.
  input_->setPlainText(text);
}

// Blank text becomes an error with an empty message, which render() shows as no list and no
// callout, unlike text that fails to parse with a reason. ticks_ is left alone, so a choice made
// for an id still holds when the text is edited around it. An old error is dropped because it
// spoke of the previous text.
void McpImport::reparse() {
  const std::string text = input_->toPlainText().toStdString();
  result_ = text::trim_white_space(text).empty()
                ? mcp_import::ImportResult(std::unexpected(std::string()))
                : mcp_import::parse_import_text(text);
  error_text_.clear();
  renders_.request();
}

bool McpImport::is_checked(const McpImportEntry& entry) const {
  return mcp::is_checked(entry, ticks_, services_);
}

// Stores the opposite of what the row shows now, not of what ticks_ holds, because an id the user
// never touched has no entry there. A row drawn as ticked therefore gets false on its first click.
// An id that is not in the result is stored as ticked.
void McpImport::toggle_row(const std::string& id) {
  bool next = true;
  if (result_) {
    const auto found = std::ranges::find(*result_, id, &McpImportEntry::id);
    if (found != result_->end()) next = !is_checked(*found);
  }
  ticks_[id] = next;
  renders_.request();
}

std::optional<std::string> McpImport::check_limit() const {
  return import_limit_message(result_, ticks_, services_);
}

void McpImport::fail(std::string message) {
  error_text_ = std::move(message);
  renders_.request();
}

void McpImport::paste() {
  if (importing_) return;
  const QString text = QGuiApplication::clipboard()->text();
  // Stops before set_text(), so an empty clipboard does not wipe what is already in the input.
  if (text.trimmed().isEmpty()) return fail("剪贴板里没有文字");
  set_text(text);
}

void McpImport::pick_file() {
  if (importing_) return;
  widgets::pick_file(window(), this, false, [](McpImport& view, const QString& path, QWidget&) {
    view.load_picked_file(path);
  });
}

void McpImport::load_picked_file(const QString& path) {
  state::spawn_request(
      this, [path = path.toStdString()] { return read_config_file(path); },
      [](McpImport& view, std::expected<std::string, std::string> text) {
        // An import may have started while the file was being read; new text now would swap the
        // list under it.
        if (view.importing_) return;
        if (!text) return view.fail(std::move(text.error()));
        view.set_text(qs(*text));
      });
}

// Repeats the conditions that disable the button, since it can also be called directly. The
// entries are picked before the state changes and moved into the request, so they stay as they
// were at the click.
void McpImport::import_checked() {
  if (importing_ || !result_) return;
  auto entries = checked_entries(result_, ticks_, services_);
  if (entries.empty()) return;
  if (auto limit = check_limit()) return fail(std::move(*limit));
  // importing_ locks the input, the rows and the buttons, and the store is told that the modal is
  // busy. Both must be undone if the modal is to stay open, as the failure branch of on_imported()
  // does.
  importing_ = true;
  error_text_.clear();
  store_->set_modal_busy(true);
  renders_.request();
  state::spawn_request(
      this, [entries = std::move(entries)] { return save_imported_servers(entries); },
      [](McpImport& view, std::vector<ImportSaved> saved) { view.on_imported(saved); });
}

// Handles a partly successful import: with three results and one error, imported is 2, the page
// reloads for those two, and the modal stays open with the failure text.
void McpImport::on_imported(const std::vector<ImportSaved>& saved) {
  std::size_t imported = 0;
  for (const auto& s : saved) imported += s.error ? 0 : 1;
  if (imported > 0) {
    // The page may be gone by the time the reply arrives; the cached lists and the reload are then
    // both skipped.
    if (Mcp* page = page_.data()) {
      for (const auto& s : saved) {
        // Must come before reload(), so that a tool list kept under the same id from before the
        // import is gone by then.
        if (!s.error) ToolListCache::remove(s.id);
      }
      page->reload();
    }
  }
  if (auto failures = import_failure_text(saved)) {
    error_text_ = std::move(*failures);
    importing_ = false;
    store_->set_modal_busy(false);
    renders_.request();
    return;
  }
  store_->push_toast(QStringLiteral("已导入 %1 个 MCP 服务，正在检测工具…").arg(imported),
                     state::ToastKind::Success);
  store_->close_modal();
}

// Redraws everything that varies from the members alone. The position numbers count the error at
// 0, the input, buttons and list at 1 to 3, the message at 4 and the limit at 5, so a widget added
// to the body shifts those after it.
void McpImport::render() {
  error_section_.place(body_, 0, error_text_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(Tone::Err, qs(text), nullptr);
    callout->setObjectName(QStringLiteral("imp-error"));
    return callout;
  });
  input_->setReadOnly(importing_);
  input_->setEnabled(!importing_);
  const QPointer<McpImport> self(this);
  // Wraps a member function as a click action that first checks whether the view still exists.
  const auto on = [self](void (McpImport::*action)()) {
    return [self, action] {
      if (self) (self.data()->*action)();
    };
  };
  paste_->set_el(BtnEl(QStringLiteral("imp-paste"), QStringLiteral("从剪贴板粘贴"))
                     .icon(Icon::copy)
                     .kind(BtnKind::Secondary)
                     .small()
                     .disabled(importing_)
                     .on_click(on(&McpImport::paste)));
  file_->set_el(BtnEl(QStringLiteral("imp-file"), QStringLiteral("选择文件…"))
                    .icon(Icon::file)
                    .kind(BtnKind::Secondary)
                    .small()
                    .disabled(importing_)
                    .on_click(on(&McpImport::pick_file)));

  std::vector<widgets::KeyedRows<ImportRowModel>::Row> rows;
  // Counted from the same is_checked() call that draws the rows, so the number on the import
  // button matches the ticks in sight.
  std::size_t ticked = 0;
  if (result_) {
    for (std::size_t n = 0; n < result_->size(); ++n) {
      const McpImportEntry& e = (*result_)[n];
      const bool checked = is_checked(e);
      ticked += checked ? 1 : 0;
      // An entry with an error can never be clicked, and during an import no row can, which keeps
      // the ticks still until the reply.
      rows.push_back({e.id, ImportRowModel{n, e, checked, is_existing(e, services_),
                                           !e.error && !importing_}});
    }
  }
  // Without a result the rows are empty, so this also clears those of the previous text before the
  // list is hidden.
  rows_->sync(std::move(rows));
  list_->setVisible(result_.has_value());

  // error() may be read only when result_ holds no value, which the condition ensures.
  message_section_.place(body_, 4, result_ ? std::string() : result_.error(),
                         [](const std::string& text) -> QWidget* {
                           if (text.empty()) return nullptr;
                           QWidget* callout = widgets::callout(Tone::Warn, qs(text), nullptr);
                           callout->setObjectName(QStringLiteral("imp-message"));
                           return callout;
                         });
  // Worked out afresh on each render because every tick can change it; the same text shows as a
  // callout and disables the import button below.
  const std::optional<std::string> limit = check_limit();
  limit_section_.place(body_, 5, limit, [](const std::optional<std::string>& text) -> QWidget* {
    if (!text) return nullptr;
    QWidget* callout = widgets::callout(Tone::Warn, qs(*text), nullptr);
    callout->setObjectName(QStringLiteral("imp-limit"));
    return callout;
  });

  // Captures the store pointer alone, so closing does not go through the view that it closes.
  cancel_->set_el(BtnEl(QStringLiteral("imp-cancel"), QStringLiteral("取消"))
                      .kind(BtnKind::Secondary)
                      .disabled(importing_)
                      .on_click([store = store_] { store->close_modal(); }));
  go_->set_el(BtnEl(QStringLiteral("imp-go"), ticked > 0
                                                  ? QStringLiteral("导入 %1 个服务").arg(ticked)
                                                  : QStringLiteral("导入"))
                  .kind(BtnKind::Primary)
                  .disabled(ticked == 0 || limit.has_value() || importing_)
                  .on_click(on(&McpImport::import_checked)));
}

}  // namespace halvane::ui::pages::mcp
