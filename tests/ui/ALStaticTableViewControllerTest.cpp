/*
 * Checks a controller that answers its table view from plain collections of rows, heights and
 * header data, which the tests fill directly. Menu supplies two sections of three rows, and Shown
 * puts its table into a key window, so heights and taps come from a table that has been laid out.
 * A test that writes a collection by hand calls reloadData before it measures, while updateCell is
 * measured straight after the call. The last test builds a Menu without a window and looks only at
 * who deletes the rows.
 */
#include "ui/ALStaticTableViewController.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ALTableViewCellSelectedBlock.h"

#include <gtest/gtest.h>

namespace alstatictableviewcontrollertest {

namespace {

using platform::IndexPath;
using platform::TableViewCell;

// Two sections of rows, filled the way a subclass fills them.
class Menu : public ALStaticTableViewController {
public:
    Menu() {
        for (int s = 0; s < 2; ++s) {
            cells.emplace_back();
            for (int r = 0; r < 3; ++r) {
                // No delete here matches this new: the row is expected to be released through the
                // controller, which the last test checks. Its text is section and row, so
                // cells[1][2] reads "1-2".
                auto* cell = new TableViewCell(TableViewCell::CellStyle::Default);
                cell->textLabel()->setText(QStringLiteral("%1-%2").arg(s).arg(r));
                cells.back().push_back(cell);
            }
        }
    }
    using ALStaticTableViewController::cellHeights;
    using ALStaticTableViewController::cells;
    using ALStaticTableViewController::sectionHeaderHeightsInfo;
    using ALStaticTableViewController::sectionHeadersInfo;
    using ALStaticTableViewController::sectionHeaderTitlesInfo;
};

struct Shown {
    Shown() {
        window.makeKeyAndVisible();
        menu.tableView()->setFrame(window.bounds());
        window.addSubview(menu.view());
        menu.tableView()->reloadData();
        // Forces the layout now, so a test can ask for cells and rectangles at once without
        // waiting for events.
        window.layoutIfNeeded();
    }
    // Declared before menu, so it is built first and destroyed last; the menu goes while the
    // window holding its view still exists.
    platform::Window window;
    Menu menu;
};

TEST(ALStaticTableViewControllerTest, AnswersFromItsCollections) {
    Shown shown;
    platform::TableView* table = shown.menu.tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(1), 3);
    EXPECT_EQ(table->cellForRow(IndexPath(1, 2)), shown.menu.cells[1][2].data())
        << "the row itself, never a dequeued one";
    const qreal rowHeight = table->rowHeight();
    EXPECT_EQ(table->rectForRow(IndexPath(0, 0)).height(), rowHeight) << "no heights: the table's";
}

TEST(ALStaticTableViewControllerTest, RowHeightsFallBackForZeroAndMissing) {
    Shown shown;
    Menu& menu = shown.menu;
    // Only 44.5 counts as a height. No value, zero and a negative number all give the table's own
    // height, and section 1 lists one entry for three rows, so the lookup for row 2 has to check
    // the length first.
    menu.cellHeights = {{std::nullopt, 0.0, 44.5}, {-3.0}};
    platform::TableView* table = menu.tableView();
    table->reloadData();
    const qreal rowHeight = table->rowHeight();
    EXPECT_EQ(table->rectForRow(IndexPath(0, 0)).height(), rowHeight);
    EXPECT_EQ(table->rectForRow(IndexPath(0, 1)).height(), rowHeight);
    EXPECT_EQ(table->rectForRow(IndexPath(0, 2)).height(), 44.5);
    EXPECT_EQ(table->rectForRow(IndexPath(1, 0)).height(), rowHeight);
    EXPECT_EQ(table->rectForRow(IndexPath(1, 2)).height(), rowHeight) << "past the short table";
}

TEST(ALStaticTableViewControllerTest, AZeroHeaderHeightStaysZero) {
    Shown shown;
    Menu& menu = shown.menu;
    menu.sectionHeaderTitlesInfo = {{0, QStringLiteral("分类")}, {1, QStringLiteral("更多")}};
    // Section 0 has an explicit zero and section 1 no entry. Unlike a row's zero, which means the
    // default, a header's zero is a real answer and collapses the header in spite of its title.
    menu.sectionHeaderHeightsInfo = {{0, 0.0}};
    platform::TableView* table = menu.tableView();
    table->reloadData();
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
    EXPECT_GT(table->rectForHeaderInSection(1).height(), 0) << "a titled header of the table's";
}

TEST(ALStaticTableViewControllerTest, UpdateCellKeepsOtherEntries) {
    Shown shown;
    Menu& menu = shown.menu;
    menu.cellHeights = {{50.0}};
    TableViewCell stranger;
    // The cell is in no section, so 80.0 is stored nowhere. The call still grows the heights from
    // one entry to two sections of three, padding with empty values and keeping the 50.0.
    menu.updateCell(&stranger, 80.0);
    ASSERT_EQ(menu.cellHeights.size(), 2u);
    EXPECT_EQ(menu.cellHeights[0],
              (std::vector<std::optional<qreal>>{50.0, std::nullopt, std::nullopt}));
    EXPECT_EQ(menu.cellHeights[1], (std::vector<std::optional<qreal>>(3, std::nullopt)));

    // No reloadData follows either call: updateCell itself must make the table measure again, both
    // when it sets 70 and when an empty value returns the row to the default.
    menu.updateCell(menu.cells[1][1], 70.0);
    EXPECT_EQ(menu.cellHeights[1][1], 70.0);
    EXPECT_EQ(menu.tableView()->rectForRow(IndexPath(1, 1)).height(), 70);
    menu.updateCell(menu.cells[1][1], std::nullopt);
    EXPECT_EQ(menu.tableView()->rectForRow(IndexPath(1, 1)).height(),
              menu.tableView()->rowHeight());
}

TEST(ALStaticTableViewControllerTest, SelectionRunsTheRowClosureThenTheBlock) {
    Shown shown;
    Menu& menu = shown.menu;
    std::vector<QString> log;
    setAl_selectedBlock(*menu.cells[0][1], [&] { log.push_back(QStringLiteral("row")); });
    menu.setDidSelectIndexPathBlock([&](const IndexPath& path) {
        log.push_back(QStringLiteral("%1,%2").arg(path.section()).arg(path.row()));
    });
    platform::TableView* table = menu.tableView();
    platform::EventInjector touches(&shown.window);
    // The injector works on the window, while rectForRow answers in the table's coordinates, so
    // the centre is converted before the tap.
    touches.tap(table->convertPointToView(table->rectForRow(IndexPath(0, 1)).center(), nullptr));
    testsupport::processEvents();
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("row"), QStringLiteral("0,1")}));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 1)) << "not deselected";
    log.clear();
    touches.tap(table->convertPointToView(table->rectForRow(IndexPath(0, 2)).center(), nullptr));
    testsupport::processEvents();
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("0,2")})) << "a row without a closure";
    EXPECT_TRUE(al_selectedBlock(*menu.cells[0][1]));
    EXPECT_FALSE(al_selectedBlock(*menu.cells[0][2]));
}

TEST(ALStaticTableViewControllerTest, RowsTheTableNeverTookGoWithTheController) {
    // A QPointer turns null when its object is destroyed, so it can be read after the block has
    // ended the controller.
    QPointer<TableViewCell> unshown;
    {
        Menu menu;
        unshown = menu.cells[0][0];
    }
    EXPECT_TRUE(unshown.isNull());
}

} // namespace

} // namespace alstatictableviewcontrollertest
