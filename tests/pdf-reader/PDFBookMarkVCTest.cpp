// The bookmark segment of a PDF document's side panel over a real database: rows by page, the
// guide without bookmarks, the rows' lines, deleting several at once, jumps and the reload on
// a change notice.

#include "pdf/PDFBookMarkVC.h"

#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "notes/PDFBookMarkCell.h"
#include "platform/views/Label.h"
#include "tests/notes/ListsSupport.h"
#include "ui/ResultSectionView.h"

#include <gtest/gtest.h>

namespace pdfbookmarkvctest {

namespace {

using namespace lists;
using platform::IndexPath;

// A page bookmark of the book, stored; its row id set.
std::shared_ptr<ReadBookmark> addPageBookmark(qint64 page, const QString& title = QString()) {
    auto bookmark = ReadBookmark::init();
    bookmark->setUserPin(kPin);
    bookmark->setBookID(kBook);
    bookmark->setPdfPage(page);
    bookmark->setChapterTitle(title);
    bookmark->setIsPdfMark(true);
    bookmark->setUpdatedAt(testsupport::testClock().now());
    const quint64 id = datatest::manager().saveBookmarkToDB(*bookmark);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one. A failed save is reported and the bookmark is still handed back.
    EXPECT_GT(id, 0u);
    bookmark->setBookmarkID(id);
    return bookmark;
}

// Stands in for the reading screen: it agrees to take page jumps and records them in order, so a
// test can tell one jump from several or from none.
class PageJumps : public BookPositionGotoProtocol {
public:
    void gotoBookPage(qint64 page) override { pages.push_back(page); }
    bool answersGotoBookPage() const override { return true; }
    std::vector<qint64> pages;
};

class PDFBookMarkVCTest : public ListTest {
protected:
    // Create the Device before calling this, as the tests do, since the layout differs between
    // phone and tablet. The delegate is a member of the fixture and so outlives the test's local
    // stage. Each call points list and panel at the newest ones.
    PDFBookMarkVC* openList(Stage& stage) {
        list = new PDFBookMarkVC(kPin, kBook);
        list->setDelegate(&jumps);
        panel = open(stage, list);
        return list;
    }

    // The pages of the rows shown.
    std::vector<qint64> pagesShown() {
        // Asks the list for its bookmarks instead of reading cells, so rows scrolled out of view
        // are counted too.
        std::vector<qint64> pages;
        for (int r = 0; r < list->tableView()->numberOfRows(0); ++r) {
            pages.push_back(list->bookmarkAtIndexPath(IndexPath(0, r))->pdfPage());
        }
        return pages;
    }

    // Null when the table has no cell for the row or one of another class; check the result before
    // use.
    PDFBookMarkCell* row(int index) {
        return qobject_cast<PDFBookMarkCell*>(list->tableView()->cellForRow(IndexPath(0, index)));
    }

    PageJumps jumps;
    PDFBookMarkVC* list = nullptr;
    SSRNavigationController* panel = nullptr;
};

} // namespace

TEST_F(PDFBookMarkVCTest, ADocumentWithoutBookmarksShowsTheGuideAndNoEditButton) {
    Device device(false);
    Stage stage;
    openList(stage);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 0);
    EXPECT_TRUE(list->editBtn()->isHidden());
    // The guide is the footer of the whole table, not a row, which is why the row count above is
    // still 0.
    auto* guide = qobject_cast<ResultSectionView*>(list->tableView()->tableFooterView());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->titleLb()->text(), QStringLiteral("您还没有添加书签"));
}

TEST_F(PDFBookMarkVCTest, RowsFollowThePagesAndDrawTheirLines) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        // Both passes share one database. Without the clearing, the tablet pass would list six
        // rows instead of three.
        datatest::exec(QStringLiteral("DELETE FROM bookmark"));
        // Stored as 30, 2, 15, so neither the row ids nor the order of saving can produce the 2,
        // 15, 30 expected below.
        addPageBookmark(30, QStringLiteral("  第三十页  "));
        addPageBookmark(2, QStringLiteral("第二页"));
        addPageBookmark(15);
        Device device(pad);
        Stage stage;
        openList(stage);
        EXPECT_EQ(pagesShown(), (std::vector<qint64>{2, 15, 30}));
        EXPECT_FALSE(list->editBtn()->isHidden());
        const qreal inset = pad ? 24 : 16;
        // Only the first row draws a line at its top. Separators start at the device's inset, 16
        // or 24, except under the last row, where the inset is 0.
        const struct {
            int row;
            bool headLine;
            qreal separatorInset;
        } cases[] = {{0, true, inset}, {1, false, inset}, {2, false, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row);
            PDFBookMarkCell* cell = row(c.row);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->drawHeadLine(), c.headLine);
            EXPECT_EQ(cell->separatorLineInset(), c.separatorInset);
            const std::shared_ptr<ReadBookmark> bookmark =
                list->bookmarkAtIndexPath(IndexPath(0, c.row));
            // The height depends on the bookmark and the table's width, so both sides must be
            // given the same row and the same bounds.
            EXPECT_EQ(list->heightForRow(list->tableView(), IndexPath(0, c.row)),
                      PDFBookMarkCell::cellHeight(*bookmark, list->tableView()->bounds().width()));
        }
        // Rows 0 to 2 exist; index 3 is the first one past the end and has to give null, not a
        // read outside the list.
        EXPECT_EQ(list->bookmarkAtIndexPath(IndexPath(0, 3)), nullptr) << "past the rows";
    }
}

