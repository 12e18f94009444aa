/*
 * Puts a real table into a window, feeds it from a small in-memory data source and plays touches
 * and time against it, then compares frames, texts, selections and callback logs with the data.
 * One object serves as data source and delegate: the table asks it for counts, cells and
 * permissions, and it records what it is told. Edits change the data before the table checks them,
 * because the table compares its counts with the data source. Animations run on injected time, so
 * a test can stop halfway, look, and then let things settle.
 */
#include "platform/views/TableView.h"

#include "platform/views/ContentTouchDelay.h"

#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TableViewHeaderFooterView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <set>

namespace tableviewtest {

namespace {

using platform::EventInjector;
using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;
using platform::View;
using EditingStyle = TableViewCell::EditingStyle;

// Cells are created and dequeued under this one identifier, so a cell that has scrolled away can
// serve another row.
const QString kRow = QStringLiteral("row");

// A cell that writes its state transitions.
class LoggingCell : public TableViewCell {
public:
    LoggingCell(CellStyle style, const QString& identifier, QStringList* log)
        : TableViewCell(style, identifier)
        , log_(log) {}

protected:
    // Called before the change, with the state as a number; entering edit mode gives 1 in the
    // tests below.
    void willTransitionToState(unsigned state) override {
        log_->append(QStringLiteral("will %1").arg(state));
    }
    // Comes when the transition is over, which for an animated change is later than the "will"
    // entry.
    void didTransitionToState(unsigned state) override {
        log_->append(QStringLiteral("did %1").arg(state));
    }

private:
    QStringList* log_;
};

// Rows of texts in sections; answers the table and records what it is told.
class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    std::vector<std::vector<QString>> sections;
    std::vector<QString> headerTitles;
    // Rows without an entry here take the table's own height, 44 in these tests.
    std::map<IndexPath, qreal> heights;
    QStringList log;
    // Kept apart from `log`, so cell states do not mix with the delegate calls that tests compare
    // there.
    QStringList transitions;
    // Counts the cells made, not the rows shown, so it stays low while reuse works.
    int created = 0;
    bool editable = false;
    bool movable = false;
    EditingStyle editingStyle = EditingStyle::Delete;
    IndexPath redirect; // willSelectRow answers this when valid
    bool vetoSelection = false;
    // Whether a committed delete really removes the row.
    bool deleteOnCommit = true;

    // One section holding Row 0 to Row count - 1; a count of 0 leaves the section in place, but
    // empty.
    static Rows numbered(int count) {
        Rows rows;
        rows.sections.emplace_back();
        for (int i = 0; i < count; ++i) {
            rows.sections[0].push_back(QStringLiteral("Row %1").arg(i));
        }
        return rows;
    }

    int numberOfSections(TableView*) override { return int(sections.size()); }
    int numberOfRows(TableView*, int section) override { return int(sections[section].size()); }
    TableViewCell* cellForRow(TableView* table, const IndexPath& path) override {
        auto* cell = table->dequeueReusableCell(kRow);
        if (!cell) {
            cell = new LoggingCell(TableViewCell::CellStyle::Default, kRow, &transitions);
            cell->setShowsReorderControl(true);
            ++created;
        }
        // Written for reused cells too, which might otherwise still show the text of their former
        // row.
        cell->textLabel()->setText(sections[path.section()][path.row()]);
        return cell;
    }
    QString titleForHeader(TableView*, int section) override {
        // There may be fewer titles than sections; a section past the end gets a null title and
        // with it no header.
        return section < int(headerTitles.size()) ? headerTitles[section] : QString();
    }
    bool canEditRow(TableView*, const IndexPath&) override { return editable; }
    bool canMoveRow(TableView*, const IndexPath&) override { return movable; }
    void commitEditingStyle(TableView* table, EditingStyle style, const IndexPath& path) override {
        log << QStringLiteral("commit %1 %2").arg(int(style)).arg(path.row());
        if (style == EditingStyle::Delete && deleteOnCommit) {
            // The data loses the row before the table is told, because the table checks its row
            // count against the data source.
            sections[path.section()].erase(sections[path.section()].begin() + path.row());
            table->deleteRows({path}, TableView::RowAnimation::Fade);
        } else if (style == EditingStyle::Insert) {
            // The new row goes below the one committed: committing row 1 puts it at index 2, in
            // the data and in the table alike.
            sections[path.section()].insert(sections[path.section()].begin() + path.row() + 1,
                                            QStringLiteral("new"));
            table->insertRows({IndexPath(path.section(), path.row() + 1)},
                              TableView::RowAnimation::Automatic);
        }
    }
    void moveRow(TableView*, const IndexPath& from, const IndexPath& to) override {
        log << QStringLiteral("move %1.%2 -> %3.%4")
                   .arg(from.section())
                   .arg(from.row())
                   .arg(to.section())
                   .arg(to.row());
        // The text is saved before the erase, and the target index counts the rows with the moved
        // one taken out. Moving 0 to 2 in 0 1 2 3 leaves 1 2 3 and then gives 1 2 0 3.
        const QString text = sections[from.section()][from.row()];
        sections[from.section()].erase(sections[from.section()].begin() + from.row());
        sections[to.section()].insert(sections[to.section()].begin() + to.row(), text);
    }

