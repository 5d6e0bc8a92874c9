/*
 * Drives a keyed row list through successive syncs and checks which row widgets are kept, updated,
 * rebuilt or destroyed. RowList wires a KeyedRows to a layout with a builder that counts its calls
 * and an updater that refuses texts starting with '!', so a test chooses by the text alone whether
 * a row can change in place. Results are read back from the layout, in display order, and through
 * QPointers that turn null when a widget dies. The last test builds its own list in a shown window
 * to watch for resizes.
 */
#include "ui/widgets/keyed_rows.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "themed.hpp"

namespace {

// A row shows a text; a text starting with '!' cannot be updated in place.
struct RowModel {
  // The defaulted comparison lets an unchanged row be recognised without asking the updater.
  QString text;
  bool operator==(const RowModel&) const = default;
};

struct RowList {
  Themed themed;
  QVBoxLayout* layout = new QVBoxLayout(&themed.window);
  // Counts builder calls, which is how the tests tell a moved or updated row from a rebuilt one.
  int built = 0;
  // Runs once, inside the next row built.
  std::function<void()> while_building;
  // Must stay below layout and while_building: members are initialized in declaration order, and
  // this initializer reads layout at once.
  widgets::KeyedRows<RowModel> rows{layout,
                                    [this](const RowModel& m) {
                                      ++built;
                                      // The hook is taken out before it runs, so a row built by a
                                      // sync it asks for cannot trigger it again. The local copy
                                      // keeps the callable alive while it executes.
                                      if (auto during = std::exchange(while_building, nullptr)) {
                                        during();
                                      }
                                      auto* row = new QWidget;
                                      auto* label = new QLabel(m.text, row);
                                      label->setObjectName("text");
                                      auto* field = new QLineEdit(row);
                                      field->setObjectName("field");
                                      return row;
                                    },
                                    [](QWidget* row, const RowModel&, const RowModel& to) {
                                      // Returning false refuses the in-place update, so the list
                                      // has to build a new row for this id. Only the new text
                                      // counts; going from "!A" to "A" is accepted.
                                      if (to.text.startsWith('!')) return false;
                                      row->findChild<QLabel*>("text")->setText(to.text);
                                      return true;
                                    }};

  using Entries = std::vector<std::pair<std::string, QString>>;
  void sync(const Entries& entries) {
    std::vector<widgets::KeyedRows<RowModel>::Row> next;
    for (const auto& [id, text] : entries) next.push_back({id, {text}});
    rows.sync(std::move(next));
  }
  std::vector<QWidget*> widgets() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < layout->count(); ++i) out.push_back(layout->itemAt(i)->widget());
    return out;
  }
  std::vector<QString> texts() const {
    std::vector<QString> out;
    for (int i = 0; i < layout->count(); ++i) {
      out.push_back(layout->itemAt(i)->widget()->findChild<QLabel*>("text")->text());
    }
    return out;
  }
};

// Building a row can ask the list for another sync before it is whole (Qt's Enter for a row shown
// under the pointer): that one waits for the running one to end, then wins.
TEST(KeyedRows, ASyncAskedForDuringASyncIsAppliedAfterIt) {
  RowList list;
  list.sync({{"a", "A"}, {"b", "B"}, {"c", "C"}});
  list.while_building = [&list] { list.sync({{"c", "C2"}, {"x", "X"}}); };
  // "!A" declines the update, so row a is rebuilt and the hook fires in the middle of this sync.
  // The nested request for c and x is what remains at the end, although it was made before this
  // call returned.
  list.sync({{"a", "!A"}, {"b", "B"}, {"c", "C"}});
  EXPECT_EQ(list.texts(), (std::vector<QString>{"C2", "X"}));
  EXPECT_EQ(list.layout->count(), 2);
  EXPECT_EQ(list.rows.widget("a"), nullptr);
}

