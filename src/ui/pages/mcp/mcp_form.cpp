/*
 * Builds the modal for adding or editing one MCP service and keeps its widgets in step with the
 * form's fields. The constructor creates the fixed inputs, prefills them from the edited service
 * if there is one, and builds both the local and the remote group. Edits, picked paths and the
 * setters change a field or a widget and ask renders_ for a pass; render() then derives
 * visibility, enabled state, captions and click handlers from the fields. Environment variables
 * and headers share one row mechanism, selected by RowKind. The Save and Probe buttons lead to
 * save() and probe(), which read the inputs directly.
 */
#include "ui/pages/mcp/mcp_form.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/pages/mcp/form_checks.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/template_catalogue.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/bounded_scroll.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/pickers.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/replace_widget.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/segmented_bar.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::mcp {
namespace {

using style::Icon;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

// Stands in for a secret that is already stored. The input itself stays empty, and for a saved row
// an empty value means the stored one is kept.
constexpr const char* kKeepPlaceholder = "已保存，留空则不改";

// A row of widgets with the first taking the free width.
QWidget* input_row(QWidget* input, QWidget* button, int gap) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, gap);
  layout->addWidget(input, 1, Qt::AlignVCenter);
  if (button) layout->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

// Two widgets side by side in equal columns.
QWidget* two_columns(QWidget* left, QWidget* right, int gap) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, gap);
  layout->addWidget(left, 1);
  layout->addWidget(right, 1);
  return row;
}

// Returns a button without a click handler. render() supplies the handler and the disabled state
// through set_el().
widgets::Button* button(const QString& id, const QString& label) {
  return BtnEl(id, label).kind(BtnKind::Secondary).render();
}

}  // namespace