    std::optional<qreal> heightForRow(TableView*, const IndexPath& path) override {
        const auto it = heights.find(path);
        return it != heights.end() ? std::optional<qreal>(it->second) : std::nullopt;
    }
    IndexPath willSelectRow(TableView*, const IndexPath& path) override {
        // Logged before the answer is chosen, so a refused or redirected selection still shows
        // which row was touched.
        log << QStringLiteral("willSelect %1").arg(path.row());
        if (vetoSelection) {
            // An invalid path refuses the selection.
            return {};
        }
        return redirect.isValid() ? redirect : path;
    }
    void didSelectRow(TableView*, const IndexPath& path) override {
        log << QStringLiteral("didSelect %1").arg(path.row());
    }
    void didDeselectRow(TableView*, const IndexPath& path) override {
        log << QStringLiteral("didDeselect %1").arg(path.row());
    }
    void didHighlightRow(TableView*, const IndexPath& path) override {
        log << QStringLiteral("highlight %1").arg(path.row());
    }
    void didUnhighlightRow(TableView*, const IndexPath& path) override {
        log << QStringLiteral("unhighlight %1").arg(path.row());
    }
    void accessoryButtonTapped(TableView*, const IndexPath& path) override {
        log << QStringLiteral("accessory %1").arg(path.row());
    }
    EditingStyle editingStyleForRow(TableView*, const IndexPath&) override { return editingStyle; }
    void willBeginEditingRow(TableView*, const IndexPath& path) override {
        log << QStringLiteral("willBeginEditing %1").arg(path.row());
    }
    void didEndEditingRow(TableView*, const IndexPath& path) override {
        log << QStringLiteral("didEndEditing %1").arg(path.row());
    }

    // Hands over the entries and empties the log, so the next check sees what came after this
    // call.
    QStringList take() { return std::exchange(log, {}); }
};

// A shown window with a 320 x 440 plain table at (0, 0): ten 44-point rows fill it.
struct Fixture {
    explicit Fixture(Rows data, TableView::Style style = TableView::Style::Plain)
        : rows(std::move(data)) {
        window->makeKeyAndVisible();
        table = new TableView(QRectF(0, 0, 320, 440), style);
        window->addSubview(table);
        // The table gets the address of the member, not of the moved-from argument, so the rows
        // live as long as the fixture. Tests change `rows` directly and the table sees it at its
        // next question.
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        // Makes the first cells now, so a test can ask for them right away.
        table->layoutIfNeeded();
        injector = EventInjector(window.get());
    }
    // Runs while the window and the table still exist, so the table lets go of the data source and
    // delegate before the members are destroyed.
    ~Fixture() {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }

    // Three seconds of injected time, longer than the animations played here.
    static void settle() { EventInjector::advance(3000); }
    QStringList visibleTexts() const {
        QStringList texts;
        for (TableViewCell* cell : table->visibleCells()) {
            texts << cell->textLabel()->text();
        }
        return texts;
    }
    // Takes the row first, unlike IndexPath. The result is in window coordinates, as the injector
    // wants it; in an unscrolled table without headers, row 1 gives (160, 66).
    QPointF rowCentre(int row, int section = 0) const {
        return table->convertPointToView(table->rectForRow(IndexPath(section, row)).center(),
                                         nullptr);
    }

    Rows rows;
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    TableView* table = nullptr;
    EventInjector injector;
};

std::vector<IndexPath> rowsOf(std::initializer_list<int> rows) {
    std::vector<IndexPath> paths;
    for (const int r : rows) {
        paths.emplace_back(0, r);
    }
    return paths;
}

} // namespace

TEST(TableView, OnlyTheRowsInViewHaveCells) {
    Fixture f(Rows::numbered(10000));
    EXPECT_EQ(f.table->contentSize(), QSizeF(320, 440000));
    EXPECT_EQ(f.table->visibleCells().size(), 10u);
    EXPECT_EQ(f.rows.created, 10);

    // A jump of 7321.5 points leaves no row in common with the last view, so the cells have to
    // come from the pool. The last offset, 439290, stays below the largest possible one, 440000 -
    // 440 = 439560.
    for (int step = 1; step <= 60; ++step) {
        f.table->setContentOffset(QPointF(0, step * 7321.5));
    }
    const int created = f.rows.created;
    // An offset that cuts through a row shows 11 rows, one more than at the start; the limit
    // allows one spare cell on top.
    EXPECT_LE(created, 12) << "cells that scroll away are used again";
    // A cell is either in view or waiting for reuse, so both counts together cannot exceed what
    // was made.
    EXPECT_LE(f.table->visibleCells().size() + size_t(f.table->reusableCellCount()),
              size_t(created));
    const auto paths = f.table->indexPathsForVisibleRows();
    ASSERT_FALSE(paths.empty());
    // 439290 / 44 is about 9983.9, so row 9983 comes first, partly cut off at the top.
    EXPECT_EQ(paths.front(), IndexPath(0, int(60 * 7321.5 / 44)));
    EXPECT_EQ(f.table->cellForRow(paths.front())->textLabel()->text(),
              QStringLiteral("Row %1").arg(paths.front().row()));
    // Row 0 has scrolled away, and a row out of view has no cell to return.
    EXPECT_EQ(f.table->cellForRow(IndexPath(0, 0)), nullptr);
    for (TableViewCell* cell : f.table->visibleCells()) {
        EXPECT_EQ(cell->frame(), f.table->rectForRow(f.table->indexPathForCell(cell)));
    }
}

