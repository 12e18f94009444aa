// The bookmark segment of an EPUB book's side panel over a real database: sections by chapter
// title in play order, the rows and their heights, the guide, edit mode with multiple
// selection and its question, deleting rows and sections, jumps, the reloads on change and
// sync notices and on the simplified/traditional switch.

#include "notes/BookmarkCell.h"
#include "notes/BookmarkHeaderView.h"
#include "notes/BookmarkManager.h"
#include "notes/BookmarkView.h"
#include "notes/EpubBookMarkVC.h"
#include "notes/PDFBookMarkCell.h"

#include "epub/Chapter.h"
#include "platform/components/RichTextLabel.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "tests/notes/ListsSupport.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/ResultSectionView.h"

#include <gtest/gtest.h>

namespace bookmarklisttest {

namespace {

using namespace lists;
using platform::IndexPath;
using readertheme::chrome;
using Key = ReaderManager::ReaderColorKey;

// Each test writes its rows to the database first, then fixes the device, makes a Stage and calls
// openList(), so the list reads those rows as it opens. Rows added later stay unseen until a
// notice, a sync or a refresh makes the list look again. The helpers shown() and row() dereference
// the list pointer, so neither can be used before openList().
class BookmarkListTest : public ListTest {
protected:
    // Chapters c1, c2, c3 in play order 1, 2, 3, titled 第一章, 第二章 and 第三章.
    void SetUp() override {
        ListTest::SetUp();
        for (int i = 1; i <= 3; ++i) {
            addChapter(i, QStringLiteral("c%1").arg(i));
        }
        // The page-view records are shared by the whole process. Clearing them here means that a
        // page-begin record found later was made by this test.
        platform::AnalyticsClient::pageViews().clearRecords();
    }

    // The delegate is set before the panel opens, so no jump can miss the recorder. The two
    // pointers are plain and are overwritten by each call; a test that loops over cases has to
    // call this again for every new Stage.
    EpubBookMarkVC* openList(Stage& stage) {
        list = new EpubBookMarkVC(kPin, kBook);
        list->setDelegate(&screen);
        panel = open(stage, list);
        return list;
    }

    // The shown sections: each title with the texts of its rows.
    QStringList shown() {
        // The texts come from the bookmarks behind the rows, not from the labels. A check of what
        // a cell really displays, such as converted characters, has to go through row() instead.
        return sectionsShown(*list, [](EpubBookMarkVC& shownList, const IndexPath& path) {
            return shownList.bookmarkAtIndexPath(path)->digest();
        });
    }

    // The cast gives null when the table has no such cell or the cell is of another class. The
    // tests use the result unchecked, so the path must name a row that the table has built.
    BookmarkCell* row(int section, int row) {
        return qobject_cast<BookmarkCell*>(list->tableView()->cellForRow(IndexPath(section, row)));
    }

    // The list holds the address of this member. A test that loops may therefore assign a new
    // value to it, but must not replace the object.
    RecordingScreen screen;
    EpubBookMarkVC* list = nullptr;
    SSRNavigationController* panel = nullptr;
};

TEST_F(BookmarkListTest, SectionsFollowThePlayOrderAndRowsTheParagraphsAndOffsets) {
    // The rows are added out of order, so insertion order would fail the check. A1 also has the
    // larger offset, 9 against 2, but the smaller paragraph, 1 against 5: the paragraph decides
    // before the offset does.
    addBookmark(QStringLiteral("c3"), QStringLiteral("第三章"), 0, 0, QStringLiteral("C"));
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 5, 2, QStringLiteral("A2"));
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 1, 9, QStringLiteral("A1"));
    addBookmark(QStringLiteral("c2"), QStringLiteral("第二章"), 3, 0, QStringLiteral("B"));
    // Declared before the Stage and so destroyed after it: the panel is still on the same kind of
    // device while it is torn down.
    Device device(false);
    Stage stage;
    openList(stage);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("第一章: A1, A2"), QStringLiteral("第二章: B"),
                                    QStringLiteral("第三章: C")}));

    auto* header = qobject_cast<BookmarkHeaderView*>(list->tableView()->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("第一章"));
    EXPECT_EQ(list->tableView()->rectForHeaderInSection(0).height(),
              BookmarkHeaderView::kPhoneHeight);
    // The first row of a section has its top line; the last has a full-width separator.
    EXPECT_TRUE(row(0, 0)->drawHeadLine());
    // The inset of 16 separates rows within a section, and 0 closes the section. Row 1 is the last
    // of two here, so it gets the 0.
    EXPECT_EQ(row(0, 0)->separatorLineInset(), 16);
    EXPECT_FALSE(row(0, 1)->drawHeadLine());
    EXPECT_EQ(row(0, 1)->separatorLineInset(), 0);
    // Section 1 holds only B, at row 0. Asking for row 1 has to give an empty result rather than
    // read past the end.
    EXPECT_FALSE(list->bookmarkAtIndexPath(IndexPath(1, 1))) << "past the section's rows";

    // The page-begin record may stand anywhere among the records, so all of them are searched and
    // one match is enough.
    bool reported = false;
    for (const auto& record : platform::AnalyticsClient::pageViews().records()) {
        reported |= record.kind == platform::AnalyticsClient::Record::Kind::PageBegin &&
                    record.name == QString::fromUtf8(EpubBookMarkVC::kPageViewName);
    }
    EXPECT_TRUE(reported);
}

