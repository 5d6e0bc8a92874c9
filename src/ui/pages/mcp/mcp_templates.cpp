/*
 * Shows the built-in templates as a modal list grouped by category and adds the chosen one as a
 * service. The constructor builds the fixed rows once; render() then fills in what changes, the
 * action at the end of a row and the error callout on top. A click on an add button runs add(),
 * which checks the limit and the runtime, then start_add() and, once the request answers,
 * on_added(); a template with a header opens the form instead. adding_id_ is the state they share:
 * while it is set, no second add and no form can start.
 */
#include "ui/pages/mcp/mcp_templates.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "mcp_import/find_on_path.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/mcp_form.hpp"
#include "ui/pages/mcp/services.hpp"
#include "ui/pages/mcp/template_add.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/bounded_scroll.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages::mcp {
namespace {

using style::Icon;
using style::Role;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

QLabel* line(std::string_view text, double px, int weight, Role ink) {
  QLabel* label = widgets::plain_label(qs(text));
  style::set_face(label, {px, weight});
  label->setWordWrap(true);
  widgets::set_ink(label, ink);
  return label;
}

widgets::Box* ruled(bool rule) {
  widgets::BoxLook look;
  if (rule) {
    look.border = Role::border;
    look.border_sides = widgets::kTop;
  }
  return new widgets::Box(look);
}

QWidget* category_label(std::string_view category, bool first) {
  widgets::Box* box = ruled(!first);
  // ruled() may have set a top border already, so its look is read back and just the fill is
  // changed. A fresh BoxLook would drop the rule.
  widgets::BoxLook look = box->look();
  look.fill = widgets::Fill{Role::surface};
  box->set_look(look);
  widgets::hbox(box, 0, {16, first ? 7 : 8, 16, 7})
      ->addWidget(line(category, 12, 600, Role::text_muted));
  return box;
}

}  // namespace

McpTemplates::McpTemplates(state::Store& store, Mcp* page, std::vector<api::McpProvider> services,
                           QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      store_(&store),
      page_(page),
      renders_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("mcp-templates-view"));
  for (const auto& service : services_) added_ids_.insert(service.id);
  // add() subtracts this from the later size to learn how many templates joined since the modal
  // opened. Both numbers come from the set, so an id repeated in the list does not distort the
  // difference.
  ids_at_opening_ = added_ids_.size();

  widgets::ModalParts parts = widgets::modal(
      QStringLiteral("mcp-tpl-modal"), Icon::cube, false, QStringLiteral("从模板添加 MCP 服务"),
      QStringLiteral(
          "常用服务一键添加。版本固定在本软件发布时验证过的版本；不在这里的服务，用「添加服"
          "务」或「导入 JSON」。"));
  parts.dialog->setMaximumWidth(720);
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 14);
  // Must come before the render() that ends the constructor: build_list() fills actions_, which
  // render() indexes by position.
  body_->addWidget(build_list());
  parts.body_layout->addWidget(body);
  widgets::Button* close = BtnEl(QStringLiteral("tpl-close"), QStringLiteral("关闭"))
                               .kind(BtnKind::Secondary)
                               .on_click([store = store_] { store->close_modal(); })
                               .render();
  widgets::modal_footer(parts, {close});
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);
  render();
}

// Goes through the whole catalogue once per category and builds the part of each row that stays
// the same. The end of a row is left open: its layout is kept in actions_ with an empty section
// for render() to fill.
QWidget* McpTemplates::build_list() {
  widgets::BoxLook look;
  look.border = Role::border;
  look.radius = 10;
  look.clip = true;
  auto* frame = new widgets::Box(look);
  auto* list = new widgets::BoundedScroll(QStringLiteral("mcp-tpl-list"), 470, 0);
  widgets::vbox(frame)->addWidget(list);
  actions_.reserve(MCP_TEMPLATES.size());
  for (std::size_t c = 0; c < MCP_TEMPLATE_CATEGORIES.size(); ++c) {
    const std::string_view category = MCP_TEMPLATE_CATEGORIES[c];
    list->column()->addWidget(category_label(category, c == 0));
    bool first = true;
    for (const McpTemplate& t : MCP_TEMPLATES) {
      if (t.category != category) continue;
      widgets::Box* row = ruled(!first);
      first = false;
      row->setObjectName(QStringLiteral("tpl-%1").arg(qs(t.id)));
      auto* layout = widgets::hbox(row, 14, {16, 12, 16, 12});
      auto* text = new QWidget;
      auto* column = widgets::vbox(text, 3);
      auto* title = new QWidget;
      auto* title_row = widgets::hbox(title, 8);
      title_row->addWidget(line(t.name, 14, 500, Role::text), 0, Qt::AlignVCenter);
      const TemplateBadge badge = template_badge(t);
      title_row->addWidget(widgets::status_pill(qs(badge.text), badge.tone, false), 0,
                           Qt::AlignVCenter);
      title_row->addStretch(1);
      column->addWidget(title);
      column->addWidget(line(t.description, 12.5, 400, Role::text_muted));
      if (t.note) column->addWidget(line(*t.note, 12, 400, Role::text_faint));
      layout->addWidget(text, 1, Qt::AlignVCenter);
      // An entry carries no template id, so its position is what ties it to a template. A change
      // to the loops or the category test here has to be made in render() as well.
      actions_.emplace_back(layout, widgets::ModelSection<TemplateAction>{});
      list->column()->addWidget(row);
    }
  }
  return frame;
}

