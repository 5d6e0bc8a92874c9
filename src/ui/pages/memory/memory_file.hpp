#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/memory.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;
class QVBoxLayout;

namespace widgets {
class Button;
}  // namespace widgets

namespace halvane::ui::pages::memory {

// Which memory file a view shows; fixed when the view is made.
enum class MemoryTarget : std::uint8_t { Shared = 0, Local = 1, Global = 2 };

// One memory file: its path, size, age and content, edited in place, created from the core's
// template, deleted (a save of empty text) and its folder opened. The core does all file work;
// every save names the revision the edit started from, so a file changed meanwhile is refused
// and the user is offered a reload.
class MemoryFile : public QWidget {
  Q_OBJECT
 public:
  // `project_id`: none for the global preferences.
  MemoryFile(state::Store& store, MemoryTarget target, std::optional<std::string> project_id,
             QWidget* parent = nullptr);
  ~MemoryFile() override;

  void request_memory_file_load();
  // Sends `content` over the base revision; `success_text` is the toast once it is saved.
  void request_memory_save(std::string content, std::string success_text);
  void request_memory_open();
  void begin_edit(bool from_template);
  void cancel_edit();
  void on_save_click();
  // Asks before deleting a file that exists; a file not yet written only leaves editing.
  void confirm_delete();
  void delete_file();

  // "编辑中" while editing, "{n} 字" for a file that exists, otherwise empty.
  QString tab_badge() const;

  MemoryTarget target() const { return target_; }
  const std::optional<api::MemoryInfo>& info() const { return info_; }
  const std::optional<api::MemFile>& file() const { return file_; }
  const std::string& error() const { return error_; }
  const std::string& base_revision() const { return base_revision_; }
  bool conflict() const { return conflict_; }
  bool saving() const { return saving_; }
  // The open editor; none while not editing.
  QPlainTextEdit* editor() const { return editor_; }

 signals:
  // After each render, so that a holder's tab badges follow.
  void rendered();

 private:
  // What the view shows below its callouts while no editor is open.
  enum class BodyKind : std::uint8_t { Nothing, Loading, FileError, Viewing, Missing };
  struct Body {
    BodyKind kind = BodyKind::Nothing;
    // The file's own error, or its path.
    std::string text;
    std::uint64_t chars = 0;
    std::string age;
    std::string content;
    bool saving = false;
    bool operator==(const Body&) const = default;
  };
  struct ErrorLine {
    std::string text;
    bool reload = false;
    bool operator==(const ErrorLine&) const = default;
  };

  void apply_loaded_record(std::expected<api::MemoryInfo, api::ApiError> result);
  void on_saved(std::expected<api::MemSaved, api::ApiError> result,
                const std::string& success_text);
  void on_opened(std::expected<api::Json, api::ApiError> result);
  void close_editor();
  // What a save sends: exactly the editor's characters, lines ended as the file ended them.
  std::string edited_text() const;
  std::uint64_t edited_bytes() const;
  std::uint64_t max_bytes() const { return info_ ? info_->max_bytes : 0; }

  void render();
  Body body_model() const;
  QWidget* render_error(const ErrorLine& line);
  QWidget* render_body(const Body& body);
  QWidget* render_viewing(const Body& body);
  QWidget* render_missing(const Body& body);
  QWidget* build_editor_box();
  void update_editor_box();

  state::Store* store_;
  MemoryTarget target_;
  std::optional<std::string> project_id_;
  std::optional<api::MemoryInfo> info_;
  std::optional<api::MemFile> file_;
  std::string error_;
  std::string base_revision_;
  bool conflict_ = false;
  bool saving_ = false;
  // The text being edited came with CRLF line endings.
  bool crlf_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<bool> off_note_;
  widgets::ModelSection<ErrorLine> error_section_;
  widgets::ModelSection<Body> body_section_;
  // Live while editing: the editor keeps its text, cursor and undo across renders.
  QPointer<QWidget> editor_box_;
  QPointer<QPlainTextEdit> editor_;
  QLabel* size_line_ = nullptr;
  widgets::Button* cancel_ = nullptr;
  widgets::Button* save_ = nullptr;
};

}  // namespace halvane::ui::pages::memory