TEST(KeyedRows, NewRowsAreInsertedChangedOnesUpdatedGoneOnesRemovedAndTheRestKept) {
  RowList list;
  list.sync({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}});
  ASSERT_EQ(list.built, 4);
  // QPointers are needed because c and d are about to be destroyed; raw pointers could not be
  // tested afterwards.
  QPointer<QWidget> a = list.rows.widget("a"), b = list.rows.widget("b"), c = list.rows.widget("c"),
                    d = list.rows.widget("d");

  list.sync({{"n", "N"}, {"a", "A"}, {"b", "B2"}, {"d", "!D"}});

  // Row n is new and d declines "!D", which makes two more builds; b takes "B2" in place and a is
  // unchanged.
  EXPECT_EQ(list.built, 4 + 2) << "only the new row and the one that declined an update are built";
  EXPECT_EQ(list.rows.widget("a"), a.data());
  EXPECT_EQ(list.rows.widget("b"), b.data()) << "updated in place";
  // No events are processed between the sync and this check, so the widget must be deleted during
  // the sync; a deleteLater would still be pending here.
  EXPECT_TRUE(c.isNull()) << "a gone row is destroyed";
  EXPECT_TRUE(d.isNull()) << "a row that cannot be updated is replaced";
  EXPECT_EQ(list.texts(), (std::vector<QString>{"N", "A", "B2", "!D"}));
  EXPECT_EQ(list.layout->count(), 4);

  // d already shows "!D", so its model compares equal and it is kept. Had the updater been asked,
  // it would have refused and the count would reach 7.
  list.sync({{"d", "!D"}, {"a", "A"}});
  EXPECT_EQ(list.built, 6) << "a reordered row is moved, not built";
  EXPECT_EQ(list.texts(), (std::vector<QString>{"!D", "A"}));
  EXPECT_EQ(list.rows.widget("b"), nullptr);
}

TEST(KeyedRows, FocusSurvivesUpdatesAndPassesToTheRebuiltRowsNamesake) {
  RowList list;
  list.sync({{"a", "A"}, {"b", "B"}});
  QPointer<QLineEdit> field = list.rows.widget("b")->findChild<QLineEdit*>("field");
  field->setFocus();
  ASSERT_EQ(list.themed.window.focusWidget(), field);

  // Inserting a row above b and updating a must not take the focus from b's field, which itself is
  // untouched.
  list.sync({{"n", "N"}, {"a", "A2"}, {"b", "B"}});
  EXPECT_EQ(list.themed.window.focusWidget(), field);

  list.sync({{"a", "A2"}, {"b", "!B"}});
  // Row b is rebuilt, so its old field is gone. Focus is expected on the child of the new row with
  // the same object name, "field".
  QWidget* heir = list.rows.widget("b")->findChild<QLineEdit*>("field");
  ASSERT_NE(heir, nullptr);
  EXPECT_TRUE(field.isNull());
  EXPECT_EQ(list.themed.window.focusWidget(), heir);
}

// Where the n-th entry of `id` stands.
std::optional<std::size_t> nth_with_id(const RowList::Entries& entries, const std::string& id,
                                       std::size_t n) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // n is decremented only on a matching id, because && stops at a mismatch. With ids a, b, a and
    // n = 1, the first a lowers n to 0 and index 2 is returned.
    if (entries[i].first == id && n-- == 0) return i;
  }
  return std::nullopt;
}

