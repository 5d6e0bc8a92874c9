/*
 * Draws the global skills page from its state: the folder list from the core, the last error, the
 * busy flag and whether the hint text is unfolded. The constructor lays out the fixed parts once
 * and starts the first load. After that, handlers change the state and call renders_.request(),
 * and render() works out each variable part again from that state. Folder cards and buttons call
 * back into the page through guarded handlers, so they may outlive it without harm.
 */
#include "ui/pages/skills/skills.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::skills {
namespace {

using style::Icon;
using style::Role;
using style::Tone;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

// A callout whose text is followed by a link.
QWidget* text_then_link(const QString& text, widgets::Link* link) {
  auto* box = new QWidget;
  auto* column = widgets::vbox(box, 4);
  column->addWidget(widgets::callout_text(text));
  column->addWidget(link, 0, Qt::AlignLeft);
  return box;
}

QWidget* named(QWidget* widget, const QString& id) {
  widget->setObjectName(id);
  return widget;
}

}  // namespace

Skills::Skills(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("skills-page"));
  // The order in which widgets are added here is tied to the fixed positions render() uses. Header
  // and error take 0 and 1, the project note and the trust note follow as 2 and 3, and hint and
  // body take 4 and 5, ahead of totals_. Adding or moving a widget above totals_ means changing
  // those numbers too.
  column_ = widgets::vbox(this, 16);

  widgets::Link* go_projects =
      widgets::link(QStringLiteral("go-projects"), QStringLiteral("去项目"));
  go_projects->row()->addWidget(widgets::icon(Icon::chevron, Role::accent, 13), 0,
                                Qt::AlignVCenter);
  connect(go_projects, &widgets::Link::clicked, this,
          [this] { store_->select_page(state::PageKind::Projects); });
  column_->addWidget(
      named(widgets::callout(
                Tone::Info,
                text_then_link(QStringLiteral("只给某个项目用的 Skill，请放到「项目」页对应项目"
                                              "的「Skill」里。注意不要和这里重名，否则 AI "
                                              "助手会找不到。"),
                               go_projects),
                nullptr),
            QStringLiteral("gsk-project-note")));
  column_->addWidget(
      named(widgets::callout(
                Tone::Warn,
                QStringLiteral("这里的文件夹会被当作可信来源：读取 Skill 不会自动运行脚本，但 "
                               "AI 助手可以主动运行其中 scripts/ "
                               "下的脚本（权限与你当前登录电脑的账户相同）。请只添加你信任的"
                               "文件夹。"),
                nullptr),
            QStringLiteral("gsk-trust")));

  totals_ = widgets::plain_label(QString());
  totals_->setObjectName(QStringLiteral("gsk-totals"));
  style::set_face(totals_, {12.5});
  widgets::set_ink(totals_, Role::text_muted);
  column_->addWidget(totals_);
  auto* cards = new QWidget;
  auto* cards_column = widgets::vbox(cards, 12);
  column_->addWidget(cards);
  // The first callback builds a card, the second passes a changed model to the card already there.
  // The cast is valid because the first callback creates nothing but FolderCard. card_actions()
  // runs once, and all cards share its result.
  cards_ = std::make_unique<widgets::KeyedRows<FolderCardModel>>(
      cards_column,
      [actions = card_actions()](const FolderCardModel& m) { return new FolderCard(m, actions); },
      [](QWidget* card, const FolderCardModel&, const FolderCardModel& to) {
        static_cast<FolderCard*>(card)->show_model(to);
        return true;
      });
  column_->addWidget(build_add_section());
  column_->addStretch(1);

  // No list has arrived yet, so this first render shows the loading state. It must come after
  // build_add_section(), since render() uses folder_input_, browse_ and add_.
  reload();
  render();
}

Skills::~Skills() = default;