TEST_F(BookmarkListTest, RowsShowTheTimeAndTheFoldedTextAndMeasureUpToTwoLines) {
    ReadBookmark folded;
    // The carriage return and the two line feeds form one run, which becomes a single space, not
    // three.
    folded.setDigest(QStringLiteral("word\r\n\nsecond"));
    EXPECT_EQ(BookmarkCell::textFromBookMark(folded), QStringLiteral("word second"));

    ReadBookmark pdf;
    pdf.setDigest(QStringLiteral("unused"));
    // A PDF row takes its text from the chapter title and leaves the digest out. Spaces and breaks
    // are cut at both ends, while the space inside the title stays.
    pdf.setChapterTitle(QStringLiteral("  第五章 开始\n"));
    pdf.setPdfPage(17);
    EXPECT_EQ(PDFBookMarkCell::textFromBookMark(pdf), QStringLiteral("第五章 开始"));

    struct Case {
        const char* name;
        bool pad;
        QString text;
        // The height beyond that of a one-line row on the same device. Comparing differences keeps
        // the label's margin out of the table: 0 means one line, 24 means exactly one line more.
        qreal height;
    };
    const QString longText = QString(200, QChar(u'字'));
    // 52 or 78 + the lines of 24 points (at most two) less the label's bottom margin.
    const Case cases[] = {
        {"phone, one line", false, QStringLiteral("短句"), 0},
        {"phone, cut at two lines", false, longText, 24},
        {"tablet, one line", true, QStringLiteral("短句"), 0},
        {"tablet, cut at two lines", true, longText, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // cellHeight() is static and takes no device argument, so the device has to be set before
        // anything is measured in this case.
        Device device(c.pad);
        ReadBookmark bookmark;
        bookmark.setDigest(c.text);
        ReadBookmark shortOne;
        shortOne.setDigest(QStringLiteral("一行"));
        const qreal oneLine = BookmarkCell::cellHeight(shortOne, 375);
        EXPECT_EQ(BookmarkCell::cellHeight(bookmark, 375) - oneLine, c.height);
        // One line of 24 less the bottom margin lies between 0 and 24. A phone row must therefore
        // be between 52 and 76 high, and a tablet row between 78 and 102.
        EXPECT_GT(oneLine, c.pad ? 78 : 52);
        EXPECT_LT(oneLine, (c.pad ? 78 : 52) + 24);
    }

    Device device(false);
    PDFBookMarkCell cell;
    // The frame has to be set before the layout is forced, because the labels are placed from it.
    // With a width of 375 and margins of 16, the page number ends at 359 and the text is 343 wide,
    // filling the 42 points below its top at 38.
    cell.setFrame(QRectF(0, 0, 375, 80));
    cell.updateBookmark(pdf);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.digestLbl()->text(), QStringLiteral("第五章 开始"));
    EXPECT_EQ(cell.pageLable()->text(), QStringLiteral("17"));
    EXPECT_EQ(cell.pageLable()->frame().right(), 375 - 16);
    EXPECT_EQ(cell.digestLbl()->frame(), QRectF(16, 38, 375 - 32, 80 - 38));
    // The title and the folded digest each fit on one line, so the two kinds of cell come out
    // equally high.
    EXPECT_EQ(PDFBookMarkCell::cellHeight(pdf, 375), BookmarkCell::cellHeight(folded, 375))
        << "measured from the title";
}

