#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/mcp.hpp"
#include "text/tone.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QVBoxLayout;

namespace widgets {
class BoundedScroll;
class Button;
class IconButton;
class SegmentedBar;
}  // namespace widgets

namespace halvane::ui::pages::mcp {

class Mcp;
struct McpTemplate;

enum class RowKind : std::uint8_t { Env, Header };

// Where a chosen path goes.
enum PickTarget : std::uint8_t { kPickExecutable = 0, kPickFolder = 1 };

// One variable or header: a name and a value. A `saved` row names a value the core holds; left
// empty, it keeps that value.
struct FormRow {
  QLineEdit* name_input = nullptr;
  QLineEdit* value_input = nullptr;
  bool saved = false;
  QWidget* widget = nullptr;
  widgets::IconButton* remove = nullptr;
};

// The modal that adds or edits one MCP service, a local command or a remote address. Stored
// values never come back from the core, so the form never shows one; it checks what it can
// before sending and keeps every text when the core refuses.
class McpForm : public QWidget {
  Q_OBJECT
 public:
  // Without `editing` the form adds a service. `services` is the list as the page held it.
  McpForm(state::Store& store, Mcp* page, std::vector<api::McpProvider> services,
          std::optional<api::McpProvider> editing, QWidget* parent = nullptr);
  ~McpForm() override;

  // The add form filled from a catalogue template: id, name, the command and its arguments or
  // the address and its login, and an empty row for the header the template needs.
  void fill_from_template(const McpTemplate& t);
  void add_row(RowKind kind, const QString& name, bool saved);
  void remove_row(RowKind kind, std::size_t index);
  void set_kind(bool remote);
  void set_auth(bool oauth);
  void apply_picked_path(std::uint8_t target, const QString& path);

  // The rows as name → value (none: keep the stored value), ordered by name; or the message of
  // the first bad or repeated name.
  std::expected<api::KeptValues, std::string> collect_rows(RowKind kind) const;
  void save();
  void probe();

  const std::string& error_text() const { return error_text_; }
  bool saving() const { return saving_; }
  bool probing() const { return probing_; }
  bool is_remote() const { return is_remote_; }
  bool oauth() const { return oauth_; }
  const std::optional<std::string>& probe_text() const { return probe_text_; }
  text::Tone probe_tone() const { return probe_tone_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct SaveSent {
    std::string id;
    bool enabled = true;
    // A new remote service that signs in with OAuth: its login starts once it is saved.
    bool login_after = false;
  };

  void save_local(const std::string& id, const std::string& command);
  void save_remote(const std::string& id, const std::string& url);
  void start_save(SaveSent sent,
                  std::move_only_function<std::expected<api::Json, api::ApiError>()> work);
  void on_saved(const SaveSent& sent, std::expected<api::Json, api::ApiError> result);
  void on_probed(std::expected<api::ProbeResult, api::ApiError> result);
  void fail(std::string message);

  QWidget* build_local();
  QWidget* build_remote();
  QWidget* build_rows(RowKind kind);
  QLineEdit* new_form_input(const QString& placeholder, const QString& text);
  std::vector<FormRow>& rows(RowKind kind) {
    return kind == RowKind::Env ? env_rows_ : header_rows_;
  }
  const std::vector<FormRow>& rows(RowKind kind) const {
    return kind == RowKind::Env ? env_rows_ : header_rows_;
  }
  bool can_save() const;
  void render();
  void render_rows(RowKind kind);

  std::optional<api::McpProvider> editing_;
  std::vector<api::McpProvider> services_;
  std::vector<FormRow> env_rows_;
  std::vector<FormRow> header_rows_;
  std::string error_text_;
  text::Tone probe_tone_ = text::Tone::Ok;
  std::optional<std::string> probe_text_;
  state::Store* store_;
  QPointer<Mcp> page_;
  QLineEdit* id_input_;
  QLineEdit* name_input_;
  QLineEdit* executable_input_;
  QLineEdit* cwd_input_;
  QPlainTextEdit* args_input_;
  QLineEdit* url_input_;
  QLineEdit* client_id_input_;
  QLineEdit* client_secret_input_;
  bool is_remote_ = false;
  bool oauth_ = false;
  bool probing_ = false;
  bool saving_ = false;
  bool focused_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_ = nullptr;
  widgets::ModelSection<std::string> error_section_;
  widgets::SegmentedBar* kind_bar_ = nullptr;
  QWidget* local_ = nullptr;
  QWidget* remote_ = nullptr;
  widgets::Button* exe_button_ = nullptr;
  widgets::Button* cwd_button_ = nullptr;
  widgets::Button* probe_button_ = nullptr;
  QVBoxLayout* url_field_ = nullptr;
  widgets::ModelSection<std::optional<std::pair<text::Tone, std::string>>> probe_section_;
  widgets::SegmentedBar* auth_bar_ = nullptr;
  QLabel* auth_hint_ = nullptr;
  QWidget* header_field_ = nullptr;
  QWidget* client_field_ = nullptr;
  widgets::BoundedScroll* env_list_ = nullptr;
  widgets::BoundedScroll* header_list_ = nullptr;
  widgets::Button* env_add_ = nullptr;
  widgets::Button* header_add_ = nullptr;
  widgets::Button* cancel_ = nullptr;
  widgets::Button* save_ = nullptr;
};

// Saves a remote service the template catalogue built: POST /v1/mcp/remote (90 s); the error
// message, or none.
std::optional<std::string> save_remote_template(const api::RemoteSave& service);

}  // namespace halvane::ui::pages::mcp
