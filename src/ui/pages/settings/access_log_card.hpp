#pragma once

#include <QWidget>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/device_policy.hpp"
#include "api/error.hpp"
#include "text/access_log_texts.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;
class QVBoxLayout;

namespace widgets {
class Button;
class ClickBox;
class IconView;
class Pager;
}  // namespace widgets

namespace halvane::ui::pages::settings {

// One request of the log as its row shows it. Rows are keyed by `at`: the core's entry ids are
// not read, and requests of one second share a time.
struct LogRowModel {
  std::string at;
  std::string when;
  std::string ip;
  std::string client;
  std::string call;
  text::AccessResult result;
  bool last = false;
  bool operator==(const LogRowModel&) const = default;
};

struct KnownIpRowModel {
  std::string ip;
  std::string first_seen;
  std::string last_seen;
  std::int64_t hits = 0;
  bool last = false;
  bool operator==(const KnownIpRowModel&) const = default;
};

// Who used this computer's MCP address: the last day's totals, the requests twenty a page read
// with the core's cursor (pages once read are kept, so paging back sends nothing) and every
// source address seen, ten a page. One request at a time.
class AccessLogCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::uint32_t kPageSize = 20;
  static constexpr std::size_t kIpsPerPage = 10;

  // Starts the first load.
  AccessLogCard(state::Store& store, QWidget* parent);

  // The newest page again; older pages read before are dropped.
  void reload();
  // A page read before shows at once; the page after the last one read is requested.
  void set_page(std::size_t page);
  void toggle_ips();
  void set_ip_page(std::size_t page);

  // The core keeps no access log: the card is not shown.
  bool unsupported() const { return unsupported_; }
  bool loading() const { return loading_; }
  std::size_t page() const { return page_; }
  std::size_t loaded_pages() const { return pages_.size(); }
  const std::string& error() const { return error_; }

 private:
  enum class Body : std::uint8_t { Loading, Empty, Rows };
  struct Summary {
    std::int64_t requests = 0;
    std::int64_t denied = 0;
    std::size_t ips = 0;
    std::int64_t retention_days = 0;
    bool operator==(const Summary&) const = default;
  };

  void on_loaded(std::expected<api::AccessLog, api::ApiError> result);
  void on_more_loaded(std::size_t page, std::expected<api::AccessLog, api::ApiError> result);
  bool more() const;
  void render();
  void render_log(std::int64_t now_ms);
  void render_known_ips(std::int64_t now_ms);

  std::vector<api::KnownIp> known_ips_;
  std::vector<std::vector<api::AccessItem>> pages_;
  std::vector<std::optional<std::int64_t>> cursors_;
  std::string error_;
  std::int64_t requests_24h_ = 0;
  std::int64_t denied_24h_ = 0;
  std::int64_t retention_days_ = 0;
  std::size_t page_ = 0;
  std::size_t ip_page_ = 0;
  bool loaded_ = false;
  bool show_ips_ = false;
  bool loading_ = false;
  bool unsupported_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::Button* refresh_;
  widgets::ModelSection<std::string> error_section_;
  widgets::ModelSection<std::optional<Summary>> summary_;
  widgets::ModelSection<Body> body_;
  QWidget* log_table_;
  std::unique_ptr<widgets::KeyedRows<LogRowModel>> log_rows_;
  widgets::Pager* log_pager_;
  widgets::ClickBox* ips_header_;
  widgets::IconView* ips_chevron_;
  QLabel* ips_title_;
  QWidget* ip_table_;
  std::unique_ptr<widgets::KeyedRows<KnownIpRowModel>> ip_rows_;
  widgets::Pager* ip_pager_;
};

}  // namespace halvane::ui::pages::settings