QWidget* Skills::build_add_section() {
  auto* section = new QWidget;
  auto* column = widgets::vbox(section);
  column->addWidget(widgets::section_title(QStringLiteral("添加文件夹")));
  folder_input_ = widgets::text_input(
      QStringLiteral("root-input"), QStringLiteral("完整路径，如 C:\\Users\\me\\.agents\\skills"));
  // Whether the add button is enabled depends on the typed text, so each edit needs a render.
  connect(folder_input_, &QLineEdit::textChanged, this, [this] { renders_.request(); });
  connect(folder_input_, &QLineEdit::returnPressed, this, [this] { add_folder(); });
  // Both buttons start with only an id and a label. render() gives them their kind, disabled state
  // and click handler through set_el(), so they do nothing before the first render.
  browse_ = BtnEl(QStringLiteral("root-browse"), QStringLiteral("浏览…")).render();
  add_ = BtnEl(QStringLiteral("root-add"), QStringLiteral("添加")).render();
  auto* row = new QWidget;
  auto* line = widgets::hbox(row, 8);
  line->addWidget(folder_input_, 1, Qt::AlignVCenter);
  line->addWidget(browse_, 0, Qt::AlignVCenter);
  line->addWidget(add_, 0, Qt::AlignVCenter);
  column->addWidget(row);
  return section;
}

// Builds the callbacks the folder cards use. The helper wraps a function taking the page and a
// path into one taking only the path, and checks the QPointer first, so a card that fires after
// the page is destroyed is ignored.
std::shared_ptr<const CardActions> Skills::card_actions() {
  const QPointer<Skills> self(this);
  auto on = [self](auto fn) {
    return [self, fn](const std::string& path) {
      if (self) fn(*self, path);
    };
  };
  return std::make_shared<const CardActions>(CardActions{
      .new_skill = on([](Skills& p, const std::string& path) { p.open_new_skill(path); }),
      .open = on([](Skills& p, const std::string& path) { p.open_folder(path); }),
      .remove = on([](Skills& p, const std::string& path) { p.confirm_remove_folder(path); }),
  });
}

// Does not look at busy_, so it can run beside a save. Besides the constructor and the save
// handlers, both modals call it after they have created or installed a skill.
void Skills::reload() {
  state::spawn_request(
      this, [] { return api::list_global_skills(); },
      [](Skills& page, std::expected<api::GlobalSkills, api::ApiError> result) {
        page.on_list_loaded(std::move(result));
      });
}

// A good answer replaces the whole list and clears the error. A failed one keeps the list already
// on screen and only adds the error above it.
void Skills::on_list_loaded(std::expected<api::GlobalSkills, api::ApiError> result) {
  if (result) {
    list_ = std::move(*result);
    error_.clear();
  } else {
    error_ = result.error().message;
    // If the very first load fails there is nothing to keep, so an empty list is put in place.
    // Without it the page would go on showing the loading text below the error, and the header
    // button would stay disabled.
    if (!list_) list_.emplace();
  }
  renders_.request();
}

void Skills::toggle_hint() {
  show_hint_ = !show_hint_;
  renders_.request();
}

void Skills::render() {
  // The header depends on a single flag: its button is disabled during a save and until the first
  // answer has arrived.
  header_.place(column_, 0, busy_ || !list_,
                [this](bool disabled) { return render_header(disabled); });
  error_section_.place(column_, 1, error_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    return named(widgets::callout(Tone::Err, qs(text), nullptr), QStringLiteral("gsk-error"));
  });
  // Stays empty until a list exists, and render_hint() then draws nothing, so loading is never
  // mistaken for a missing hint.
  std::optional<HintModel> hint;
  if (list_) hint = hint_model(*list_, show_hint_);
  hint_section_.place(column_, 4, hint,
                      [this](const std::optional<HintModel>& h) { return render_hint(h); });
  // Loading means no answer yet, Empty an answer with zero folders, Folders at least one. In the
  // last case render_body() returns null, because the cards in cards_ take the body's place.
  const Body body = !list_ ? Body::Loading : list_->roots.empty() ? Body::Empty : Body::Folders;
  body_section_.place(column_, 5, body, [this](Body b) { return render_body(b); });

  totals_->setVisible(body == Body::Folders);
  if (body == Body::Folders) totals_->setText(qs(totals_text(*list_)));
  std::vector<widgets::KeyedRows<FolderCardModel>::Row> cards;
  if (list_) {
    // The same path could be listed twice, and rows need distinct keys. Both helpers keep order
    // and length, so keys[i] belongs to roots[i].
    const auto keys = unique_keys(skill_roots_collect(list_));
    for (std::size_t i = 0; i < list_->roots.size(); ++i) {
      // busy_ is part of the card's model, so the start and end of a save change the model of each
      // card.
      cards.push_back({keys[i], FolderCardModel{i, list_->roots[i], busy_}});
    }
  }
  // Runs with an empty vector too, which is how cards disappear once the last folder has been
  // removed.
  cards_->sync(std::move(cards));

  // The handlers are set anew on each render and capture this guarded pointer instead of the page
  // itself.
  const QPointer<Skills> self(this);
  browse_->set_el(BtnEl(QStringLiteral("root-browse"), QStringLiteral("浏览…"))
                      .kind(BtnKind::Secondary)
                      .disabled(busy_)
                      .on_click([self] {
                        if (self) self->pick_folder();
                      }));
  // Blank input disables the button as well as a running save; typed_folder() trims, so spaces
  // alone count as blank.
  add_->set_el(BtnEl(QStringLiteral("root-add"), QStringLiteral("添加"))
                   .kind(BtnKind::Primary)
                   .icon(Icon::plus)
                   .disabled(busy_ || typed_folder().empty())
                   .on_click([self] {
                     if (self) self->add_folder();
                   }));
}

