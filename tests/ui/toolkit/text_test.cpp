/*
 * Checks the text widgets: stable names for selectable labels, literal display of foreign text,
 * and heights that follow the content. The name tests first pin the hash against reference values,
 * then rebuild an id by hand from text, file, line and column. The plain text tests feed markup to
 * many builders and compare a wrapped label with an ordinary QLabel. The last test lays out a
 * short and a long code area in a shown window.
 */
#include "ui/widgets/text.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "themed.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/selectable_id.hpp"
#include "ui/widgets/small_controls.hpp"

namespace {

TEST(SelectableId, HashIsSipHash13WithZeroKeys) {
  // Reference values: CPython 3.11 hashes bytes with SipHash-1-3 and, under PYTHONHASHSEED=0,
  // both keys 0.
  struct Vector {
    std::string_view bytes;
    std::uint64_t hash;
  };
  // SipHash reads 8-byte words and then a tail, so the lengths 1, 3, 8, 11 and 17 cover a tail
  // alone, a full word with an empty tail, and one or two words with a tail.
  const Vector vectors[] = {
      {"a", 4644417185603328019ULL},
      {"abc", 13851880170939887858ULL},
      {"xxxxxxxx", 13721966650037844384ULL},
      {"hello world", 12804282289674824842ULL},
      {"0123456789abcdef!", 10692498308448420554ULL},
  };
  for (const Vector& v : vectors) EXPECT_EQ(widgets::siphash13(v.bytes), v.hash) << v.bytes;
}

// A default argument is evaluated where the function is called, so the id depends on the caller's
// position and not on this line.
QString id_here(const QString& text, std::source_location at = std::source_location::current()) {
  return widgets::selectable_id(text, at);
}

TEST(SelectableId, StablePerCallSiteAndDistinctAcrossSites) {
  // The prefix and 16 hex digits make 20 characters.
  const QRegularExpression shape("^sel-[0-9a-f]{16}$");
  QStringList same_site;
  // Both passes share one call site, so the names must match. The same text in the separate call
  // further down must get another name.
  for (int i = 0; i < 2; ++i) same_site << widgets::selectable("abc")->objectName();
  EXPECT_EQ(same_site[0], same_site[1]);
  EXPECT_TRUE(shape.match(same_site[0]).hasMatch()) << same_site[0].toStdString();
  EXPECT_NE(widgets::selectable("abc")->objectName(), same_site[0]);
  EXPECT_NE(id_here("abc"), id_here("abd"));
  EXPECT_TRUE(shape.match(widgets::selectable("")->objectName()).hasMatch());
  // Leading zeros are kept: the id is always 20 characters.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(id_here(QString::number(i)).size(), 20);
}

TEST(SelectableId, CoversTextFileLineAndColumn) {
  // Captured once and used both for the hand-built bytes and for the id, so the two describe the
  // same position.
  const std::source_location here = std::source_location::current();
  std::string bytes = "abc";
  // 0xff cannot occur in UTF-8 text, so it marks the end of the text without ambiguity.
  bytes += '\xff';
  bytes += here.file_name();
  bytes += '\xff';
  for (std::uint32_t v : {here.line(), here.column()}) {
    // Writes four bytes, lowest first, whatever the machine's byte order: 300 becomes 2c 01 00 00.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  EXPECT_EQ(widgets::selectable_id("abc", here),
            QStringLiteral("sel-%1").arg(widgets::siphash13(bytes), 16, 16, QLatin1Char('0')));
}

TEST(PlainText, TextFromOutsideIsNeverInterpreted) {
  Themed themed;
  // Holds tags, an image reference and an entity, so a label left on Qt's automatic format
  // detection would treat it as rich text and not show it literally.
  const QString hostile = "<b>x</b><img src=\"file:///etc/passwd\">&amp;";
  std::vector<QLabel*> labels = {
      widgets::mono_text(hostile, 12),
      widgets::selectable(hostile),
      widgets::mono_selectable(hostile, 12),
      widgets::hint(hostile),
      widgets::muted_text(hostile),
      widgets::code_inline(hostile),
      widgets::code_block(hostile),
      widgets::code_area("raw-1", hostile, 200)->text_label(),
      widgets::link("docs", hostile)->label(),
      widgets::count_badge(hostile, true),
      widgets::group_label(hostile, false),
  };
  const std::vector<QWidget*> containers = {
      widgets::page_header(hostile, hostile),
      widgets::setting_row(hostile, hostile, new QWidget, false),
      widgets::kv_row(hostile, new QWidget, false),
      widgets::form_field(hostile, new QWidget, hostile),
      widgets::empty_state(hostile),
      widgets::empty_hero(style::Icon::folder, hostile, hostile, nullptr),
      widgets::status_pill(hostile, style::Tone::Ok, true),
      widgets::callout(style::Tone::Err, hostile, nullptr),
      widgets::section_title(hostile),
  };
  // Collects the labels nested inside the containers. They must all show the same string, which is
  // why each text argument above is the hostile one; a builder adding a caption of its own would
  // fail below.
  for (QWidget* w : containers) {
    for (QLabel* label : w->findChildren<QLabel*>()) labels.push_back(label);
  }
  for (QLabel* label : labels) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(label->text(), hostile);
  }
}