TEST(TableView, RowsHeadersAndFootersStackWithTheirHeights) {
    Rows rows;
    rows.sections = {{"a", "b"}, {"c"}};
    rows.headerTitles = {"First", ""};
    rows.heights[IndexPath(0, 1)] = 80;
    Fixture f(std::move(rows));
    auto* header = new View(QRectF(0, 0, 10, 30));
    f.table->setTableHeaderView(header);

    EXPECT_EQ(header->frame(), QRectF(0, 0, 320, 30)) << "as wide as the table";
    // The parts add up from here: 30 + 22 = 52, + 44 = 96, + 80 = 176, and + 44 = 220 for the
    // whole content.
    EXPECT_EQ(f.table->rectForHeaderInSection(0), QRectF(0, 30, 320, 22));
    EXPECT_EQ(f.table->rectForRow(IndexPath(0, 0)), QRectF(0, 52, 320, 44));
    EXPECT_EQ(f.table->rectForRow(IndexPath(0, 1)), QRectF(0, 96, 320, 80));
    EXPECT_EQ(f.table->rectForHeaderInSection(1).height(), 0) << "no title, no header";
    EXPECT_EQ(f.table->rectForRow(IndexPath(1, 0)), QRectF(0, 176, 320, 44));
    EXPECT_EQ(f.table->contentSize().height(), 220);
    EXPECT_EQ(f.table->indexPathForRowAtPoint(QPointF(10, 100)), IndexPath(0, 1));
    EXPECT_FALSE(f.table->indexPathForRowAtPoint(QPointF(10, 40)).isValid()) << "a header";
    // The rect covers 90 to 190: the end of the first row, the whole second row and the start of
    // the row in section 1.
    EXPECT_EQ(f.table->indexPathsForRowsInRect(QRectF(0, 90, 10, 100)),
              (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}}));

    auto* titled =
        qobject_cast<platform::TableViewHeaderFooterView*>(f.table->headerViewForSection(0));
    ASSERT_NE(titled, nullptr);
    EXPECT_EQ(titled->textLabel()->text(), QStringLiteral("First"));
}

TEST(TableView, PlainHeadersStayAtTheTopWhileTheirSectionPasses) {
    Rows rows;
    rows.sections = {std::vector<QString>(20, "x"), std::vector<QString>(20, "y")};
    rows.headerTitles = {"A", "B"};
    Fixture f(std::move(rows));
    // Tops are in content coordinates, so a pinned header's top equals the offset. Section 0 ends
    // at 22 + 20 * 44 = 902. At offset 890 the next header is 12 points below the view's top, so
    // the 22-point header has to end at 902 and starts at 880.
    const struct {
        qreal offset;
        qreal headerTop;
    } cases[] = {
        {0, 0},
        {300, 300},                                  // pinned at the top of the view
        {22 + 20 * 44 - 22 + 10, 22 + 20 * 44 - 22}, // pushed up by the next header
    };
    for (const auto& c : cases) {
        f.table->setContentOffset(QPointF(0, c.offset));
        View* header = f.table->headerViewForSection(0);
        ASSERT_NE(header, nullptr) << c.offset;
        EXPECT_EQ(header->frame().top(), c.headerTop) << c.offset;
    }
}

TEST(TableView, TappingSelectsAndTheDelegateMayRedirectOrRefuse) {
    struct Case {
        const char* name;
        bool multiple;
        IndexPath redirect;
        bool veto;
        std::vector<int> taps;
        std::vector<IndexPath> selected;
        // An empty list means the calls are not compared for that case.
        QStringList log;
    };
    // In the single case the highlight ends before the delegate is asked, and the old row is
    // deselected between willSelect and didSelect of the new one. With multiple selection the
    // second tap on 4 removes it, which leaves 2 and 6 in the order they were tapped.
    const Case cases[] = {
        {"single",
         false,
         {},
         false,
         {1, 3},
         {{0, 3}},
         {"highlight 1", "unhighlight 1", "willSelect 1", "didSelect 1", "highlight 3",
          "unhighlight 3", "willSelect 3", "didDeselect 1", "didSelect 3"}},
        {"multiple keeps the order and toggles",
         true,
         {},
         false,
         {4, 2, 6, 4},
         {{0, 2}, {0, 6}},
         {}},
        {"redirected", false, {0, 5}, false, {1}, {{0, 5}}, {}},
        {"refused", false, {}, true, {1}, {}, {}},
    };
    for (const auto& c : cases) {
        Fixture f(Rows::numbered(20));
        f.table->setAllowsMultipleSelection(c.multiple);
        f.rows.redirect = c.redirect;
        f.rows.vetoSelection = c.veto;
        for (const int row : c.taps) {
            f.injector.tap(f.rowCentre(row));
        }
        EXPECT_EQ(f.table->indexPathsForSelectedRows(), c.selected) << c.name;
        if (!c.log.isEmpty()) {
            EXPECT_EQ(f.rows.log, c.log) << c.name;
        }
        for (const auto& path : c.selected) {
            EXPECT_TRUE(f.table->cellForRow(path)->isSelected()) << c.name;
        }
    }
}

TEST(TableView, ADragCancelsTheHighlightAndSelectsNothing) {
    Fixture f(Rows::numbered(50));
    const int id = f.injector.touchDown(f.rowCentre(2));
    // A finger resting on a list lights the row once the list knows it is no drag.
    EventInjector::advance(std::lround(platform::ContentTouchDelay::kDelaySeconds * 1000));
    EXPECT_TRUE(f.table->cellForRow(IndexPath(0, 2))->isHighlighted());
    // Five moves of 20 points upwards, 16 ms apart, make a drag, and the drag takes the touch away
    // from the row.
    for (int step = 1; step <= 5; ++step) {
        f.injector.touchMove(id, f.rowCentre(2) - QPointF(0, step * 20));
        EventInjector::advance(16);
    }
    f.injector.touchUp(id);
    // No willSelect follows when the finger is lifted, as the highlight was cancelled and not
    // completed.
    EXPECT_EQ(f.rows.take(), (QStringList{"highlight 2", "unhighlight 2"}));
    EXPECT_TRUE(f.table->indexPathsForSelectedRows().empty());
}

