#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/mcp.hpp"
#include "mcp_import/import_entry.hpp"
#include "ui/pages/mcp/import_rules.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QPlainTextEdit;
class QVBoxLayout;

namespace widgets {
class Button;
}

namespace halvane::ui::pages::mcp {

class Mcp;

struct ImportRowModel {
  std::size_t n = 0;
  mcp_import::McpImportEntry entry;
  bool checked = false;
  bool existing = false;
  // A click anywhere on the row flips its tick.
  bool clickable = false;
  bool operator==(const ImportRowModel&) const = default;
};

// The modal that brings services in from other clients' configuration text: pasted, taken from
// the clipboard or read from a file, read again on every change, one ticked row per server; the
// ticked ones are saved one after another and the page checks them.
class McpImport : public QWidget {
  Q_OBJECT
 public:
  // `services` is the page's list as it was when the modal opened.
  McpImport(state::Store& store, Mcp* page, std::vector<api::McpProvider> services,
            QWidget* parent = nullptr);

  void set_text(const QString& text);
  void reparse();
  bool is_checked(const mcp_import::McpImportEntry& entry) const;
  void toggle_row(const std::string& id);
  std::optional<std::string> check_limit() const;
  void paste();
  void pick_file();
  void load_picked_file(const QString& path);
  void import_checked();
  void on_imported(const std::vector<ImportSaved>& saved);

  const mcp_import::ImportResult& result() const { return result_; }
  const std::string& error_text() const { return error_text_; }
  bool importing() const { return importing_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fail(std::string message);
  void render();

  mcp_import::ImportResult result_ = std::unexpected(std::string());
  std::vector<api::McpProvider> services_;
  std::string error_text_;
  state::Store* store_;
  QPointer<Mcp> page_;
  QPlainTextEdit* input_;
  ImportTicks ticks_;
  bool importing_ = false;
  bool focused_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_ = nullptr;
  widgets::ModelSection<std::string> error_section_;
  widgets::Button* paste_ = nullptr;
  widgets::Button* file_ = nullptr;
  QWidget* list_ = nullptr;
  std::unique_ptr<widgets::KeyedRows<ImportRowModel>> rows_;
  widgets::ModelSection<std::string> message_section_;
  widgets::ModelSection<std::optional<std::string>> limit_section_;
  widgets::Button* cancel_ = nullptr;
  widgets::Button* go_ = nullptr;
};

}  // namespace halvane::ui::pages::mcp