// The order of steps matters: the inputs must exist before build_local() and build_remote() lay
// them out, the row lists must exist before add_row() fills them, and render() comes last because
// it uses the widgets made by all of these.
McpForm::McpForm(state::Store& store, Mcp* page, std::vector<api::McpProvider> services,
                 std::optional<api::McpProvider> editing, QWidget* parent)
    : QWidget(parent),
      editing_(std::move(editing)),
      services_(std::move(services)),
      store_(&store),
      page_(page),
      renders_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("mcp-form"));
  // Points into the member editing_, since the parameter has been moved from. Null means the form
  // adds a service.
  const api::McpProvider* e = editing_ ? &*editing_ : nullptr;
  // Null both when adding and when editing a local command, so tests that need a local service
  // being edited check e as well.
  const api::RemoteInfo* remote = e && e->remote ? &*e->remote : nullptr;
  id_input_ = new_form_input(QStringLiteral("github"), e ? qs(e->id) : QString());
  id_input_->setObjectName(QStringLiteral("mcp-id"));
  name_input_ = new_form_input(QStringLiteral("GitHub"), e ? qs(e->name) : QString());
  name_input_->setObjectName(QStringLiteral("mcp-name"));
  executable_input_ =
      new_form_input(QStringLiteral("/usr/local/bin/gh-mcp"), e ? qs(e->executable) : QString());
  executable_input_->setObjectName(QStringLiteral("mcp-executable"));
  cwd_input_ = new_form_input(QString(), e && e->cwd ? qs(*e->cwd) : QString());
  cwd_input_->setObjectName(QStringLiteral("mcp-cwd-input"));
  args_input_ = new QPlainTextEdit;
  args_input_->setObjectName(QStringLiteral("mcp-args"));
  args_input_->setPlaceholderText(QStringLiteral("--stdio"));
  args_input_->setPlainText(e ? qs(args_text(e->args)) : QString());
  style::set_face(args_input_, style::mono_face(12));
  // Room for three text lines plus 16 pixels: a line spacing of 15 gives 3 * 15 + 16 = 61. The
  // face must be set first, as the metrics come from it.
  args_input_->setFixedHeight(3 * args_input_->fontMetrics().lineSpacing() + 16);
  connect(args_input_, &QPlainTextEdit::textChanged, this, [this] { renders_.request(); });
  url_input_ = new_form_input(QStringLiteral("https://mcp.example.com/mcp"),
                              remote ? qs(remote->url) : QString());
  url_input_->setObjectName(QStringLiteral("mcp-url"));
  // The secret is never prefilled, so a stored client ID is what decides whether its input shows
  // the keep placeholder or the optional one.
  const bool client_saved = remote && remote->oauth_client_id;
  client_id_input_ = new_form_input(QStringLiteral("可留空"),
                                    client_saved ? qs(*remote->oauth_client_id) : QString());
  client_id_input_->setObjectName(QStringLiteral("mcp-client-id"));
  client_secret_input_ = new_form_input(
      client_saved ? QString::fromUtf8(kKeepPlaceholder) : QStringLiteral("可留空"), QString());
  client_secret_input_->setObjectName(QStringLiteral("mcp-client-secret"));
  client_secret_input_->setEchoMode(QLineEdit::Password);
  is_remote_ = remote != nullptr;
  oauth_ = remote && remote->uses_oauth();

  widgets::ModalParts parts = widgets::modal(
      QStringLiteral("mcp-modal"), Icon::plug, false,
      e ? QStringLiteral("编辑 MCP 服务") : QStringLiteral("添加 MCP 服务"),
      e ? qs(e->id) : QStringLiteral("添加一个本机命令或远程地址的 MCP 服务，保存后立即生效。"));
  parts.dialog->setMaximumWidth(600);
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 14);
  // The kind can be switched only while adding. When editing, kind_bar_ stays null, which render()
  // has to check.
  if (!e) {
    // The callback holds a QPointer, so a selection that arrives after the form is gone does
    // nothing. The other callbacks here guard themselves the same way.
    kind_bar_ = widgets::segmented<bool>(
        QStringLiteral("mcp-kind"),
        {{QStringLiteral("本机命令"), false}, {QStringLiteral("远程地址"), true}}, is_remote_,
        [self = QPointer<McpForm>(this)](bool remote) {
          if (self) self->set_kind(remote);
        },
        false);
    body_->addWidget(kind_bar_, 0, Qt::AlignLeft);
  }
  body_->addWidget(widgets::form_field_pair(
      {QStringLiteral("ID"), id_input_,
       e ? QStringLiteral("编辑时 ID 不可更改")
         : QStringLiteral("小写字母、数字、点、下划线或连字符；不会覆盖已有 ID")},
      {QStringLiteral("名称"), name_input_, std::nullopt}, 16));
  // Both groups exist for the whole life of the form and render() shows one of them, so text typed
  // for one kind survives a switch to the other and back.
  local_ = build_local();
  remote_ = build_remote();
  body_->addWidget(local_);
  body_->addWidget(remote_);
  parts.body_layout->addWidget(body);

  cancel_ = button(QStringLiteral("mcp-cancel"), QStringLiteral("取消"));
  // The caption is empty here because render() sets it, along with the disabled state.
  save_ = BtnEl(QStringLiteral("mcp-save"), QString()).render();
  widgets::modal_footer(parts, {cancel_, save_});
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);

  // Only the names of stored variables are known, so each becomes a saved row with an empty value.
  if (e && !remote) {
    for (const auto& key : e->env_keys) add_row(RowKind::Env, qs(key), true);
  }
  if (remote) {
    for (const auto& name : remote->headers) add_row(RowKind::Header, qs(name), true);
  }
  // Called directly rather than through renders_, so captions, visibility and handlers are in
  // place when the constructor returns.
  render();
}

McpForm::~McpForm() = default;

// Makes a single-line input wired to the form: a text change asks for a render pass, which is how
// Save and Probe become enabled while typing, and Enter saves. The signals are connected after
// setText(), so prefilling asks for no pass.
QLineEdit* McpForm::new_form_input(const QString& placeholder, const QString& text) {
  auto* input = new QLineEdit;
  style::set_face(input, {});
  input->setPlaceholderText(placeholder);
  input->setText(text);
  connect(input, &QLineEdit::textChanged, this, [this] { renders_.request(); });
  connect(input, &QLineEdit::returnPressed, this, [this] { save(); });
  return input;
}