TEST(TableView, AnimatedDeselectionFadesTheSelectedLookOut) {
    Fixture f(Rows::numbered(5));
    f.table->selectRow(IndexPath(0, 1), false, TableView::ScrollPosition::None);
    TableViewCell* cell = f.table->cellForRow(IndexPath(0, 1));
    ASSERT_TRUE(cell->isSelected());
    EXPECT_TRUE(f.rows.log.isEmpty()) << "selection from code asks no delegate";
    f.table->deselectRow(IndexPath(0, 1), true);
    // The state changes at once; the fade concerns the look alone.
    EXPECT_FALSE(cell->isSelected());
    // Stops inside the fade, where the presentation alpha gives the value on screen at this
    // moment.
    EventInjector::advance(100);
    // Taken during the fade and used again after settling, so both checks look at the same views.
    const auto backgrounds = cell->subviews();
    const bool fading = std::any_of(backgrounds.begin(), backgrounds.end(), [](View* v) {
        return !v->isHidden() && v->presentationAlpha() > 0.05 && v->presentationAlpha() < 0.95;
    });
    EXPECT_TRUE(fading);
    Fixture::settle();
    EXPECT_FALSE(std::any_of(backgrounds.begin(), backgrounds.end(), [](View* v) {
        return !v->isHidden() && v->backgroundColor() == QColor(217, 217, 217);
    }));
}

TEST(TableView, SwipeToDeleteShowsATitledButtonThatDeletesTheRow) {
    Rows rows = Rows::numbered(5);
    rows.editable = true;
    Fixture f(std::move(rows));
    // A leftward swipe of 160 points, from x 260 to x 100, at the height of row 1.
    f.injector.drag(f.rowCentre(1) + QPointF(100, 0), f.rowCentre(1) - QPointF(60, 0), 150, 5);
    // The swipe took the touch before the row lit.
    EXPECT_EQ(f.rows.take(), (QStringList{"willBeginEditing 1"}));
    EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), IndexPath(0, 1));
    TableViewCell* cell = f.table->cellForRow(IndexPath(0, 1));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    platform::Button* button = cell->deleteConfirmationButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("删除"));
    // The button slides in, so its place is checked when the animation is over.
    Fixture::settle();
    EXPECT_EQ(button->frame().right(), 320);
    EXPECT_LT(cell->contentView()->frame().left(), 0) << "the content slid aside";

    f.injector.tapView(button);
    // The commit comes first, and the row is deleted inside it; the end of editing is reported
    // afterwards. The first 1 is the number of EditingStyle::Delete, the second is the row.
    EXPECT_EQ(f.rows.take(), (QStringList{"commit 1 1", "didEndEditing 1"}));
    Fixture::settle();
    EXPECT_EQ(f.visibleTexts(), (QStringList{"Row 0", "Row 2", "Row 3", "Row 4"}));
}

TEST(TableView, ATouchElsewherePutsTheDeleteButtonAway) {
    Rows rows = Rows::numbered(5);
    rows.editable = true;
    Fixture f(std::move(rows));
    f.injector.drag(f.rowCentre(1) + QPointF(100, 0), f.rowCentre(1) - QPointF(60, 0), 150, 5);
    ASSERT_TRUE(f.table->rowShowingDeleteConfirmation().isValid());
    // Drops the willBeginEditing entry left by the swipe.
    f.rows.take();
    // Closing the button uses up this tap, so row 3 gets neither a highlight nor a selection.
    f.injector.tap(f.rowCentre(3));
    EXPECT_FALSE(f.table->rowShowingDeleteConfirmation().isValid());
    EXPECT_EQ(f.rows.take(), QStringList{"didEndEditing 1"}) << "and selects nothing";
    // The table forgets the row at once, while the cell is checked when it has slid back.
    Fixture::settle();
    EXPECT_FALSE(f.table->cellForRow(IndexPath(0, 1))->showingDeleteConfirmation());
}

TEST(TableView, RowsThatCannotBeEditedDoNotSwipe) {
    Fixture f(Rows::numbered(5));
    // The same swipe as in the tests above, with `editable` left at false.
    f.injector.drag(f.rowCentre(1) + QPointF(100, 0), f.rowCentre(1) - QPointF(60, 0), 150, 5);
    EXPECT_FALSE(f.table->rowShowingDeleteConfirmation().isValid());
}