QWidget* Skills::render_header(bool disabled) {
  BtnEl templates(QStringLiteral("gsk-templates"), QStringLiteral("从模板添加"));
  templates.kind(BtnKind::Primary).icon(Icon::cube).disabled(disabled);
  templates.on_click([self = QPointer<Skills>(this)] {
    if (self) self->open_templates();
  });
  return widgets::page_header_actions(
      QStringLiteral("全局 Skill"),
      QStringLiteral("所有项目共用的 Skill。文件夹里每个 <名称>/SKILL.md 就是一个 Skill，AI "
                     "助手会按名字找到并读取它。"),
      templates.render());
}

// Turns the hint model into a widget. No model or kind None gives null, Missing gives a warning
// without a link, and Shown gives a callout whose link folds the text in and out.
QWidget* Skills::render_hint(const std::optional<HintModel>& hint) {
  if (!hint || hint->kind == HintKind::None) return nullptr;
  if (hint->kind == HintKind::Missing) {
    return named(widgets::callout(Tone::Warn,
                                  QStringLiteral("清单还没生成：后台服务可能还没准备好，AI "
                                                 "助手暂时发现不了这些 Skill。"),
                                  nullptr),
                 QStringLiteral("gsk-hint"));
  }
  widgets::Link* toggle =
      widgets::link(QStringLiteral("toggle-hint"),
                    hint->open ? QStringLiteral("收起") : QStringLiteral("查看原文"));
  // The link changes only show_hint_. The next render builds a new HintModel from it, and that
  // model decides the link's label and whether the text block below appears.
  connect(toggle, &widgets::Link::clicked, this, [this] { toggle_hint(); });
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("gsk-hint"));
  auto* column = widgets::vbox(block, 10);
  column->addWidget(widgets::callout(
      Tone::Ok,
      text_then_link(
          QStringLiteral("AI 助手连接时会看到下面这份清单，所以它知道有哪些 Skill 可用。"), toggle),
      nullptr));
  if (hint->open) column->addWidget(widgets::code_block(qs(hint->text)));
  return block;
}

// Loading gives a plain line of text and Folders gives null, so everything past the first two
// lines builds the card for an empty list. Its template button opens the same modal as the one in
// the header.
QWidget* Skills::render_body(Body body) {
  if (body == Body::Loading) return widgets::empty_state(QStringLiteral("加载中…"));
  if (body == Body::Folders) return nullptr;
  BtnEl templates(QStringLiteral("gsk-empty-templates"), QStringLiteral("从模板添加"));
  templates.kind(BtnKind::Primary).icon(Icon::cube);
  templates.on_click([self = QPointer<Skills>(this)] {
    if (self) self->open_templates();
  });
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  auto* card = new widgets::Box(look);
  card->setObjectName(QStringLiteral("gsk-empty"));
  auto* column = widgets::vbox(card, 0, {20, 16, 20, 8});
  column->addWidget(widgets::section_title(QStringLiteral("文件夹")));
  column->addWidget(widgets::empty_hero(
      Icon::book, QStringLiteral("还没有全局 Skill 文件夹"),
      QStringLiteral(
          "点「从模板添加」挑几个常用的（代码审查、提交信息、排查问题等），会自动建好默认"
          "文件夹；也可以在下面添加自己的文件夹，放团队通用的编码规范、提交规范。"),
      templates.render()));
  return card;
}

}  // namespace halvane::ui::pages::skills