// Lays out executable_input_, cwd_input_ and args_input_, which must already exist, and creates
// the two browse buttons and the list for variables. Those buttons do nothing until render() gives
// them handlers.
QWidget* McpForm::build_local() {
  auto* group = new QWidget;
  auto* column = widgets::vbox(group, 14);
  exe_button_ = button(QStringLiteral("mcp-exe"), QStringLiteral("浏览…"));
  cwd_button_ = button(QStringLiteral("mcp-cwd"), QStringLiteral("浏览…"));
  column->addWidget(widgets::form_field_pair(
      {QStringLiteral("可执行文件"), input_row(executable_input_, exe_button_, 8),
       QStringLiteral("绝对路径，或 npx、uvx、python 这类命令名（保存时自动查找）。")},
      {QStringLiteral("工作目录"), input_row(cwd_input_, cwd_button_, 8),
       QStringLiteral("可留空。")},
      16));
  column->addWidget(
      widgets::form_field(QStringLiteral("参数"), args_input_,
                          QStringLiteral("每行一个参数，空行和前后空格保留；清空表示无参数")));
  column->addWidget(widgets::form_field(
      QStringLiteral("环境变量"), build_rows(RowKind::Env),
      QStringLiteral(
          "需要密钥的服务（例如 GITHUB_TOKEN）在这里填。值只保存在这台电脑上，不写进 MCP "
          "配置文件，保存后界面也不再显示。改动后会自动重启后台服务，需要几秒。注意：能在"
          "这台电脑上运行命令的 AI 助手仍可能读到这些值。")));
  return group;
}

// Lays out the address, login, header and client parts. The layouts and fields that render() later
// changes or hides are kept in members; the others are reached through their parent.
QWidget* McpForm::build_remote() {
  auto* group = new QWidget;
  auto* column = widgets::vbox(group, 14);

  auto* url_field = new QWidget;
  // Kept because render() places the probe result at index 3, after the label (0), the input row
  // (1) and the hint (2). Adding an item before that point means changing the index there.
  url_field_ = widgets::vbox(url_field, 6);
  probe_button_ = button(QStringLiteral("mcp-probe"), QStringLiteral("检测"));
  url_field_->addWidget(widgets::field_label(QStringLiteral("服务地址")));
  url_field_->addWidget(input_row(url_input_, probe_button_, 8));
  url_field_->addWidget(
      widgets::hint(QStringLiteral("MCP 服务的网址。点「检测」看看能不能连上、要不要登录。")));
  column->addWidget(url_field);

  auto* auth_field = new QWidget;
  auto* auth_column = widgets::vbox(auth_field, 6);
  auth_column->addWidget(widgets::field_label(QStringLiteral("登录方式")));
  auth_bar_ = widgets::segmented<bool>(
      QStringLiteral("mcp-auth"),
      {{QStringLiteral("无需登录 / 请求头"), false}, {QStringLiteral("OAuth 登录"), true}}, oauth_,
      [self = QPointer<McpForm>(this)](bool oauth) {
        if (self) self->set_auth(oauth);
      },
      false);
  auth_column->addWidget(auth_bar_, 0, Qt::AlignLeft);
  // Starts empty; render() writes the text that fits the current login choice.
  auth_hint_ = widgets::hint(QString());
  auth_hint_->setObjectName(QStringLiteral("mcp-auth-hint"));
  auth_column->addWidget(auth_hint_);
  column->addWidget(auth_field);

  header_field_ = widgets::form_field(
      QStringLiteral("请求头"), build_rows(RowKind::Header),
      QStringLiteral(
          "服务要求的请求头，例如 Authorization = Bearer xxx 或 X-API-Key。值存在本机，保存"
          "后界面不再显示，留空表示沿用已保存的。使用 OAuth 登录时不需要填。"));
  column->addWidget(header_field_);
  client_field_ = widgets::form_field(
      QStringLiteral("预先登记的客户端（可选）"),
      two_columns(client_id_input_, client_secret_input_, 12),
      QStringLiteral(
          "大多数支持 OAuth 的服务会自动注册客户端，下面两项留空即可。只有服务要求预先登记"
          "应用时才填，登记时的回调地址请填 http://127.0.0.1:17618/callback。"));
  column->addWidget(client_field_);
  return group;
}