TEST(TableView, EditModeShowsControlsThatDeleteOrInsert) {
    struct Case {
        EditingStyle style;
        QStringList afterControlTap;
        QStringList texts;
    };
    // Delete needs a second touch on the confirmation button, so its control logs nothing by
    // itself. Insert commits on the first touch, with style 2, and the new row lands below row 1.
    const Case cases[] = {
        {EditingStyle::Delete, {}, {"Row 0", "Row 2"}},
        {EditingStyle::Insert, {"commit 2 1"}, {"Row 0", "Row 1", "new", "Row 2"}},
    };
    for (const auto& c : cases) {
        Rows rows = Rows::numbered(3);
        rows.editable = true;
        rows.editingStyle = c.style;
        Fixture f(std::move(rows));
        f.table->setEditing(true, true);
        TableViewCell* cell = f.table->cellForRow(IndexPath(0, 1));
        EXPECT_TRUE(cell->isEditing());
        // Each row announces the edit control, and confirms it when its animation is over.
        EXPECT_EQ(f.rows.transitions.count(QStringLiteral("will 1")), 3);
        EXPECT_EQ(f.rows.transitions.count(QStringLiteral("did 1")), 0);
        Fixture::settle();
        EXPECT_EQ(f.rows.transitions.count(QStringLiteral("did 1")), 3);
        platform::Control* control = cell->editControl();
        ASSERT_NE(control, nullptr);
        // The control is 38 wide and as high as the row; the content starts where it ends.
        EXPECT_EQ(control->frame(), QRectF(0, 0, 38, 44));
        EXPECT_EQ(cell->contentView()->frame().left(), 38) << "content indents";
        // The platform's control holds its picture in an image view.
        ASSERT_EQ(control->subviews().size(), 1u);
        EXPECT_NE(qobject_cast<platform::ImageView*>(control->subviews().front()), nullptr);

        f.injector.tapView(control);
        EXPECT_EQ(f.rows.take(), c.afterControlTap);
        if (c.style == EditingStyle::Delete) {
            ASSERT_TRUE(cell->showingDeleteConfirmation());
            // The button has to reach its place before a tap can meet it there.
            Fixture::settle();
            f.injector.tapView(cell->deleteConfirmationButton());
            // No didEndEditing follows here, unlike after a swipe: the table as a whole is still
            // in edit mode.
            EXPECT_EQ(f.rows.take(), QStringList{"commit 1 1"});
        }
        Fixture::settle();
        EXPECT_EQ(f.visibleTexts(), c.texts);

        // Without animation the controls are gone on return, with no time advanced.
        f.table->setEditing(false, false);
        for (TableViewCell* each : f.table->visibleCells()) {
            EXPECT_EQ(each->editControl(), nullptr);
            EXPECT_EQ(each->contentView()->frame().left(), 0);
        }
    }
}

TEST(TableView, MultipleSelectionInEditModeUsesCheckCircles) {
    Rows rows = Rows::numbered(4);
    rows.editable = true;
    Fixture f(std::move(rows));
    // The rows still answer Delete as their editing style, yet in this mode touching the control
    // selects the row.
    f.table->setAllowsMultipleSelectionDuringEditing(true);
    f.table->setEditing(true, false);
    // Touching a row and touching its edit control both select, and the result keeps the order of
    // the touches, 2 before 0.
    f.injector.tap(f.rowCentre(2));
    f.injector.tapView(f.table->cellForRow(IndexPath(0, 0))->editControl());
    EXPECT_EQ(f.table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}, {0, 0}}));
    EXPECT_TRUE(f.table->cellForRow(IndexPath(0, 0))->showsSelectionCircle());
    f.table->setEditing(false, false);
    EXPECT_TRUE(f.table->indexPathsForSelectedRows().empty()) << "leaving edit mode clears them";
}

TEST(TableView, DraggingTheGripMovesTheRow) {
    Rows rows = Rows::numbered(6);
    // Moving has a permission of its own; `editable` stays false here.
    rows.movable = true;
    Fixture f(std::move(rows));
    f.table->setEditing(true, false);
    View* grip = f.table->cellForRow(IndexPath(0, 0))->reorderControl();
    ASSERT_NE(grip, nullptr);
    const QPointF start = grip->convertPointToView(grip->bounds().center(), nullptr);
    // 93 points down from the middle of row 0, at 22, gives 115, inside row 2's stretch from 88 to
    // 132. The last argument keeps the finger down, so the table can be looked at in mid-move.
    f.injector.drag(start, start + QPointF(0, 2 * 44 + 5), 600, 12, 1, false);
    EXPECT_EQ(f.table->rowBeingMoved(), IndexPath(0, 2));
    EXPECT_EQ(f.table->cellForRow(IndexPath(0, 1))->frame().top(), 0) << "rows make room";
    // Lifting the finger commits the move; the data source hears of it once, with the first and
    // last place and none in between.
    f.injector.touchesUp(f.injector.lastTouchIds());
    Fixture::settle();
    EXPECT_EQ(f.rows.take(), QStringList{"move 0.0 -> 0.2"});
    EXPECT_EQ(f.visibleTexts(),
              (QStringList{"Row 1", "Row 2", "Row 0", "Row 3", "Row 4", "Row 5"}));
    // The moved cell has gone from where the finger left it to the row's own frame, at 2 * 44 =
    // 88.
    EXPECT_EQ(f.table->cellForRow(IndexPath(0, 2))->frame(), QRectF(0, 88, 320, 44));
}