// Wrapped labels remember their heights; every change that moves the text must be seen.
TEST(PlainText, AWrappedLabelsHeightFollowsItsTextFontAndMargins) {
  Themed themed;
  QLabel* label = widgets::plain_label("短");
  // An ordinary QLabel given the same changes supplies the expected heights, so no font metrics
  // need to be written down.
  QLabel reference;
  reference.setTextFormat(Qt::PlainText);
  reference.setText("短");
  const auto both = [&](const auto& change) {
    change(*label);
    change(reference);
    // 80 is asked for again after 200, so a remembered height must belong to its width. The
    // heights remembered here must also be discarded by the next change.
    for (int width : {80, 200, 80}) {
      EXPECT_EQ(label->heightForWidth(width), reference.heightForWidth(width)) << width;
    }
  };
  both([](QLabel& l) { l.setWordWrap(true); });
  const int short_height = label->heightForWidth(80);
  both([](QLabel& l) { l.setText(QString("很长的一段文字，").repeated(12)); });
  // Guards against a comparison that proves nothing: the longer text really has to wrap onto more
  // lines at this width.
  EXPECT_GT(label->heightForWidth(80), short_height);
  both([](QLabel& l) {
    QFont font = l.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    l.setFont(font);
  });
  both([](QLabel& l) { l.setContentsMargins(0, 20, 0, 0); });
  both([](QLabel& l) { l.setIndent(30); });
  both([](QLabel& l) { l.setWordWrap(false); });
  delete label;
}

TEST(CodeArea, AsTallAsItsContentUpToTheMaximumThenScrolls) {
  Themed themed;
  auto* short_area = widgets::code_area("code-1", "one line", 300);
  QStringList lines;
  for (int i = 0; i < 80; ++i) lines << QStringLiteral("line %1").arg(i);
  auto* long_area = widgets::code_area("code-2", lines.join('\n'), 300);
  auto* layout = new QVBoxLayout(&themed.window);
  layout->addWidget(short_area);
  layout->addWidget(long_area);
  // Takes up the spare height of the 900 pixel window, so the areas keep the height they ask for.
  layout->addStretch(1);
  themed.window.resize(420, 900);
  themed.window.show();
  EXPECT_GT(short_area->height(), 30);
  // A range rather than an exact height, because one line plus padding depends on the font.
  EXPECT_LT(short_area->height(), 80);
  EXPECT_EQ(long_area->height(), 300);
  // A maximum above 0 means the 80 lines are taller than the visible part and the rest can be
  // reached by scrolling.
  EXPECT_GT(long_area->scroller()->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(long_area->findChild<QLabel*>("sel"), long_area->text_label());
}

}  // namespace
