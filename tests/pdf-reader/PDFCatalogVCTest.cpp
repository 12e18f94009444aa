// The catalogue segment of a PDF document's side panel, opened in a panel as the reading
// screen opens it, on outline rows made in code: the header, the footer of a document without
// outline, indentation capped at level 4, page numbers, the current row, taps and a second
// opening on another page.

#include "pdf/PDFCatalogVC.h"

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "data/BookModel.h"
#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "reader-tools/NaviPointTableViewCell.h"
#include "reader-tools/ReadingBookInfoHeaderView.h"
#include "tests/reader-tools/SidePanelSupport.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdfcatalogvctest {

namespace {

using platform::IndexPath;
using sidepanel::Device;
using sidepanel::settle;
using sidepanel::Side;
using sidepanel::Stage;

std::shared_ptr<BookModel> book(const QString& title, const QString& author) {
    auto model = std::make_shared<BookModel>();
    model->setBookID(77);
    model->setTitle(title);
    model->setAuthor(author);
    return model;
}

// A nested outline: a part, its chapters and sections, and rows nested past level 4.
std::vector<PDFCatalog> nestedOutline() {
    // Each entry is a level, a title and a page. The levels jump from 4 to 6 to reach past the
    // cap, and the last entry has page 0, which stands for no page.
    return {{0, QStringLiteral("Part One"), 1},     {1, QStringLiteral("Chapter 1"), 2},
            {2, QStringLiteral("Section 1.1"), 3},  {3, QStringLiteral("Detail"), 4},
            {4, QStringLiteral("Level four"), 5},   {6, QStringLiteral("Level six"), 6},
            {0, QStringLiteral("Untitled page"), 0}};
}

// What the catalogue asked of the reading screen.
class RecordingScreen : public BookPositionGotoProtocol {
public:
    // With answers set to false the screen declines page jumps, yet gotoBookPage would still
    // record one. A call made in spite of the answer therefore shows up in pages.
    explicit RecordingScreen(bool answers = true)
        : answers_(answers) {}
    void gotoBookPage(qint64 page) override { pages.push_back(page); }
    bool answersGotoBookPage() const override { return answers_; }
    std::vector<qint64> pages;

private:
    bool answers_;
};

class PDFCatalogVCTest : public readertheme::ReaderThemeTest {
protected:
    // The delegate and the current entry are set before the panel opens, because the selection is
    // made on opening and tests read it straight afterwards. An entry of -1 selects nothing. The
    // delegate, screen, is a fixture member and outlives the test's local stage.
    PDFCatalogVC* open(Stage& stage, const std::shared_ptr<BookModel>& model,
                       std::vector<PDFCatalog> entries, qint64 current) {
        list = new PDFCatalogVC(model, std::move(entries));
        list->navigationItem()->setTitle(QStringLiteral("目录"));
        list->setDelegate(&screen);
        list->setCurrentEntryID(current);
        panel = stage.build({list}, Side::Left);
        stage.open(panel, Side::Left);
        return list;
    }

    // Null when the table has no cell for the row, as may happen out of view; scroll to the row
    // first and check the result.
    NaviPointTableViewCell* row(int index) {
        return qobject_cast<NaviPointTableViewCell*>(
            list->tableView()->cellForRow(IndexPath(0, index)));
    }

    RecordingScreen screen;
    PDFCatalogVC* list = nullptr;
    SSRNavigationController* panel = nullptr;
};

} // namespace