// Builds the empty list and its add button for one kind and stores both in that kind's members.
// Call it once per kind: a second call would point the members at the new widgets while the
// existing rows stayed in the old list.
QWidget* McpForm::build_rows(RowKind kind) {
  const bool env = kind == RowKind::Env;
  auto* holder = new QWidget;
  auto* column = widgets::vbox(holder, 8);
  auto* list = new widgets::BoundedScroll(
      env ? QStringLiteral("mcp-env-rows") : QStringLiteral("mcp-hdr-rows"), 150, 6);
  column->addWidget(list);
  widgets::Button* add = BtnEl(env ? QStringLiteral("mcp-env-add") : QStringLiteral("mcp-hdr-add"),
                               env ? QStringLiteral("添加变量") : QStringLiteral("添加请求头"))
                             .icon(Icon::plus)
                             .kind(BtnKind::Secondary)
                             .small()
                             .render();
  column->addWidget(add, 0, Qt::AlignLeft);
  (env ? env_list_ : header_list_) = list;
  (env ? env_add_ : header_add_) = add;
  return holder;
}

// Appends a row to the list of its kind, which build_rows() must have created. `saved` selects the
// keep placeholder and lets collect_rows() read an empty value as "keep the stored one".
void McpForm::add_row(RowKind kind, const QString& name, bool saved) {
  const bool env = kind == RowKind::Env;
  FormRow row;
  row.saved = saved;
  row.name_input =
      new_form_input(env ? QStringLiteral("GITHUB_TOKEN") : QStringLiteral("Authorization"), name);
  row.value_input = new_form_input(saved ? QString::fromUtf8(kKeepPlaceholder)
                                   : env ? QStringLiteral("值")
                                         : QStringLiteral("Bearer xxx"),
                                   QString());
  // A fixed width lines the names up across rows, while the value input takes the rest.
  row.name_input->setFixedWidth(190);
  row.remove =
      widgets::icon_btn(QString(), Icon::trash,
                        env ? QStringLiteral("删除这个变量") : QStringLiteral("删除这个请求头"));
  row.widget = new QWidget;
  auto* layout = widgets::hbox(row.widget, 8);
  layout->addWidget(row.name_input, 0, Qt::AlignVCenter);
  layout->addWidget(row.value_input, 1, Qt::AlignVCenter);
  layout->addWidget(row.remove, 0, Qt::AlignVCenter);
  widgets::BoundedScroll* list = env ? env_list_ : header_list_;
  list->column()->addWidget(row.widget);
  // The button finds its row when clicked, as earlier rows may have gone.
  connect(row.remove, &widgets::Mark::activated, this, [this, kind, widget = row.widget] {
    auto& list_rows = rows(kind);
    for (std::size_t i = 0; i < list_rows.size(); ++i) {
      // Return at once, because remove_row() erases from the vector this loop is walking.
      if (list_rows[i].widget == widget) return remove_row(kind, i);
    }
  });
  // FormRow holds plain pointers, so this copy shares the widgets made above and owns none of
  // them.
  rows(kind).push_back(row);
  renders_.request();
}

// Takes the row off the screen and out of the vector together, so render_rows() and collect_rows()
// do not reach inputs that are gone. A removed saved row is absent from the collected values, not
// marked as kept. An index out of range removes nothing.
void McpForm::remove_row(RowKind kind, std::size_t index) {
  auto& list = rows(kind);
  if (index < list.size()) {
    // The row's own remove button is what asks.
    widgets::retire(list[index].widget);
    list.erase(list.begin() + std::ptrdiff_t(index));
  }
  renders_.request();
}