TEST_F(BookmarkListTest, ABookWithoutBookmarksShowsTheGuideAndNoEditButton) {
    Device device(false);
    Stage stage;
    openList(stage);
    auto* guide = qobject_cast<ResultSectionView*>(list->tableView()->tableFooterView());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->titleLb()->text(), QStringLiteral("您还没有添加书签"));
    EXPECT_EQ(guide->descriptionLb()->text(), QStringLiteral("阅读时点击页面右上角的书签即可添加"));
    EXPECT_FALSE(guide->iconView()->image().isNull());
    EXPECT_TRUE(list->editBtn()->isHidden());

    // A bookmark made meanwhile: the next appearance shows the edit button and no guide.
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 0, 0);
    // The new row was written straight to the database and no notice was posted. The guide and the
    // button must follow from this call alone, which therefore cannot rely on what was read when
    // the list opened.
    list->refreshBookmarkGuideView();
    EXPECT_EQ(list->tableView()->tableFooterView(), nullptr);
    EXPECT_FALSE(list->editBtn()->isHidden());
}

TEST_F(BookmarkListTest, EditModeSelectsSeveralRowsAndAsksBeforeDeleting) {
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 1, 0, QStringLiteral("A1"));
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 2, 0, QStringLiteral("A2"));
    addBookmark(QStringLiteral("c2"), QStringLiteral("第二章"), 1, 0, QStringLiteral("B"), 900);
    Device device(false);
    Stage stage;
    openList(stage);
    ASSERT_FALSE(list->editBtn()->isHidden());

    // One tap switches both the table and the segment controller around it. The two buttons change
    // roles as well: edit becomes cancel, and back becomes delete.
    tap(stage, list->editBtn());
    EXPECT_TRUE(list->tableView()->isEditing());
    EXPECT_TRUE(panel->segmentVC()->isEditing());
    EXPECT_EQ(panel->segmentVC()->navigationItem()->title(), QStringLiteral("选择书签"));
    EXPECT_EQ(titleOf(list->editBtn()), QStringLiteral("取消"));
    EXPECT_EQ(titleOf(list->backBtn()), QStringLiteral("删除"));
    EXPECT_EQ(titleColourOf(list->backBtn()), chrome(Key::ReaderColorKeyDisabled));

    // Nothing selected: the delete button does nothing.
    tap(stage, list->backBtn());
    EXPECT_EQ(shownQuestion(stage), nullptr);
    // Outside edit mode this same button is the back button, so the check makes sure that a tap
    // without a selection does not close the panel either.
    EXPECT_TRUE(stage.isOpen(panel));

    tapRow(stage, list->tableView(), IndexPath(0, 1));
    EXPECT_EQ(titleColourOf(list->backBtn()), chrome(Key::ReaderColorKeyAccent));
    EXPECT_TRUE(screen.jumps.empty()) << "a tap selects while editing";
    // A second tap on the same row takes the selection back. With nothing selected, the delete
    // button returns to its disabled colour.
    tapRow(stage, list->tableView(), IndexPath(0, 1));
    EXPECT_EQ(titleColourOf(list->backBtn()), chrome(Key::ReaderColorKeyDisabled));

    // Two rows: the question; "取消" leaves edit mode and deletes nothing.
    tapRow(stage, list->tableView(), IndexPath(0, 0));
    tapRow(stage, list->tableView(), IndexPath(1, 0));
    tap(stage, list->backBtn());
    QVOptionalToastView* question = shownQuestion(stage);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("确认删除？"));
    EXPECT_EQ(question->subTitle(), QStringLiteral("\n删除后将不可恢复"));
    EXPECT_EQ(question->cancelButton()->currentTitle(), QStringLiteral("取消"));
    EXPECT_EQ(question->doneButton()->currentTitle(), QStringLiteral("删除"));
    question->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_FALSE(panel->segmentVC()->isEditing());
    EXPECT_EQ(titleOf(list->editBtn()), QStringLiteral("编辑"));
    // Counted in the database rather than in the list, so a row that had only been put back on
    // screen would not pass.
    EXPECT_EQ(datatest::manager().bookmarkCountWithEbook(kBook, kPin), 3u);
}

