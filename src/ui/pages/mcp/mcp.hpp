#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/mcp.hpp"
#include "ui/pages/mcp/service_row.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QVBoxLayout;

namespace widgets {
class Box;
class Pager;
}  // namespace widgets

namespace halvane::ui::pages::mcp {

// The OAuth login the page waits for; the address is empty until the core has given it.
struct PendingLogin {
  std::string id;
  std::string auth_url;
  bool operator==(const PendingLogin&) const = default;
};

// What the list card's body shows in place of rows.
enum class ListPlaceholder : std::uint8_t { None, Loading, Empty, NoMatch };

// The MCP page: the core's MCP services, switched on and off, checked one at a time for their
// tools, logged in to with OAuth, copied, edited and deleted. Nothing is kept across visits but
// the process-wide tool cache.
class Mcp : public QWidget {
  Q_OBJECT
 public:
  // A login gives up once it has waited longer than this.
  static constexpr std::chrono::seconds kLoginLimit{360};
  static constexpr std::chrono::seconds kLoginPoll{1};

  explicit Mcp(state::Store& store, QWidget* parent = nullptr);
  ~Mcp() override;

  void reload();

  // Tool checks and logins.
  void check_tools();
  void recheck_all();
  void retry(const std::string& id);
  void start_login(const std::string& id);
  void cancel_login();
  void logout(const std::string& id);
  void end_login(std::optional<std::string> text);

  // The rows' actions; `shown` is the state the switch showed.
  void set_enabled(const api::McpProvider& service, bool shown);
  void on_delete_click(const api::McpProvider& service);
  void delete_service(const std::string& id);
  void copy_json_config(const api::McpProvider& service);
  void toggle_tools(const std::string& id);
  // Adds a service without one, edits the given one otherwise.
  void open_form(std::optional<api::McpProvider> service);
  void open_templates();
  void open_import();

  const std::string& error_text() const { return error_text_; }
  const std::optional<std::vector<api::McpProvider>>& services() const { return services_; }
  const std::optional<std::string>& expanded_id() const { return expanded_id_; }
  const std::optional<std::string>& checking_id() const { return checking_id_; }
  const std::optional<PendingLogin>& pending_login() const { return pending_login_; }
  bool busy() const { return busy_; }
  std::uint64_t page() const { return page_; }

 private:
  enum class Poll : std::uint8_t { Stop, Continue };

  void apply_list(std::expected<std::vector<api::McpProvider>, api::ApiError> result);
  void apply_check(const std::string& id, std::expected<api::ProviderTools, api::ApiError> result);
  void apply_login_started(std::uint64_t generation, const std::string& id,
                           std::expected<api::R, api::ApiError> result);
  void wait_for_oauth(const std::string& id, std::uint64_t generation,
                      std::chrono::steady_clock::time_point started);
  Poll apply_login_status(std::uint64_t generation, bool timed_out,
                          const std::expected<api::LoginStatus, api::ApiError>& result);
  void apply_logout(const std::string& id, std::expected<api::Json, api::ApiError> result);
  void apply_enabled(const std::string& id, bool on,
                     std::expected<api::Json, api::ApiError> result);
  void apply_deleted(const std::string& id, std::expected<api::Json, api::ApiError> result);
  void copy_login_link();

  void render();
  void render_list(const std::vector<api::McpProvider>& matches, std::uint64_t shown_page);
  QWidget* render_header(bool busy);
  QWidget* render_login_banner(const std::optional<PendingLogin>& login);
  RowActions row_actions();

  state::Store* store_;
  std::string error_text_;
  std::optional<std::vector<api::McpProvider>> services_;
  std::optional<std::string> expanded_id_;
  std::optional<std::string> checking_id_;
  std::optional<PendingLogin> pending_login_;
  QLineEdit* search_;
  std::uint64_t page_ = 0;
  std::uint64_t login_generation_ = 0;
  bool busy_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<bool> header_;
  widgets::ModelSection<std::string> error_section_;
  widgets::ModelSection<std::optional<PendingLogin>> login_section_;
  QLabel* summary_;
  QHBoxLayout* title_row_;
  widgets::ModelSection<bool> recheck_section_;
  QWidget* search_box_;
  QVBoxLayout* body_;
  widgets::ModelSection<ListPlaceholder> placeholder_;
  widgets::Box* list_;
  std::unique_ptr<widgets::KeyedRows<ServiceRowModel>> rows_;
  widgets::Pager* pager_;
  widgets::ModelSection<bool> limit_section_;
};

}  // namespace halvane::ui::pages::mcp