TEST(TableView, BatchUpdatesAnimateAndThenMatchTheData) {
    Fixture f(Rows::numbered(6));
    f.table->selectRow(IndexPath(0, 4), false, TableView::ScrollPosition::None);
    TableViewCell* four = f.table->cellForRow(IndexPath(0, 4));
    // Two flags, because the completion must be called and must also report success.
    bool done = false;
    bool finished = false;
    auto& data = f.rows.sections[0];
    const auto error = f.table->performBatchUpdates(
        [&] {
            // The delete names a row as it was before the update, the insert one as it is
            // afterwards. Old Row 1 goes and "first" comes in at 0, so Row 4 moves up by one and
            // down by one, back to index 4. The data gets the same two changes inside the batch,
            // before the counts are compared.
            data.erase(data.begin() + 1);
            data.insert(data.begin(), QStringLiteral("first"));
            f.table->deleteRows(rowsOf({1}), TableView::RowAnimation::Left);
            f.table->insertRows(rowsOf({0}), TableView::RowAnimation::Top);
        },
        [&](bool ok) {
            done = true;
            finished = ok;
        });
    EXPECT_FALSE(error.has_value());
    EXPECT_TRUE(f.table->isAnimatingUpdates());
    // Partway through the animation, when the completion must not have run yet.
    EventInjector::advance(100);
    EXPECT_FALSE(done);
    Fixture::settle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(finished);
    EXPECT_EQ(f.visibleTexts(),
              (QStringList{"first", "Row 0", "Row 2", "Row 3", "Row 4", "Row 5"}));
    EXPECT_EQ(f.table->cellForRow(IndexPath(0, 4)), four) << "row 4 kept its cell";
    EXPECT_EQ(f.table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4}}))
        << "selection follows its row";
    // When the animation is over, no cell may be left at an in-between frame or half faded.
    for (TableViewCell* cell : f.table->visibleCells()) {
        EXPECT_EQ(cell->frame(), f.table->rectForRow(f.table->indexPathForCell(cell)));
        EXPECT_EQ(cell->alpha(), 1);
    }
}

TEST(TableView, InconsistentUpdatesAreErrorsAndTheTableReloads) {
    struct Case {
        const char* name;
        std::function<std::optional<TableView::Error>(Fixture&)> update;
        platform::CollectionUpdate::Error::Code code;
    };
    // Old rows plus inserts minus deletes must equal the data. An insert alone expects 5 where the
    // data has 4; a row lost in silence leaves 3 where 4 are expected. Deleting row 9 would
    // balance with the 3 rows left, so it takes the range check to find it. An added section that
    // no call announces breaks the section count.
    const Case cases[] = {
        {"insert the data did not make",
         [](Fixture& f) { return f.table->insertRows(rowsOf({0}), TableView::RowAnimation::Fade); },
         platform::CollectionUpdate::Error::Code::ItemCount},
        {"data changed without telling",
         [](Fixture& f) {
             f.rows.sections[0].pop_back();
             return f.table->reloadRows(rowsOf({0}), TableView::RowAnimation::Fade);
         },
         platform::CollectionUpdate::Error::Code::ItemCount},
        {"delete beyond the rows",
         [](Fixture& f) {
             f.rows.sections[0].pop_back();
             return f.table->deleteRows(rowsOf({9}), TableView::RowAnimation::Fade);
         },
         platform::CollectionUpdate::Error::Code::ItemOutOfRange},
        {"section count off",
         [](Fixture& f) {
             f.rows.sections.emplace_back();
             f.table->beginUpdates();
             return f.table->endUpdates();
         },
         platform::CollectionUpdate::Error::Code::SectionCount},
    };
    for (const auto& c : cases) {
        Fixture f(Rows::numbered(4));
        bool completed = false;
        std::optional<TableView::Error> error;
        if (std::string(c.name) == "section count off") {
            error = c.update(f); // no completion to tell
        } else {
            // Starts as true, so the check below holds once the completion has been called with
            // false.
            completed = true;
            // The update runs inside the batch, and the batch's own result is assigned last, so
            // that is the error compared below.
            error = f.table->performBatchUpdates([&] { error = c.update(f); },
                                                 [&](bool ok) { completed = ok; });
        }
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        Fixture::settle();
        EXPECT_FALSE(completed) << c.name;
        // The table shows the data as it is.
        EXPECT_EQ(f.table->numberOfRows(0), int(f.rows.sections[0].size())) << c.name;
        EXPECT_EQ(int(f.visibleTexts().size()), int(f.rows.sections[0].size())) << c.name;
    }
}

TEST(TableView, ReloadingARowAsksForANewCell) {
    Fixture f(Rows::numbered(3));
    // The text changes but the number of rows does not, so a reload is enough to match the data.
    f.rows.sections[0][1] = QStringLiteral("changed");
    EXPECT_FALSE(f.table->reloadRows(rowsOf({1}), TableView::RowAnimation::Fade).has_value());
    Fixture::settle();
    EXPECT_EQ(f.visibleTexts(), (QStringList{"Row 0", "changed", "Row 2"}));
    EXPECT_EQ(f.table->visibleCells().size(), 3u);
}

TEST(TableView, SectionsInsertAndDelete) {
    Rows rows;
    rows.sections = {{"a"}, {"b"}};
    // Titles go by index, not by section, so three are given to cover the table while it has three
    // sections.
    rows.headerTitles = {"A", "B", "C"};
    Fixture f(std::move(rows));
    // The data changes first here too. Index 1 is the new section's place after the insert,
    // between "a" and "b".
    f.rows.sections.insert(f.rows.sections.begin() + 1, std::vector<QString>{"new1", "new2"});
    EXPECT_FALSE(f.table->insertSections({1}, TableView::RowAnimation::Fade).has_value());
    Fixture::settle();
    EXPECT_EQ(f.visibleTexts(), (QStringList{"a", "new1", "new2", "b"}));
    // Index 0 is the section's place before the delete; its row "a" goes with it.
    f.rows.sections.erase(f.rows.sections.begin());
    EXPECT_FALSE(f.table->deleteSections({0}, TableView::RowAnimation::Fade).has_value());
    Fixture::settle();
    EXPECT_EQ(f.visibleTexts(), (QStringList{"new1", "new2", "b"}));
    EXPECT_EQ(f.table->numberOfSections(), 2);
}