// Being added already wins over everything else. Otherwise one running add disables the button of
// each remaining row, while `adding` marks its own row alone: with "a" in progress, row "a" gets
// adding and disabled, row "b" just disabled.
TemplateAction McpTemplates::action_of(const McpTemplate& t) const {
  TemplateAction action;
  if (added_ids_.contains(std::string(t.id))) {
    action.kind = TemplateAction::Kind::Added;
    return action;
  }
  action.kind = t.header ? TemplateAction::Kind::Fill : TemplateAction::Kind::Add;
  action.adding = adding_id_ == t.id;
  action.disabled = adding_id_.has_value();
  return action;
}

void McpTemplates::render() {
  // Position 0 puts the callout above the list. An empty text yields no widget, which is how
  // clearing error_text_ takes the callout away.
  error_section_.place(body_, 0, error_text_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(text::Tone::Err, qs(text), nullptr);
    callout->setObjectName(QStringLiteral("tpl-error"));
    return callout;
  });
  // Rows stand in catalogue order within each category; find each template's row by id.
  std::size_t slot = 0;
  for (const std::string_view category : MCP_TEMPLATE_CATEGORIES) {
    for (const McpTemplate& t : MCP_TEMPLATES) {
      if (t.category != category) continue;
      // The loops repeat the nesting and the test of build_list(), so the nth match here is the
      // nth row built there. Position 1 in the row's layout comes right after the text.
      auto& [layout, section] = actions_[slot++];
      section.place(layout, 1, action_of(t), [this, &t](const TemplateAction& a) -> QWidget* {
        // The click handlers hold this guarded pointer, so a click handled after the view is
        // destroyed does nothing.
        const QPointer<McpTemplates> self(this);
        if (a.kind == TemplateAction::Kind::Added) {
          return widgets::status_pill(QStringLiteral("已添加"), text::Tone::Ok, false);
        }
        if (a.kind == TemplateAction::Kind::Fill) {
          return BtnEl(QStringLiteral("tpl-form-%1").arg(qs(t.id)), QStringLiteral("填写并添加…"))
              .kind(BtnKind::Secondary)
              .small()
              .disabled(a.disabled)
              .on_click([self, &t] {
                if (self) self->open_form(t);
              })
              .render();
        }
        return BtnEl(QStringLiteral("tpl-add-%1").arg(qs(t.id)),
                     a.adding ? QStringLiteral("添加中…") : QStringLiteral("添加"))
            .kind(BtnKind::Primary)
            .small()
            .disabled(a.disabled)
            .on_click([self, &t] {
              if (self) self->add(t);
            })
            .render();
      });
    }
  }
}

void McpTemplates::fail(std::string message) {
  error_text_ = std::move(message);
  renders_.request();
}

// Refusals leave through fail() before adding_id_ is set, so the buttons stay usable. The old
// error is cleared first and leaves the screen with the render that fail() or start_add()
// requests.
void McpTemplates::add(const McpTemplate& t) {
  if (adding_id_) return;
  error_text_.clear();
  // Every template added since the modal opened is enabled too.
  const std::size_t enabled = enabled_count(services_) + (added_ids_.size() - ids_at_opening_);
  if (enabled + 1 > kEnabledLimit) return fail("已达到同时启用服务的上限，请先停用一个");
  if (t.kind == TemplateKind::Remote) {
    return start_add(t, [save = remote_template_save(t)] { return save_remote_template(save); });
  }
  auto executable = mcp_import::find_on_path(t.target);
  if (!executable) return fail(missing_runtime_message(t.flag));
  // The save is put together here and moved into the work, which therefore needs neither this view
  // nor the template when it runs.
  start_add(t, [save = local_template_save(t, *executable, template_home_folder())] {
    return add_local_template(save);
  });
}

void McpTemplates::start_add(const McpTemplate& t,
                             std::move_only_function<std::optional<std::string>()> work) {
  // Set before the request is spawned, so a second click finds the lock already taken. on_added()
  // releases it.
  adding_id_ = std::string(t.id);
  renders_.request();
  state::spawn_request(this, std::move(work),
                       [&t](McpTemplates& view, std::optional<std::string> error) {
                         view.on_added(t, std::move(error));
                       });
}

void McpTemplates::on_added(const McpTemplate& t, std::optional<std::string> error) {
  // Released before the error is looked at, so that a failed add can be tried again.
  adding_id_.reset();
  const std::string name(t.name);
  if (error) return fail("添加 " + name + " 失败：" + *error);
  added_ids_.insert(std::string(t.id));
  store_->push_toast(qs("已添加 " + name + "，正在检测工具…"), state::ToastKind::Success);
  // The page may be gone by the time the request answers; the add itself still counts and the
  // toast is still shown. A tool list cached under this id is dropped before the reload, and a
  // login starts after it.
  if (Mcp* page = page_.data()) {
    ToolListCache::remove(std::string(t.id));
    page->reload();
    if (t.oauth()) page->start_login(std::string(t.id));
  }
  // The modal closes here, so no render is requested for it.
  if (t.oauth()) return store_->close_modal();
  renders_.request();
}

void McpTemplates::open_form(const McpTemplate& t) {
  if (adding_id_) return;
  auto* form = new McpForm(*store_, page_.data(), services_, std::nullopt);
  form->fill_from_template(t);
  store_->open_modal(form);
}

}  // namespace halvane::ui::pages::mcp