TEST_F(PDFCatalogVCTest, ADocumentWithoutOutlineSaysSoUnderItsHeader) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        Device device(pad);
        Stage stage;
        open(stage, book(QStringLiteral("Atlas"), QStringLiteral("Mercator")), {}, 0);
        platform::TableView* table = list->tableView();
        ASSERT_NE(list->headerView(), nullptr);
        EXPECT_EQ(table->tableHeaderView(), list->headerView());
        // The table lays out its rows below the header's frame, so that frame must have the height
        // the header works out for itself.
        EXPECT_EQ(list->headerView()->frame().height(), list->headerView()->height());
        EXPECT_EQ(table->numberOfRows(0), 0);
        // The message is a section footer and takes up room only while there are no rows. With
        // rows its height is 0 and its view null, as a later test checks.
        EXPECT_EQ(list->heightForFooter(table, 0), PDFCatalogVC::kEmptyFooterHeight);
        auto* footer = qobject_cast<platform::Label*>(table->footerViewForSection(0));
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->text(), QStringLiteral("该书没有目录信息"));
        EXPECT_EQ(footer->frame().width(), table->bounds().width());
        EXPECT_EQ(footer->textAlignment(), platform::TextAlignment::Center);
        EXPECT_EQ(footer->textColor(), readertheme::chrome(ReaderManager::ReaderColorKeyText));
        // The current entry is 0 here, but an empty outline has no row 0 to select.
        EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
        EXPECT_TRUE(list->editBtn()->isHidden()) << "the outline cannot be edited";
    }
}

TEST_F(PDFCatalogVCTest, TheFooterLabelIsMadeAsWideAsTheTable) {
    platform::TableView table(QRectF(0, 0, 300, 500));
    // The label is returned without being added to the table, so the caller owns it; the
    // unique_ptr frees it here. The table only lends its width, 300, while the height of 36 and
    // the font size are the function's own.
    std::unique_ptr<platform::Label> label(
        PDFCatalogVC::generateFooterView(QStringLiteral("text"), &table));
    EXPECT_EQ(label->frame(), QRectF(0, 0, 300, 36));
    EXPECT_EQ(label->font().pixelSize(), 14);
    EXPECT_EQ(label->text(), QStringLiteral("text"));
}

TEST_F(PDFCatalogVCTest, WithoutTitleAndAuthorThereIsNoHeaderAndRowsHaveNoFooter) {
    Device device(false);
    Stage stage;
    // A store book always has an author ("佚名" when unknown); only no book has neither.
    open(stage, nullptr, nestedOutline(), -1);
    EXPECT_EQ(list->headerView(), nullptr);
    EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
    EXPECT_EQ(list->heightForFooter(list->tableView(), 0), 0);
    EXPECT_EQ(list->viewForFooter(list->tableView(), 0), nullptr);
}

TEST_F(PDFCatalogVCTest, RowsAreIndentedByLevelUpToFourAndShowTheirPages) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        Device device(pad);
        Stage stage;
        open(stage, book(QStringLiteral("Atlas"), QString()), nestedOutline(), -1);
        // A title starts at (level + 1) times this step. On the phone level 0 begins at 16 and
        // level 4 at 80, on the tablet at 24 and 120. Level 6 is drawn where level 4 is.
        const qreal indent = pad ? 24 : 16;
        const struct {
            int row;
            qreal shownLevel;
            QString page;
        } cases[] = {
            {0, 0, QStringLiteral("1")},
            {1, 1, QStringLiteral("2")},
            {2, 2, QStringLiteral("3")},
            {3, 3, QStringLiteral("4")},
            {4, 4, QStringLiteral("5")},
            // Nested past level 4: shown at level 4.
            {5, 4, QStringLiteral("6")},
            // A row without a page shows none.
            {6, 0, QString()},
        };
        ASSERT_EQ(list->tableView()->numberOfRows(0), 7);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row);
            // Brings the row into view, without animation, so that it has a cell to look at.
            list->tableView()->scrollToRow(IndexPath(0, c.row),
                                           platform::TableView::ScrollPosition::Middle, false);
            settle(200);
            NaviPointTableViewCell* cell = row(c.row);
            ASSERT_NE(cell, nullptr);
            // The title's position is worked out during layout; reading the frame before a layout
            // pass could give an old value.
            cell->layoutIfNeeded();
            EXPECT_EQ(cell->titleLbl()->frame().x(), (c.shownLevel + 1) * indent);
            EXPECT_EQ(cell->pageLbl()->text(), c.page);
            const PDFCatalog& entry = list->entries()[std::size_t(c.row)];
            // The height is measured with the capped level, not entry.level. For row 5 that is 4
            // and not 6, because the title's indentation decides how much width its text has and
            // the measure has to match what is drawn.
            EXPECT_EQ(list->heightForRow(list->tableView(), IndexPath(0, c.row)),
                      NaviPointTableViewCell::cellHeightForTitle(
                          entry.title, qint64(c.shownLevel), list->tableView()->bounds().width()));
        }
    }
}