TEST(TableView, ScrollToRowPlacesTheRow) {
    struct Case {
        TableView::ScrollPosition position;
        int row;
        qreal offset;
    };
    // The view is 440 high and the content 4400. Middle brings the row's centre, 902, to 220 and
    // so gives 682. Bottom puts the row's end, 924, at the lower edge and gives 484. Row 99 at the
    // top would need 4356, but the largest offset is 3960.
    const Case cases[] = {
        {TableView::ScrollPosition::Top, 20, 20 * 44},
        {TableView::ScrollPosition::Middle, 20, 20 * 44 + 22 - 220},
        {TableView::ScrollPosition::Bottom, 20, 21 * 44 - 440},
        {TableView::ScrollPosition::None, 3, 0},              // already in view
        {TableView::ScrollPosition::Top, 99, 100 * 44 - 440}, // limited by the end
    };
    for (const auto& c : cases) {
        Fixture f(Rows::numbered(100));
        f.table->scrollToRow(IndexPath(0, c.row), c.position, false);
        EXPECT_EQ(f.table->contentOffset().y(), c.offset) << c.row;
        EXPECT_NE(f.table->cellForRow(IndexPath(0, c.row)), nullptr);
    }
}

TEST(TableView, CellStylesPlaceTheirTextsAndAccessories) {
    using Style = TableViewCell::CellStyle;
    // The cells in this test stand alone without a table, so the test has to give them a frame and
    // ask for the layout.
    TableViewCell value1(Style::Value1);
    value1.setFrame(QRectF(0, 0, 320, 44));
    value1.textLabel()->setText(QStringLiteral("Title"));
    value1.detailTextLabel()->setText(QStringLiteral("Detail"));
    value1.setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    value1.layoutIfNeeded();
    // From the right edge: a margin of 15, the indicator 8 wide and a gap of 11, so the content
    // ends at 286.
    EXPECT_EQ(value1.contentView()->frame().right(), 320 - 15 - 8 - 11);
    // The label's frame is relative to the content view, so its 15-point margin is taken from that
    // view's width.
    EXPECT_EQ(value1.detailTextLabel()->frame().right(),
              value1.contentView()->frame().width() - 15);
    EXPECT_EQ(value1.textLabel()->frame().left(), 15);

    TableViewCell subtitle(Style::Subtitle);
    subtitle.setFrame(QRectF(0, 0, 320, 60));
    subtitle.textLabel()->setText(QStringLiteral("Title"));
    subtitle.detailTextLabel()->setText(QStringLiteral("Subtitle"));
    subtitle.layoutIfNeeded();
    // The two lines together are centred.
    EXPECT_NEAR(subtitle.textLabel()->frame().top(),
                60 - subtitle.detailTextLabel()->frame().bottom(), 0.01);
    EXPECT_EQ(subtitle.detailTextLabel()->frame().top(), subtitle.textLabel()->frame().bottom());

    TableViewCell plain(Style::Default);
    EXPECT_EQ(plain.detailTextLabel(), nullptr);
    plain.setFrame(QRectF(0, 0, 320, 44));
    plain.imageView()->setImage(platform::Image::filled(Qt::red, QSizeF(20, 20)));
    plain.textLabel()->setText(QStringLiteral("With image"));
    plain.layoutIfNeeded();
    // Centred in height: (44 - 20) / 2 = 12. The text starts one more 15-point gap after the
    // picture, at 15 + 20 + 15 = 50.
    EXPECT_EQ(plain.imageView()->frame(), QRectF(15, 12, 20, 20));
    EXPECT_EQ(plain.textLabel()->frame().left(), 50);
    EXPECT_EQ(plain.separatorView()->frame().left(), 15);
    EXPECT_EQ(plain.separatorView()->frame().bottom(), 44);
}

TEST(TableView, TheDetailButtonReportsItsRow) {
    Fixture f(Rows::numbered(3));
    TableViewCell* cell = f.table->cellForRow(IndexPath(0, 2));
    cell->setAccessoryType(TableViewCell::AccessoryType::DetailButton);
    // Layout places the new accessory, so the tap below meets the button where it is shown.
    cell->layoutIfNeeded();
    View* button = nullptr;
    // The button sits inside a child of the cell, so the search goes down two levels.
    for (View* child : cell->subviews()) {
        for (View* inner : child->subviews()) {
            if (qobject_cast<platform::Button*>(inner)) {
                button = inner;
            }
        }
    }
    ASSERT_NE(button, nullptr);
    f.injector.tapView(button);
    EXPECT_EQ(f.rows.take(), QStringList{"accessory 2"}) << "and no selection";
}