// Overwrites the matching inputs and leaves the others as they are. A local template does not
// touch is_remote_, so it relies on the add form still being in its initial local state.
void McpForm::fill_from_template(const McpTemplate& t) {
  id_input_->setText(qs(t.id));
  name_input_->setText(qs(t.name));
  if (t.kind == TemplateKind::Local) {
    executable_input_->setText(qs(t.target));
    QStringList args;
    for (const auto arg : t.args) args << qs(arg);
    // One argument per line, as the field expects: "-y" and "pkg" become two lines.
    args_input_->setPlainText(args.join(QLatin1Char('\n')));
  } else {
    is_remote_ = true;
    oauth_ = t.flag;
    url_input_->setText(qs(t.target));
  }
  // The row is unsaved: the template gives the header's name, and the user has to type its value.
  if (t.header) add_row(RowKind::Header, qs(*t.header), false);
  renders_.request();
}

// Drops the error, which may be about the kind just left. The inputs of both kinds keep their
// text.
void McpForm::set_kind(bool remote) {
  is_remote_ = remote;
  error_text_.clear();
  renders_.request();
}

// Changes only the choice. Header rows stay and are sent in either mode, while save_remote() reads
// the client inputs only with OAuth on.
void McpForm::set_auth(bool oauth) {
  oauth_ = oauth;
  renders_.request();
}

// Receives the target that render() handed to the picker. Any value other than kPickExecutable
// fills the working directory.
void McpForm::apply_picked_path(std::uint8_t target, const QString& path) {
  (target == kPickExecutable ? executable_input_ : cwd_input_)->setText(path);
  renders_.request();
}

// Sets the focus on the first show only, so a later show does not take it from where the user left
// it. When editing, the ID is disabled, so the name gets the focus instead.
void McpForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focused_) return;
  focused_ = true;
  (editing_ ? name_input_ : id_input_)->setFocus();
}

// Brings the widgets in line with the fields and can run any number of times. The inputs are
// adjusted, not rebuilt, so typed text stays.
void McpForm::render() {
  // Index 0 puts the callout above everything else in the body; an empty text means no callout.
  error_section_.place(body_, 0, error_text_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(text::Tone::Err, qs(text), nullptr);
    callout->setObjectName(QStringLiteral("mcp-form-error"));
    return callout;
  });
  // Only a running save locks the inputs. During a probe they stay editable.
  const bool idle = !saving_;
  if (kind_bar_) {
    // Set from the field because fill_from_template() can change the kind without a click on the
    // bar.
    kind_bar_->set_selected(is_remote_ ? 1 : 0);
    kind_bar_->setEnabled(idle);
  }
  id_input_->setEnabled(idle && !editing_);
  for (QWidget* input :
       std::initializer_list<QWidget*>{name_input_, executable_input_, cwd_input_, args_input_,
                                       url_input_, client_id_input_, client_secret_input_}) {
    input->setEnabled(idle);
  }
  local_->setVisible(!is_remote_);
  remote_->setVisible(is_remote_);

  const QPointer<McpForm> self(this);
  // Makes the click handler for one target, which serves twice: it tells the picker whether to
  // choose a folder, and it comes back with the path. kPickFolder asks for a folder and then calls
  // apply_picked_path(1, path), which fills cwd_input_.
  const auto pick = [self](std::uint8_t target) {
    return [self, target] {
      if (!self) return;
      widgets::pick_file(self->window(), self.data(), target == kPickFolder, target,
                         [](McpForm& form, const QString& path, std::uint8_t t, QWidget&) {
                           form.apply_picked_path(t, path);
                         });
    };
  };
  exe_button_->set_el(BtnEl(QStringLiteral("mcp-exe"), QStringLiteral("浏览…"))
                          .kind(BtnKind::Secondary)
                          .disabled(saving_)
                          .on_click(pick(kPickExecutable)));
  cwd_button_->set_el(BtnEl(QStringLiteral("mcp-cwd"), QStringLiteral("浏览…"))
                          .kind(BtnKind::Secondary)
                          .disabled(saving_)
                          .on_click(pick(kPickFolder)));
  // The button is off while a save or probe runs or the address is blank. probe() checks for these
  // cases itself too.
  probe_button_->set_el(BtnEl(QStringLiteral("mcp-probe"),
                              probing_ ? QStringLiteral("检测中…") : QStringLiteral("检测"))
                            .kind(BtnKind::Secondary)
                            .disabled(saving_ || probing_ || url_input_->text().trimmed().isEmpty())
                            .on_click([self] {
                              if (self) self->probe();
                            }));
  // Stays empty until a probe has an outcome. probe() resets probe_text_, so the previous result
  // disappears while a new one is awaited.
  std::optional<std::pair<text::Tone, std::string>> probe_shown;
  if (probe_text_) probe_shown.emplace(probe_tone_, *probe_text_);
  probe_section_.place(url_field_, 3, probe_shown, [](const auto& shown) -> QWidget* {
    if (!shown) return nullptr;
    QWidget* callout = widgets::callout(shown->first, qs(shown->second), nullptr);
    callout->setObjectName(QStringLiteral("mcp-probe-result"));
    return callout;
  });
  // Follows oauth_, which on_probed() may have changed as well as the user.
  auth_bar_->set_selected(oauth_ ? 1 : 0);
  auth_bar_->setEnabled(idle);
  auth_hint_->setText(
      oauth_ ? QStringLiteral("保存后会在浏览器里打开授权页，登录完成后自动继续。登录信息只保"
                              "存在这台电脑上，过期会自动刷新。")
             : QStringLiteral("服务不需要登录，或者用下面的请求头（例如 API Key）认证。"));
  // Hidden only when OAuth is on and there are no header rows. With OAuth and one saved header it
  // stays visible, because that header is still sent and the user must be able to see or remove
  // it.
  header_field_->setVisible(!(oauth_ && header_rows_.empty()));
  client_field_->setVisible(oauth_);
  render_rows(RowKind::Env);
  render_rows(RowKind::Header);

  cancel_->set_el(BtnEl(QStringLiteral("mcp-cancel"), QStringLiteral("取消"))
                      .kind(BtnKind::Secondary)
                      .disabled(saving_)
                      .on_click([self] {
                        if (self) self->store_->close_modal();
                      }));
  // can_save() tests only that the ID and target are present. The checks with a message of their
  // own run on click, so a wrong ID still leaves the button enabled.
  save_->set_el(BtnEl(QStringLiteral("mcp-save"),
                      editing_ ? QStringLiteral("保存修改") : QStringLiteral("添加服务"))
                    .kind(BtnKind::Primary)
                    .disabled(saving_ || !can_save())
                    .on_click([self] {
                      if (self) self->save();
                    }));
}