TEST_F(PDFBookMarkVCTest, SelectedBookmarksAreDeletedTogetherAndTheListIsReadAgain) {
    // Twelve bookmarks, one per page: row ids 1 to 12.
    for (qint64 page = 1; page <= 12; ++page) {
        // The deletion is checked by row id further down, so id and page must agree. The test
        // stops here if numbering does not begin at 1.
        ASSERT_EQ(addPageBookmark(page)->bookmarkID(), quint64(page));
    }
    Device device(false);
    Stage stage;
    openList(stage);
    // Created after the list is open, so that only notices from the deletion onwards are counted.
    Posts changes(Chapter::kChapterBookmarksDidChangeNotification);

    // Edit mode has to be on before the rows are tapped: a tap then selects, while outside it a
    // tap jumps to the page and closes the panel.
    tap(stage, list->editBtn());
    ASSERT_TRUE(list->tableView()->isEditing());
    // The bookmarks with ids 5 and 12, in that order.
    tapRow(stage, list->tableView(), IndexPath(0, 4));
    // Row r shows page r + 1, so row 4 is id 5 and row 11 is id 12.
    tapRow(stage, list->tableView(), IndexPath(0, 11));
    // While rows are selected the back button brings up a question; its done button is what
    // carries out the deletion.
    tap(stage, list->backBtn());
    QVOptionalToastView* question = shownQuestion(stage);
    ASSERT_NE(question, nullptr);
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();

    EXPECT_EQ(datatest::number(QStringLiteral("SELECT COUNT(*) FROM bookmark WHERE id IN (5, 12)")),
              0);
    EXPECT_EQ(datatest::manager().bookmarkCountWithEbook(kBook, kPin), 10u);
    EXPECT_EQ(pagesShown(), (std::vector<qint64>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
    // Two bookmarks gone but a single notice, so listeners reload once per deletion and not once
    // per bookmark.
    ASSERT_EQ(changes.seen.size(), 1u);
    EXPECT_EQ(changes.seen[0].object.value().toInt(), -1);
    EXPECT_TRUE(jumps.pages.empty());

    // The list is the database's: a row changed behind its back shows after the next notice.
    datatest::exec(QStringLiteral("UPDATE bookmark SET pdf_page=40 WHERE id=1"));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification));
    // Id 1 moves from page 1 to page 40 and with it from the first row to the last: the reload
    // sorts again.
    EXPECT_EQ(pagesShown(), (std::vector<qint64>{2, 3, 4, 6, 7, 8, 9, 10, 11, 40}));
}

TEST_F(PDFBookMarkVCTest, ABookmarkAddedWhileThePanelExistsIsListedAtOnce) {
    addPageBookmark(9);
    Device device(false);
    Stage stage;
    openList(stage);
    ASSERT_EQ(pagesShown(), std::vector<qint64>{9});
    // The helper only writes to the database and posts nothing, so the notice below is what makes
    // the open list read again.
    addPageBookmark(7);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification));
    EXPECT_EQ(pagesShown(), (std::vector<qint64>{7, 9}));
}

TEST_F(PDFBookMarkVCTest, ATapClosesThePanelAndAsksForTheBookmarksPage) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        datatest::exec(QStringLiteral("DELETE FROM bookmark"));
        // The recorder belongs to the fixture and lives through both passes; uncleared, the second
        // would see 21 twice.
        jumps.pages.clear();
        addPageBookmark(3);
        addPageBookmark(21);
        Device device(pad);
        Stage stage;
        openList(stage);
        // Row 1 is the second bookmark by page, 21. The jump carries that page and not the row's
        // index.
        tapRow(stage, list->tableView(), IndexPath(0, 1));
        EXPECT_EQ(jumps.pages, std::vector<qint64>{21});
        EXPECT_FALSE(stage.isOpen(panel));
    }
}

} // namespace pdfbookmarkvctest