TEST(TableView, DisplayCallsPairUp) {
    // Keeps the set of rows now on display; a row that ends without having begun fails at once.
    class Counting : public Rows {
    public:
        std::set<IndexPath> shown;
        int ends = 0;
        void willDisplayCell(TableView*, TableViewCell*, const IndexPath& p) override {
            shown.insert(p);
        }
        void didEndDisplayingCell(TableView*, TableViewCell*, const IndexPath& p) override {
            EXPECT_TRUE(shown.erase(p)) << "ended a row that was not shown";
            ++ends;
        }
    };
    // Set up by hand because Fixture holds a plain Rows by value, which would cut off the
    // overrides. Declared before the window, so the window is destroyed first.
    Counting counting;
    counting.sections.emplace_back(200, QStringLiteral("x"));
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    auto* table = new TableView(QRectF(0, 0, 320, 440));
    window->addSubview(table);
    // The delegate comes first, so it is in place when the data source brings the rows.
    table->setDelegate(&counting);
    table->setDataSource(&counting);
    // The first ten rows end at 440, so at 2000 they have left the view and must have been ended.
    table->setContentOffset(QPointF(0, 2000));
    EXPECT_GT(counting.ends, 0);
    // A row that left without its end call would still be in the set and make it larger than the
    // number of visible cells.
    EXPECT_EQ(counting.shown.size(), table->visibleCells().size());
    table->reloadData();
    EXPECT_EQ(counting.shown.size(), table->visibleCells().size());
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

TEST(TableView, SeparatorsBackgroundAndAccessoryViewsFollowTheTable) {
    Rows rows = Rows::numbered(3);
    Fixture f(std::move(rows), TableView::Style::Grouped);
    TableViewCell* first = f.table->cellForRow(IndexPath(0, 0));
    TableViewCell* last = f.table->cellForRow(IndexPath(0, 2));
    first->layoutIfNeeded();
    last->layoutIfNeeded();
    EXPECT_EQ(first->separatorView()->frame().left(), 15);
    EXPECT_EQ(last->separatorView()->frame().left(), 0) << "a group ends with a full line";

    // Table-wide separator settings reach cells that are already on screen, with no reload.
    f.table->setSeparatorStyle(TableViewCell::SeparatorStyle::None);
    EXPECT_TRUE(first->separatorView()->isHidden());
    f.table->setSeparatorStyle(TableViewCell::SeparatorStyle::SingleLine);
    f.table->setSeparatorColor(QColor(255, 0, 0));
    EXPECT_EQ(first->separatorView()->backgroundColor(), QColor(255, 0, 0));
    // The cell gets its inset before the table does, so the table's later value must not overwrite
    // it. The second number is the left inset.
    first->setSeparatorInset(platform::EdgeInsets(0, 60, 0, 0));
    f.table->setSeparatorInset(platform::EdgeInsets(0, 30, 0, 0));
    first->layoutIfNeeded();
    EXPECT_EQ(first->separatorView()->frame().left(), 60) << "the cell's own inset wins";

    auto* background = new View();
    f.table->setBackgroundView(background);
    // An offset of -30 pulls the content down past its top; to look still, the background has to
    // follow the table's bounds.
    f.table->setContentOffset(QPointF(0, -30));
    f.table->layoutIfNeeded();
    EXPECT_EQ(background->frame(), f.table->bounds()) << "it stays put while rows scroll";

    auto* custom = new View(QRectF(0, 0, 50, 20));
    first->setAccessoryView(custom);
    first->layoutIfNeeded();
    // A margin of 15 puts the view at x 255, and (44 - 20) / 2 gives y 12; the content ends 11
    // points before it, at 244.
    EXPECT_EQ(custom->frame(), QRectF(320 - 15 - 50, 12, 50, 20));
    EXPECT_EQ(first->contentView()->frame().right(), custom->frame().left() - 11);
}

TEST(TableView, ADataSourceWithoutACellGetsAnEmptyRow) {
    class Forgetful : public Rows {
    public:
        TableViewCell* cellForRow(TableView* table, const IndexPath& path) override {
            // The middle one of three rows, so the row after it shows that the gap keeps its
            // place.
            return path.row() == 1 ? nullptr : Rows::cellForRow(table, path);
        }
    };
    // Built without Fixture for the same reason as above: the override must survive. No delegate
    // is set, so the rows take the table's own height.
    Forgetful rows;
    rows.sections = {{"a", "b", "c"}};
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    auto* table = new TableView(QRectF(0, 0, 320, 440));
    window->addSubview(table);
    table->setDataSource(&rows);
    ASSERT_EQ(table->visibleCells().size(), 3u);
    // The table puts in a cell of its own, which fills the usual stretch from 44 to 88.
    EXPECT_EQ(table->cellForRow(IndexPath(0, 1))->frame(), QRectF(0, 44, 320, 44));
    // An identifier the table does not know gives null here, so a caller has to expect it.
    EXPECT_EQ(table->dequeueReusableCell(QStringLiteral("unregistered"), IndexPath(0, 0)), nullptr);
    table->setDataSource(nullptr);
}

TEST(TableView, ListsGoingAwayMidAnimationLeaveNothingBehind) {
    // The starts are a row delete, a deselection fade, the change into edit mode and a fast drag
    // of 300 points.
    const std::vector<std::function<void(Fixture&)>> starts = {
        [](Fixture& f) {
            f.rows.sections[0].erase(f.rows.sections[0].begin());
            f.table->deleteRows(rowsOf({0}), TableView::RowAnimation::Fade);
        },
        [](Fixture& f) {
            f.table->selectRow(IndexPath(0, 1), false, TableView::ScrollPosition::None);
            f.table->deselectRow(IndexPath(0, 1), true);
        },
        [](Fixture& f) { f.table->setEditing(true, true); },
        [](Fixture& f) { f.injector.drag(QPointF(100, 400), QPointF(100, 100), 100, 5); },
    };
    for (const auto& start : starts) {
        // 40 rows make 1760 points, so the 440-point table has room to scroll.
        Rows rows = Rows::numbered(40);
        rows.editable = true;
        auto f = std::make_unique<Fixture>(std::move(rows));
        start(*f);
        // A short step, so the fixture is destroyed soon after the start and not once things have
        // settled.
        EventInjector::advance(50);
        f.reset();
        // Time goes on without the table and pending events are then delivered, so a leftover
        // timer or deferred call would run here, against destroyed views. The test has no checks
        // of its own; coming through without a crash is the result.
        EventInjector::advance(2000);
        testsupport::processEvents();
    }
}

} // namespace tableviewtest