// Refreshes the rows of one kind and its add button. It runs after each row change, since
// add_row() and remove_row() both ask for a pass.
void McpForm::render_rows(RowKind kind) {
  const bool env = kind == RowKind::Env;
  const auto& list = rows(kind);
  widgets::BoundedScroll* area = env ? env_list_ : header_list_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i].name_input->setEnabled(!saving_);
    list[i].value_input->setEnabled(!saving_);
    // Object names follow the current index, so they close up after a removal: with row 0 gone,
    // mcp-env-del-1 becomes mcp-env-del-0.
    list[i].remove->setObjectName(
        QStringLiteral("%1-%2")
            .arg(env ? QStringLiteral("mcp-env-del") : QStringLiteral("mcp-hdr-del"))
            .arg(i));
    list[i].remove->set_inactive(saving_);
  }
  // An empty list is hidden, leaving just the add button. updateGeometry() then has the layout
  // read the list's size again after rows came or went.
  area->setVisible(!list.empty());
  area->updateGeometry();
  const QPointer<McpForm> self(this);
  (env ? env_add_ : header_add_)
      ->set_el(BtnEl(env ? QStringLiteral("mcp-env-add") : QStringLiteral("mcp-hdr-add"),
                     env ? QStringLiteral("添加变量") : QStringLiteral("添加请求头"))
                   .icon(Icon::plus)
                   .kind(BtnKind::Secondary)
                   .small()
                   .disabled(saving_)
                   .on_click([self, kind] {
                     // The new row is unsaved, so a value left empty is collected as an empty
                     // string and not as "keep".
                     if (self) self->add_row(kind, QString(), false);
                   }));
}

}  // namespace halvane::ui::pages::mcp