TEST_F(PDFCatalogVCTest, TheCurrentRowIsSelectedOnlyWhenItIsARow) {
    // The outline has rows 0 to 6, so 6 is the last entry that can be selected and 7 the first
    // that cannot. The largest qint64 is far beyond the int row index and must also leave nothing
    // selected.
    const struct {
        qint64 current;
        int selected;
    } cases[] = {
        {3, 3}, {6, 6}, {-1, -1}, {7, -1}, {std::numeric_limits<qint64>::max(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        // Declared before the stage, and so destroyed after it: the stage is taken down while its
        // device is still in force. A fresh stage for each case keeps a selection from carrying
        // over.
        Device device(false);
        Stage stage;
        open(stage, book(QStringLiteral("Atlas"), QString()), nestedOutline(), c.current);
        const IndexPath selected = list->tableView()->indexPathForSelectedRow();
        if (c.selected < 0) {
            EXPECT_FALSE(selected.isValid());
        } else {
            EXPECT_EQ(selected, IndexPath(0, c.selected));
            ASSERT_NE(row(c.selected), nullptr) << "scrolled into view";
            // The table's selection and the cell's own current mark are separate states; both have
            // to follow the entry.
            EXPECT_TRUE(row(c.selected)->isCurrent());
        }
    }
}

TEST_F(PDFCatalogVCTest, OpeningAgainOnAnotherPageMovesTheSelectionAndKeepsTheRows) {
    Device device(false);
    Stage stage;
    open(stage, book(QStringLiteral("Atlas"), QString()), nestedOutline(), 1);
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), IndexPath(0, 1));
    // Closes the panel without destroying it. The same panel and list are opened again below, once
    // settle has let the closing finish.
    stage.container().popViewControllerAnimated(false);
    settle();
    // Set while the panel is closed; the next opening applies it and moves the selection from row
    // 1 to row 4.
    list->setCurrentEntryID(4);
    stage.open(panel, Side::Left);
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), IndexPath(0, 4));
    EXPECT_EQ(list->tableView()->numberOfRows(0), 7);
}

TEST_F(PDFCatalogVCTest, ATapClosesThePanelAndAsksForTheRowsPage) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        Device device(pad);
        Stage stage;
        // The recorder is shared by both passes, so the phone's jump must not be counted for the
        // tablet.
        screen.pages.clear();
        open(stage, book(QStringLiteral("Atlas"), QString()), nestedOutline(), -1);
        // The touch is injected at the cell's place on screen, so the row must be in view before
        // it is tapped.
        list->tableView()->scrollToRow(IndexPath(0, 3), platform::TableView::ScrollPosition::Middle,
                                       false);
        settle(200);
        platform::EventInjector(&stage.window()).tapView(row(3));
        settle();
        // Row 3 has page 4: the jump takes the page from the entry, not the row index.
        EXPECT_EQ(screen.pages, std::vector<qint64>{4});
        EXPECT_FALSE(stage.isOpen(panel));
    }
}

TEST_F(PDFCatalogVCTest, AScreenThatTakesNoPagesLeavesThePanelOpen) {
    // Declared before the stage so that it outlives the list which holds it as delegate.
    RecordingScreen deaf(false);
    Device device(false);
    Stage stage;
    open(stage, book(QStringLiteral("Atlas"), QString()), nestedOutline(), -1);
    // Replaces the screen that open() installed. The list consults its delegate at the tap, so a
    // change made after opening still counts.
    list->setDelegate(&deaf);
    platform::EventInjector(&stage.window()).tapView(row(1));
    settle();
    // The screen was not called at all, and the panel stays because closing it would leave the
    // reader with no jump made.
    EXPECT_TRUE(deaf.pages.empty());
    EXPECT_TRUE(stage.isOpen(panel));
}

} // namespace pdfcatalogvctest