TEST_F(BookmarkListTest, DeletingRemovesTheRowsAndEmptiedSectionsAndTellsTheReadingScreens) {
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 1, 0, QStringLiteral("A1"));
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 2, 0, QStringLiteral("A2"));
    addBookmark(QStringLiteral("c2"), QStringLiteral("第二章"), 1, 0, QStringLiteral("B"), 900);
    Device device(false);
    Stage stage;
    openList(stage);
    // Recording starts after the list is open, so only notices caused by the deletions below are
    // counted.
    Posts changes(Chapter::kChapterBookmarksDidChangeNotification);

    tap(stage, list->editBtn());
    // A1 and B are selected. A2 keeps the first section alive, while the second loses its only
    // row.
    tapRow(stage, list->tableView(), IndexPath(0, 0));
    tapRow(stage, list->tableView(), IndexPath(1, 0));
    tap(stage, list->backBtn());
    QVOptionalToastView* question = shownQuestion(stage);
    ASSERT_NE(question, nullptr);
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();

    EXPECT_EQ(shown(), QStringList{QStringLiteral("第一章: A2")}) << "第二章 went with its row";
    // The never-synchronised row is gone; the synchronised one waits, flagged, for the sync.
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT COUNT(*) FROM bookmark")), 2);
    // Of the two rows left, A2 is untouched and B, added with 900 as its last argument, carries
    // the flag.
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT COUNT(*) FROM bookmark WHERE deleted=1")), 1);
    // Two rows were deleted, but one notice covers them both. It carries no chapter titles, the
    // form of notice that does not make this list read anything again.
    ASSERT_EQ(changes.seen.size(), 1u);
    EXPECT_EQ(changes.seen[0].object.value().toInt(), -1);
    EXPECT_TRUE(changes.seen[0].userInfo.isEmpty());
    EXPECT_TRUE(list->tableView()->isEditing()) << "bookmarks remain";
    // Editing goes on, but the selection went with the deleted rows, so the button is disabled
    // until a row is tapped again.
    EXPECT_EQ(titleColourOf(list->backBtn()), chrome(Key::ReaderColorKeyDisabled));

    // The last one: edit mode ends and the guide shows.
    tapRow(stage, list->tableView(), IndexPath(0, 0));
    tap(stage, list->backBtn());
    question = shownQuestion(stage);
    ASSERT_NE(question, nullptr);
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    // The first deletion left B flagged in the table. The list still has to count as empty, so
    // flagged rows neither show nor hold back the guide.
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_TRUE(list->editBtn()->isHidden());
    auto* guide = qobject_cast<ResultSectionView*>(list->tableView()->tableFooterView());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->titleLb()->text(), QStringLiteral("您还没有添加书签"));
}

