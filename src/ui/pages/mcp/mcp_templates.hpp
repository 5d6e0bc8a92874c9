#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/mcp.hpp"
#include "ui/pages/mcp/template_catalogue.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QHBoxLayout;
class QVBoxLayout;

namespace halvane::ui::pages::mcp {

class Mcp;

// What a template's row offers at its right end.
struct TemplateAction {
  enum class Kind : std::uint8_t { Added, Fill, Add };
  Kind kind = Kind::Add;
  bool adding = false;
  bool disabled = false;
  bool operator==(const TemplateAction&) const = default;
};

// The modal of the built-in catalogue: a template is added with one click (its runtime checked
// first, an OAuth service logged in right after), or opens the form when it needs a token.
class McpTemplates : public QWidget {
  Q_OBJECT
 public:
  // `services` is the page's list as it was when the modal opened.
  McpTemplates(state::Store& store, Mcp* page, std::vector<api::McpProvider> services,
               QWidget* parent = nullptr);

  // `t` is one of MCP_TEMPLATES: the result of its add refers to it later.
  void add(const McpTemplate& t);
  void open_form(const McpTemplate& t);

  const std::string& error_text() const { return error_text_; }
  const std::set<std::string>& added_ids() const { return added_ids_; }
  const std::optional<std::string>& adding_id() const { return adding_id_; }

 private:
  void start_add(const McpTemplate& t, std::move_only_function<std::optional<std::string>()> work);
  void on_added(const McpTemplate& t, std::optional<std::string> error);
  void fail(std::string message);
  QWidget* build_list();
  TemplateAction action_of(const McpTemplate& t) const;
  void render();

  std::vector<api::McpProvider> services_;
  std::string error_text_;
  state::Store* store_;
  QPointer<Mcp> page_;
  std::set<std::string> added_ids_;
  std::size_t ids_at_opening_ = 0;
  std::optional<std::string> adding_id_;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_ = nullptr;
  widgets::ModelSection<std::string> error_section_;
  std::vector<std::pair<QHBoxLayout*, widgets::ModelSection<TemplateAction>>> actions_;
};

}  // namespace halvane::ui::pages::mcp
