// The templates modal on a scripted core: names already taken, one install at a time, the
// toasts, a failure, a closed modal; and the seven SKILL.md texts themselves.
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>

#include "skills_fixture.hpp"
#include "ui/pages/skills/skill_template_list.hpp"
#include "ui/widgets/qstring.hpp"

namespace {

using namespace skills_test;
using halvane::ui::pages::skills::SKILL_TEMPLATES;

// Counting requests under this key is how the tests tell an ignored add from one that was sent.
constexpr const char* kInstall = "POST /v1/skills/install";

// Body of a successful install reply. The path is built from the root and the name, so "mine" in
// "/a" gives "/a/mine"; `created` says that the core had to make the root folder, which changes
// the toast.
std::string installed(const std::string& name, const std::string& root, bool created) {
  return api::Json{
      {"name", name}, {"path", root + "/" + name}, {"root", root}, {"created_root", created}}
      .dump();
}

// Each test scripts the install reply first, then opens the modal through the page's own button,
// so the modal works from the list the page has loaded.
class SkillTemplatesTest : public SkillsFixture {
 protected:
  // An empty `roots` gives a page without folders. Returns null when the click did not put a
  // SkillTemplates in the modal slot.
  SkillTemplates* open_templates(const std::vector<Root>& roots) {
    list(roots);
    open_page();
    click("gsk-templates");
    return modal<SkillTemplates>();
  }
  // A row without an add button gives an empty string, which differs from both "添加" and "添加中…".
  QString add_label(const QString& id) const {
    auto* b = button("gsk-tpl-add-" + id);
    return b ? b->el().label() : QString();
  }
};

TEST_F(SkillTemplatesTest, NamesInTheFoldersMarkTheirTemplatesAdded) {
  // The first skill matches by its folder name in another case, the second by its listed name with
  // spaces around it while its folder is "mine". Both must mark a template as taken.
  ASSERT_NE(open_templates({{"/a", {{"Code-Review"}, {"mine", " write-tests "}}}}), nullptr);
  EXPECT_TRUE(texts_in("gsk-tpl-modal")
                  .startsWith("从模板添加全局 Skill|都是纯文字的 SKILL.md，不含脚本。"));
  QStringList rows;
  for (const auto& t : SKILL_TEMPLATES) {
    const QString id = widgets::qs(t.id);
    const QString texts = texts_in("gsk-tpl-" + id);
    rows << id;
    const bool taken = id == "code-review" || id == "write-tests";
    // Splitting at "|" compares whole labels, so a description that merely contains the word does
    // not count as the mark.
    EXPECT_EQ(texts.split('|').contains("已添加"), taken) << texts.toStdString();
    EXPECT_EQ(button("gsk-tpl-add-" + id) != nullptr, !taken) << id.toStdString();
  }
  EXPECT_EQ(rows.size(), 7);
  // Listed in the table's order, all of them: the dialog's body scrolls, not the list.
  auto* list = find<QScrollArea>("gsk-tpl-list");
  ASSERT_NE(list, nullptr);
  // A maximum of 0 means that the inner list has nothing left to scroll: its rows fit at full
  // height.
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
  int last_y = -1;
  for (const QString& id : rows) {
    QWidget* row = find("gsk-tpl-" + id);
    // Rows are measured in the list's coordinates, so positions are comparable whatever widgets
    // lie between; a strictly growing y proves the order.
    const int y = row->mapTo(list, QPoint()).y();
    EXPECT_GT(y, last_y) << id.toStdString();
    last_y = y;
  }
}

TEST_F(SkillTemplatesTest, OneInstallAtATimeThenTheRowReadsAdded) {
  core_.ok(kInstall, installed("commit-message", "/a", false));
  SkillTemplates* m = open_templates({{"/a"}});
  ASSERT_NE(m, nullptr);
  click("gsk-tpl-add-commit-message");
  // Read before settle(), while the install is still pending.
  EXPECT_EQ(add_label("commit-message"), "添加中…");
  // Every add button is locked during an install, but just the clicked one changes its label.
  for (const auto& t : SKILL_TEMPLATES) {
    const QString id = widgets::qs(t.id);
    EXPECT_TRUE(disabled("gsk-tpl-add-" + id)) << id.toStdString();
    if (id != "commit-message") {
      EXPECT_EQ(add_label(id), "添加");
    }
  }
  // Calls the method directly because the button is disabled: the modal itself has to turn away a
  // second add, here for code-review, while the first one runs.
  m->add(SKILL_TEMPLATES[0]);
  EXPECT_FALSE(store().state().modal_busy) << "the templates modal never locks";
  settle();

  ASSERT_EQ(core_.sent_to(kInstall).size(), 1u) << "the second add was ignored";
  // The parsed body's key list is compared whole, so an extra or missing key fails as well as a
  // wrong one.
  const auto body = api::Json::parse(core_.sent_to(kInstall)[0].body.value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"root", "name", "content"}));
  // The page lists "/a", yet the request names no folder; the root comes back in the core's reply.
  EXPECT_TRUE(body["root"].is_null());
  EXPECT_EQ(body["name"], "commit-message");
  // Index 1 is commit-message and index 0 is code-review, in the order that the text table further
  // down checks.
  EXPECT_EQ(body["content"], std::string(SKILL_TEMPLATES[1].body));
  EXPECT_EQ(toasts().back(), ShownToast("已添加「规范提交信息」", ToastKind::Success));
  EXPECT_TRUE(texts_in("gsk-tpl-commit-message").split('|').contains("已添加"));
  EXPECT_FALSE(disabled("gsk-tpl-add-code-review"));
  EXPECT_EQ(core_.sent_to(kList).size(), 2u) << "the page reloaded";
  EXPECT_EQ(store().state().modal.data(), m) << "the modal stays open";
}