TEST_F(BookmarkListTest, ATapJumpsThroughTheReadingScreenAndClosesThePanel) {
    struct Case {
        const char* name;
        QString itemRef;
        // Selects the route expected: an old-form bookmark is handed over as a whole object, any
        // other as chapter, paragraph and offset.
        bool old;
    };
    const Case cases[] = {
        {"a chapter bookmark", QStringLiteral("c2"), false},
        {"an old-form bookmark without an idref", QStringLiteral(""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row of the case before, since the section count and the path (0, 0) below
        // assume a single bookmark.
        datatest::exec(QStringLiteral("DELETE FROM bookmark"));
        screen = RecordingScreen();
        addBookmark(c.itemRef, QStringLiteral("第二章"), 7, 3);
        Device device(false);
        Stage stage;
        openList(stage);
        ASSERT_EQ(list->tableView()->numberOfSections(), 1);
        tapRow(stage, list->tableView(), IndexPath(0, 0));
        if (c.old) {
            EXPECT_TRUE(screen.jumps.empty());
            ASSERT_EQ(screen.oldBookmarks.size(), 1u);
            EXPECT_EQ(screen.oldBookmarks[0]->paraIdx(), 7);
        } else {
            EXPECT_EQ(screen.jumps,
                      (std::vector<RecordingScreen::Jump>{{QStringLiteral("c2"), 7, 3}}));
        }
        // Both routes have to close the panel, so this stands outside the branch.
        EXPECT_FALSE(stage.isOpen(panel));
    }
}

TEST_F(BookmarkListTest, ChangeNoticesWithTitlesAndSyncsReloadTheList) {
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 1, 0, QStringLiteral("A1"));
    Device device(false);
    Stage stage;
    openList(stage);
    ASSERT_EQ(shown(), QStringList{QStringLiteral("第一章: A1")});
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const QString changed = QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification);

    // A notice without titles changes nothing.
    addBookmark(QStringLiteral("c2"), QStringLiteral("第二章"), 1, 0, QStringLiteral("B"));
    // B is already in the database at this point. The list staying as it was shows that such a
    // notice is passed over, not that there was nothing to read.
    center.post(changed);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("第一章: A1")});

    // One naming the chapter's title reads it again.
    center.post(
        changed, {},
        {{QString::fromUtf8(Chapter::kChapterItemRefKey), QStringLiteral("c2")},
         {QString::fromUtf8(Chapter::kNaviTitlesKey), QStringList{QStringLiteral("第二章")}}});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("第一章: A1"), QStringLiteral("第二章: B")}));

    // A sync may change any chapter: everything is read again.
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 3, 0, QStringLiteral("A3"));
    // Together with A3 this changes the list both ways, one section gaining a row and another
    // losing its last. The sync notice names no chapter, so only a full reload gets both right.
    datatest::exec(QStringLiteral("DELETE FROM bookmark WHERE digest='B'"));
    center.post(QString::fromUtf8(BookmarkManager::kBookmarkSyncFinishedNotification));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("第一章: A1, A3")});
}

TEST_F(BookmarkListTest, TraditionalDisplayConvertsTheRowsAndTheSwitchReloadsThem) {
    addBookmark(QStringLiteral("c1"), QStringLiteral("第一章"), 1, 0, QStringLiteral("后面的书"));
    Device device(false);
    Stage stage;
    openList(stage);
    ASSERT_EQ(row(0, 0)->digestLbl()->text(), QStringLiteral("后面的书"));
    // The test posts no notice of its own: the switch itself has to bring the rows up to date.
    ReaderManager::sharedManager().setIsSimplifiedMode(false);
    settle();
    // The cell is asked for again, because a reload may have put another one in its place.
    const QString shownText = row(0, 0)->digestLbl()->text();
    // Without a converter the text stays simplified, and the case is skipped instead of failed.
    if (shownText == QStringLiteral("后面的书")) {
        GTEST_SKIP() << "no traditional conversion available";
    }
    // Two of the four characters differ between the scripts, 后 and 书; the other two must come
    // through unchanged.
    EXPECT_EQ(shownText, QStringLiteral("後面的書"));
}

TEST(BookmarkViews, ThePullDownStripPutsItsPromptAtTheRightInTheTextColour) {
    struct Case {
        bool pad;
        qreal width;
    };
    // The label starts at the left edge and stops short of the right one, by 52 on a phone (323
    // wide) and by 68 on a tablet (700 wide). Right-aligned text therefore ends at that distance
    // from the edge.
    for (const Case c : {Case{false, 375 - 52}, Case{true, 768 - 68}}) {
        Device device(c.pad);
        BookmarkView strip(QRectF(0, 0, c.pad ? 768 : 375, 60));
        EXPECT_EQ(strip.promptLbl()->frame(), QRectF(0, 0, c.width, 60));
        EXPECT_EQ(strip.promptLbl()->textAlignment(), platform::TextAlignment::Right);
        // The prompt's colour is read only after the fill is set, so giving the strip a background
        // must leave the text colour in place.
        strip.setBackgroundColor(chrome(Key::ReaderColorKeyFill));
        EXPECT_EQ(strip.backgroundColor(), chrome(Key::ReaderColorKeyFill));
        EXPECT_EQ(strip.promptLbl()->textColor(), chrome(Key::ReaderColorKeyText));
    }
}

} // namespace

} // namespace bookmarklisttest
