// An address with a password in its user-info and a key in its query, as a configuration or the
// core gives it, on every row that shows addresses: the rows show where it points, never the
// secrets.
#include <QPlainTextEdit>
#include <functional>
#include <memory>

#include "import_fixture.hpp"
#include "ui/pages/mcp/import_modal.hpp"
#include "ui/parts/call_row.hpp"
#include "ui/widgets/elided_label.hpp"

namespace {

using namespace mcp_test;
using halvane::ui::pages::mcp::McpImport;
namespace parts = halvane::ui::parts;

constexpr const char* kSecretAddress = "https://user:tok@host/mcp?api_key=abc";

class MaskedRows : public ImportFixture {
 protected:
  // Every text the widget shows or holds for a tooltip, the whole of elided texts included.
  static QString held_texts(const QWidget* widget) {
    QStringList out;
    for (const QWidget* w : widget->findChildren<QWidget*>()) {
      out << w->toolTip();
      if (const auto* elided = qobject_cast<const widgets::ElidedLabel*>(w)) {
        out << elided->full_text();
      } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
        out << label->text();
      }
    }
    return out.join('\n');
  }
  QWidget* service_rows(const Svc& service) {
    delete page_.data();
    list({service});
    core_.on_any({test_support::ok_reply(tools_body({}))});
    open_page();
    return find("mcp-list");
  }
  QWidget* import_rows() {
    service_rows({"other"});
    click("mcp-import");
    if (!modal<McpImport>()) return nullptr;
    find<QPlainTextEdit>("imp-input")
        ->setPlainText(QStringLiteral(R"({"mcpServers":{"remote":{"url":"%1"},)"
                                      R"("local":{"command":"srv","args":["--url","%1"]}}})")
                           .arg(kSecretAddress));
    test_support::process_ui_events();
    return modal<McpImport>();
  }
  QWidget* call_row() {
    api::CallEvent call;
    call.id = 7;
    call.state = "ok";
    call.kind = "shell";
    call.tool = "run_shell";
    call.summary = std::string("curl ") + kSecretAddress;
    call.ts_ms = 1'700'000'000'000;
    QWidget* row = parts::render_call_row(
        parts::call_row_model(call, std::nullopt, std::nullopt, nullptr, {}, call.ts_ms),
        std::make_shared<parts::CallRowContext>());
    row->setParent(&window_);
    return row;
  }
};

TEST_F(MaskedRows, MaskHidesTheUserInfoAndTheKeyOnEveryRowThatShowsAnAddress) {
  const struct {
    const char* name;
    std::function<QWidget*()> show;
  } cases[] = {
      {"remote service",
       [&] {
         return service_rows({"remote", true, kSecretAddress});
       }},
      {"local service with the address as argument",
       [&] {
         return service_rows({.id = "local", .args = {"--url", kSecretAddress}});
       }},
      {"import rows", [&] { return import_rows(); }},
      {"call row", [&] { return call_row(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QWidget* shown = c.show();
    ASSERT_NE(shown, nullptr);
    const QString texts = held_texts(shown);
    EXPECT_TRUE(texts.contains("@host/mcp?api_key=")) << "where it points stays readable";
    EXPECT_FALSE(texts.contains("tok")) << texts.toStdString();
    EXPECT_FALSE(texts.contains("abc")) << texts.toStdString();
  }
}

}  // namespace