TEST_F(SkillTemplatesTest, WithoutAFolderTheToastNamesTheNewDefaultFolder) {
  // The reply's created_root is true here, which adds the clause about the new folder to the
  // toast; its path is the root from the reply.
  core_.ok(kInstall, installed("code-review", "/home/me/Halvane/Skills", true));
  ASSERT_NE(open_templates({}), nullptr);
  click("gsk-tpl-add-code-review");
  settle();
  EXPECT_EQ(toasts().back(),
            ShownToast("已添加「代码审查」，并新建了默认文件夹 /home/me/Halvane/Skills",
                       ToastKind::Success));
}

TEST_F(SkillTemplatesTest, AFailureNamesTheTemplateAndTheRowOffersAddAgain) {
  // The replies are used in order: the first install is refused, the second succeeds.
  core_.on(kInstall, {refusal(409, "已经有同名的 Skill 了。"),
                      test_support::ok_reply(installed("safe-refactor", "/a", false))});
  ASSERT_NE(open_templates({{"/a"}}), nullptr);
  click("gsk-tpl-add-code-review");
  settle();
  EXPECT_EQ(texts_in("gsk-tpl-error"), "添加「代码审查」失败：已经有同名的 Skill 了。");
  EXPECT_EQ(add_label("code-review"), "添加");
  EXPECT_FALSE(disabled("gsk-tpl-add-code-review"));
  EXPECT_TRUE(toasts().empty());
  click("gsk-tpl-add-safe-refactor");
  // Checked before settle(), so it is the start of the next add that removes the error, not its
  // success.
  EXPECT_EQ(find("gsk-tpl-error"), nullptr) << "the next add clears the error";
  settle();
}

TEST_F(SkillTemplatesTest, ClosingWhileAnInstallRunsDropsItsAnswer) {
  core_.ok(kInstall, installed("code-review", "/a", false));
  ASSERT_NE(open_templates({{"/a"}}), nullptr);
  click("gsk-tpl-add-code-review");
  // This modal never locks, so it can be closed with the install still pending. The request stays
  // sent, but its answer must bring neither a toast nor a reload.
  click("gsk-tpl-close");
  EXPECT_FALSE(store().state().modal);
  settle();
  EXPECT_EQ(core_.sent_to(kInstall).size(), 1u);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(core_.sent_to(kList).size(), 1u);
}