TEST(KeyedRows, RepeatedIdsAndMissingOnesKeepTheirOrderAndTheirWidgets) {
  // Empty ids stand for rows the core sent without one; '!' declines an update in place.
  const std::vector<RowList::Entries> steps = {
      {{"a", "A1"}, {"a", "A2"}, {"", "E1"}, {"b", "B"}, {"", "E2"}},
      {{"a", "A1x"}, {"", "E1"}, {"a", "!A2"}, {"", "E2"}, {"", "E3"}, {"b", "B"}},
      {{"", "E3"}, {"a", "A2"}, {"a", "A1"}, {"a", "A3"}},
      {{"b", "B"}, {"b", "B"}, {"b", "!B"}, {"a", "A2"}},
      {{"a", "!A"}, {"b", "B"}, {"b", "B"}},
      {},
      {{"", "E"}, {"", "E"}},
  };
  RowList list;
  // Holds the previous step's entries, index for index with before_widgets; both are empty at
  // first, so the first step expects no reuse.
  RowList::Entries before;
  std::vector<QPointer<QWidget>> before_widgets;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const RowList::Entries& entries = steps[step];
    list.sync(entries);
    SCOPED_TRACE(step);

    std::vector<QString> expected;
    for (const auto& entry : entries) expected.push_back(entry.second);
    ASSERT_EQ(list.texts(), expected);
    const std::vector<QWidget*> now = list.widgets();
    ASSERT_EQ(std::set<QWidget*>(now.begin(), now.end()).size(), now.size())
        << "no widget is shown twice";
    // The n-th row of an id keeps the widget of the n-th row of that id before, unless it
    // declined the update; a widget left over is destroyed.
    std::set<QWidget*> kept;
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& [id, text] = entries[i];
      // seen[id] starts at 0 and counts this id's rows so far. In the second step, "!A2" is the
      // second a, so it is paired with the old entry 1, "A2".
      const std::optional<std::size_t> j = nth_with_id(before, id, seen[id]++);
      // A row without a predecessor, or one that declined a changed text, may have a new widget,
      // so nothing is recorded as kept for it.
      if (!j || (text.startsWith('!') && text != before[*j].second)) continue;
      EXPECT_EQ(now[i], before_widgets[*j].data()) << id << " at " << i;
      kept.insert(now[i]);
    }
    for (const QPointer<QWidget>& old : before_widgets) {
      // A destroyed widget reads as null here, and null is never in kept, so it reaches the check
      // below. A survivor that was not paired with a new row also lands there and fails.
      if (!kept.contains(old.data())) {
        EXPECT_TRUE(old.isNull()) << "a gone row is destroyed";
      }
    }
    before = entries;
    // Storing QPointers rather than raw pointers lets the next step see which widgets its sync
    // destroyed.
    before_widgets.assign(now.begin(), now.end());
  }
}

// Counts the times a widget changes size.
struct ResizeCounter : QObject {
  int resizes = 0;
  // Returns false so that the event still reaches the watched widget and its layout works as
  // usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) ++resizes;
    return false;
  }
};

TEST(KeyedRows, AShownListKeepsItsHeightWhileOneRowReplacesAnother) {
  Themed themed;
  auto* page = new QVBoxLayout(&themed.window);
  auto* host = new QWidget;
  page->addWidget(host);
  // The stretch takes the spare height, so host is as tall as its rows need. Without it host could
  // fill the window, and a missing row would cause no resize.
  page->addStretch(1);
  auto* layout = new QVBoxLayout(host);
  const auto fixed_row = [](const RowModel& m) {
    auto* row = new QLabel(m.text);
    row->setObjectName("text");
    // Equal fixed heights mean three rows before and three after need the same total, so a resize
    // can come only from a state in between.
    row->setFixedHeight(40);
    return row;
  };
  widgets::KeyedRows<RowModel> rows(
      layout, fixed_row,
      [](QWidget*, const RowModel&, const RowModel& to) { return !to.text.startsWith('!'); });
  rows.sync({{"a", {"A"}}, {"b", {"B"}}, {"c", {"C"}}});
  themed.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&themed.window));
  ResizeCounter counter;
  // Installed after the window is exposed, so the resizes of the first layout are not counted.
  host->installEventFilter(&counter);

  // The newest row comes in at the top, the oldest leaves, and one is built anew.
  rows.sync({{"n", {"N"}}, {"a", {"A"}}, {"b", {"!B"}}});

  // Checked before events run: the new and the rebuilt row must already be visible when sync
  // returns.
  for (const char* id : {"n", "a", "b"}) EXPECT_TRUE(rows.widget(id)->isVisible()) << id;
  // Layout work is posted to the event loop, so several turns are run to let late resizes show up.
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(counter.resizes, 0) << "the page never lays out with a row missing";
}

}  // namespace