// Each body: the front matter as given, then its headings in order, and one final line feed.
TEST(SkillTemplateTexts, FrontMatterHeadingsAndEnding) {
  // The views point at string literals, which live as long as the program, so the table may hold
  // them without copies.
  struct Expected {
    std::string_view id;
    std::string_view description;
    std::vector<std::string> headings;
  };
  // Rows stand in the same order as SKILL_TEMPLATES, because the loop pairs them by index.
  const std::vector<Expected> table = {
      {"code-review",
       "审查代码改动：先看清改了什么，再按正确性、安全、可维护性、测试逐项检查，给出带文件位置的具"
       "体意见。用户说「review」「帮我看看这段改动」或合并前把关时使用。",
       {"# 代码审查", "## 先弄清范围", "## 按这个顺序检查", "## 怎么写意见"}},
      {"commit-message",
       "写提交信息：先看实际改动和项目已有的提交风格，再写出简短准确的标题和说明「做了什么、为什么"
       "」"
       "。需要提交代码或整理提交说明时使用。",
       {"# 写提交信息", "## 步骤", "## 写法", "## 不要做"}},
      {"debug-methodically",
       "系统化排查问题：先稳定复现，再缩小范围，用证据验证假设，找到根因后最小改动修复并验证。遇到"
       "报"
       "错、测试失败、行为不符合预期时使用。",
       {"# 系统化排查", "## 1. 复现", "## 2. 缩小范围", "## 3. 提出假设并验证", "## 4. 修复",
        "## 5. 收尾", "## 卡住时"}},
      {"write-tests",
       "为代码补写测试：先看项目现有测试的框架与风格，覆盖正常路径、边界和失败路径，并确认测试在逻"
       "辑"
       "出错时真的会失败。需要新增或补充测试时使用。",
       {"# 补写测试", "## 先看项目怎么写测试", "## 测什么", "## 怎么写", "## 写完要验证"}},
      {"explain-code",
       "快速读懂陌生的代码库或模块：先看项目结构和入口，再顺着一条真实的调用链走通，输出带文件路径"
       "的"
       "说明。接手新项目、或被问到「这块是怎么工作的」时使用。",
       {"# 读懂陌生代码", "## 从外到内", "## 工具用法", "## 怎么输出"}},
      {"safe-refactor",
       "安全地重构代码：先确认有测试保护，再小步修改、每步运行验证，不夹带行为变化。用户要求重构、"
       "整"
       "理代码、拆分函数或重命名时使用。",
       {"# 安全重构", "## 开始之前", "## 小步前进", "## 不要做", "## 收尾"}},
      {"use-mcp-tools",
       "通过 mcp_tool 使用本机挂载的 MCP "
       "服务：先列出服务和工具，查看工具说明，再调用；遇到需要登录的"
       "远程服务时告诉用户去客户端点登录。需要用到外部服务（文档、搜索、项目管理等）时使用。",
       {"# 使用 MCP 服务", "## 标准流程", "## 选对工具", "## 出错怎么办", "## 安全"}},
  };
  // Stops the test on a length mismatch, since the loop below uses one index for both tables.
  ASSERT_EQ(table.size(), SKILL_TEMPLATES.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& want = table[i];
    const std::string body(SKILL_TEMPLATES[i].body);
    EXPECT_EQ(SKILL_TEMPLATES[i].id, want.id);
    const std::string front = "---\nname: " + std::string(want.id) + "\ndescription: \"" +
                              std::string(want.description) + "\"\n---\n\n";
    EXPECT_TRUE(body.starts_with(front)) << want.id;
    // Exactly one line feed at the end: none fails the first half, two fail the second.
    EXPECT_TRUE(body.ends_with("\n") && !body.ends_with("\n\n")) << want.id;
    std::vector<std::string> headings;
    const QStringList lines = QString::fromStdString(body).split('\n');
    for (const QString& line : lines) {
      // Any line that starts with "#" counts as a heading, so such a line inside a body's code
      // sample would also have to be in the table.
      if (line.startsWith('#')) headings.push_back(line.toStdString());
    }
    EXPECT_EQ(headings, want.headings) << want.id;
    EXPECT_TRUE(lines.at(5).startsWith("# ")) << "the title follows the front matter";
  }
}

}  // namespace
