// Selecting text on the reading screen as a reader does it, with a finger on the window and the
// test clock: a long press that rests selects, one that moves draws a highlight; the handles
// carry a selection over the page edge within a chapter; the selection menu and its actions
// (notes, highlights, the share offer, copying, the dictionary popup and its download screen).

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/layout/KXTextAttachment.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/MenuController.h"
#include "platform/views/Pasteboard.h"
#include "reader-tools/DictionaryDownLoadVC.h"
#include "reader-tools/MagnifyGlassManager.h"
#include "reader-tools/TextSelectionEndBtn.h"
#include "reader-tools/WordDictViewController.h"
#include "reader-tools/WordDictionaryManager.h"
#include "src/net/ServerReply.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace readingscreenselectiontest {

using namespace readernotes;

namespace {

using Screen = ReadBookViewController;
using Presented = PresentedScreen<Screen>;
using platform::EventInjector;
using platform::MenuController;
using platform::TextRange;

// Shared by the book, the note query in storedNotes and the notes built by hand, so the notes a
// test reads back are those of the book on the screen.
constexpr qint64 kBookID = 5151;
// Test-clock time that longPress lets pass between the touch-down and the first move or lift. It
// has to outlast the screen's long-press delay, or the finger would not count as a long press.
constexpr qint64 kPressMs = 600;

// The menu titles and screen messages are UTF-8 bytes. Reading them as Latin-1 would turn each
// byte of a Chinese character into a character of its own.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A store book of two chapters, each of several pages, unpacked where the screen looks.
std::shared_ptr<BookModel> storeBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    const QFileInfo file(book->fileFullPath());
    // The folder lies beside the book's file path and takes its name without the last suffix: a
    // file a.b.epub would give the folder a.b. Both chapters get the same twenty paragraphs,
    // enough for the three pages each that SetUp asks for.
    paginationtest::writeBookFolder(
        file.dir().filePath(file.completeBaseName()),
        {paginationtest::paragraphsHtml(20), paginationtest::paragraphsHtml(20)});
    return book;
}

// Opens the book for a test and holds the gestures the tests share. Positions on a page are
// character indexes counted from that page's start; a position in the chapter is the page's
// offsetInChapter plus that index.
struct SelectionFixture : ::testing::Test {
    // Declared before the screen's holder, so the account is in place before the screen opens and
    // is destroyed after it.
    Account account;
    std::unique_ptr<Presented> shown;
    // Borrowed from the holder above and valid only until that is reset. It stays null when SetUp
    // stops before the screen is open.
    Screen* screen = nullptr;

    void SetUp() override {
        // Set on the shared manager before the screen is built, so that the screen opens with this
        // setting already in force.
        ReaderManager::sharedManager().setTpAnimationType(1);
        shown = std::make_unique<Presented>(storeBook());
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs; that
        // is why TearDown checks the screen for null.
        ASSERT_TRUE(shown->open());
        screen = shown->screen;
        // The whole book counted, so that each page has its neighbours and no later count
        // fills them again under a selection.
        ASSERT_TRUE(testsupport::waitUntil(
            [this] {
                // Both conditions are needed: the labels can already be showing while a counting
                // operation is still in the queue, and that one could refill the pages in the
                // middle of a test.
                return !screen->arePageLblsHidden() &&
                       screen->onLoadCalcQueue()->operationCount() == 0;
            },
            20000));
        // With three pages, page index 1 has a neighbour on each side within its own chapter,
        // which the tests over the page edge build on.
        ASSERT_GE(chapter(0)->pageCount(), 3);
        ASSERT_GE(chapter(1)->pageCount(), 3);
        screen->refillNeighbours();
        Presented::settle();
    }
    void TearDown() override {
        // The selection is dropped while the screen and its page views still exist.
        if (screen) {
            screen->deselectAll();
        }
        MenuController::sharedMenuController().setMenuVisible(false);
        platform::ProgressHud::dismiss();
        // The screen goes before the loupe and the dictionary manager are reset, because it is the
        // loupe's delegate and works with both. The resets keep shared state from reaching the
        // next test.
        shown.reset();
        MagnifyGlassManager::resetSharedView();
        WordDictionaryManager::resetSharedInstance();
    }

    std::shared_ptr<Chapter> chapter(qint64 index) const {
        return screen->epub()->chapterWithChapterID(index);
    }
    // An index names a place, not a lasting view: 0 is the page before, 1 the shown page, 2 the
    // page after. When a turn forward ends, the page shown until then is found at 0, so ask again
    // after a turn instead of keeping a pointer.
    RXAttribtedTextView* page(int index) const { return screen->pageView(index); }
    // Index 0 is the handle at the start of the selection, 1 the one at its end.
    TextSelectionEndBtn* handle(int index) const { return screen->selectionBtn(index); }

    // Shows the chapter's page with its neighbours filled.
    void showPage(qint64 chapterID, qint64 pageIdx) {
        // The screen scrolls to a character, not to a page number, so the page index is first
        // turned into the chapter offset at which that page begins.
        screen->scrollToPosition(chapterID,
                                 chapter(chapterID)->getRangeWithPageIdx(pageIdx).location, true);
        Presented::settle();
    }

    // The middle of a character of the shown page, in its coordinates.
    QPointF characterCentre(qint64 index) const {
        // The middle keeps the point clear of the borders to the neighbouring characters, where a
        // small rounding could hit another index.
        return page(1)->frameOfCharacterAtIndex(index).center();
    }
    // The injector works on the window, while the tests think in the coordinates of a page or a
    // handle.
    QPointF inWindow(platform::View* view, const QPointF& point) const {
        return view->convertPointToView(point, &shown->window);
    }

    // A finger pressed on the shown page long enough, moved through `moves` (offsets from the
    // press) and, unless asked to stay, lifted.
    int longPress(const QPointF& at, const std::vector<QPointF>& moves = {}, bool lift = true) {
        // Each move counts from the press, not from the move before: {16, 0} given twice leaves
        // the finger 16 points to the right, not 32. With `lift` false the finger stays down after
        // this injector is gone, and the returned id lets the caller lift it through another
        // injector on the same window.
        EventInjector fingers(&shown->window);
        const int id = fingers.touchDown(inWindow(page(1), at));
        EventInjector::advance(kPressMs);
        for (const QPointF& move : moves) {
            fingers.touchMove(id, inWindow(page(1), at + move));
        }
        if (lift) {
            fingers.touchUp(id);
        }
        return id;
    }
    // Selects the word whose character is at the index of the shown page.
    void selectWordAt(qint64 index) {
        // The assertion in this helper ends only the helper; a test that calls it runs on after
        // the failure is recorded.
        longPress(characterCentre(index));
        ASSERT_TRUE(screen->isSelecting());
    }
    // A finger on a handle, moved to points of the shown page one after another (each turn it
    // starts runs out before the next move), then lifted.
    void dragHandle(int index, const std::vector<QPointF>& to) {
        EventInjector fingers(&shown->window);
        // Taken once before the drag, since the same handle stays under the finger while the pages
        // turn beneath it. The points are converted at each move, so they refer to the page shown
        // at that moment.
        TextSelectionEndBtn* h = handle(index);
        const int id = fingers.touchDown(inWindow(h, h->bounds().center()));
        for (const QPointF& point : to) {
            fingers.touchMove(id, inWindow(page(1), point));
            Presented::settle();
        }
        fingers.touchUp(id);
    }
    // A point of the shown page in its right or left margin, at the height of a handle.
    QPointF inMargin(bool right, int handleIndex) const {
        // A quarter of the inset from the edge is well inside the margin and still on the page.
        // With a width of 320 and an inset of 20 the right point lies at x = 315 and the left one
        // at x = 5; the right inset serves for both sides.
        const qreal s = ReaderManager::sharedManager().pageInsets().right;
        const qreal w = page(1)->bounds().width();
        TextSelectionEndBtn* h = handle(handleIndex);
        // Keeping the handle's own height makes the drag a sideways one, so that the margin and
        // not a change of line is what the test sees.
        const qreal y = h->convertPointToView(h->bounds().center(), page(1)).y();
        return QPointF(right ? w - s / 4 : s / 4, y);
    }
    // Marks characters [first, last] of a page view as selected, as a drag would.
    static void selectOn(RXAttribtedTextView* view, qint64 first, qint64 last) {
        // Works on the view alone, with no gesture, handles or menu. Both ends are included: 5 and
        // 10 mark six characters.
        view->setSelectStyle(2);
        view->setSelectStartCharIndex(first);
        view->setSelectEndCharIndex(last);
    }
    // The index of the first character of the shown page's text that is a space.
    qint64 firstSpace() const { return page(1)->attributedString()->string().indexOf(u' '); }

    // Asks the database anew at each call, so a test sees what was really saved and not just what
    // the chapter holds in memory.
    RXDBManager::BookNoteItems storedNotes() const {
        return RXDBManager::sharedInstance().allNotesWithEbookID(kBookID, kPin);
    }
    static QString hudStatus() { return platform::ProgressHud::sharedView()->status(); }
};

} // namespace

// ---- The long press ----

TEST_F(SelectionFixture, APressThatStaysWithin16PointsSelectsOnRelease) {
    // The last case shows how the limit is measured: 16 points both ways are about 22.6 points in
    // a straight line, yet still count as resting, so each direction is held to 16 on its own.
    const struct {
        const char* name;
        QPointF move;
    } cases[] = {
        {"still", {0, 0}},
        {"16 right", {16, 0}},
        {"16 up", {0, -16}},
        {"16 both ways", {-16, 16}},
    };
    const QPointF at = characterCentre(40);
    for (const auto& c : cases) {
        // Clears the round before, so that SelectNone below speaks of this press.
        screen->deselectAll();
        // Sending the same offset twice shows that a finger which goes on reporting from its place
        // at the limit does not add up to a longer way.
        const int id = longPress(at, {c.move, c.move}, false);
        EXPECT_EQ(screen->selectType(), Screen::SelectNone) << c.name;
        EXPECT_EQ(screen->lastLongPressedPos(), at) << c.name;
        EXPECT_TRUE(MagnifyGlassManager::sharedView().isMagnifyingGlassShowing()) << c.name;
        EventInjector(&shown->window).touchUp(id);

        EXPECT_EQ(screen->selectType(), Screen::SelectWithHandles) << c.name;
        EXPECT_TRUE(screen->isSelecting()) << c.name;
        EXPECT_GT(page(1)->rx_selectedRange().length, 0) << c.name;
        // The null point stands for no press being remembered; the release has to put it back.
        EXPECT_EQ(screen->lastLongPressedPos(), QPointF()) << c.name;
        EXPECT_FALSE(MagnifyGlassManager::sharedView().isMagnifyingGlassShowing()) << c.name;
        for (int i : {0, 1}) {
            ASSERT_NE(handle(i), nullptr);
            EXPECT_EQ(handle(i)->superview(), screen->containerView()) << c.name;
            EXPECT_FALSE(handle(i)->isHidden()) << c.name;
        }
        // Selecting alone stores nothing; a note comes only from an action of the menu or from a
        // drawn highlight.
        EXPECT_TRUE(storedNotes().empty()) << c.name;
    }
}

// The first move of 17 points is one past the limit of the test before. The finger stays down at
// first, so that the drawn state can be checked before the release saves it.
TEST_F(SelectionFixture, APressThatMovesFartherDrawsAHighlightSavedOnRelease) {
    const QPointF at = characterCentre(40);
    // The first move past 16 points decides; the next ones draw from the press to the finger.
    const int id = longPress(at, {{17, 0}, {60, 0}, {120, 40}}, false);
    EXPECT_EQ(screen->selectType(), Screen::SelectHighlight);
    EXPECT_FALSE(screen->isSelecting());
    EXPECT_EQ(page(1)->selectStyle(), 1);
    // Range and words are read before the release and serve as the expected values for the saved
    // note.
    const TextRange drawn = page(1)->rx_selectedRange();
    // More than one character shows that the mark followed the finger and did not stop at the
    // character pressed.
    ASSERT_GT(drawn.length, 1);
    const QString words = page(1)->rx_selectedPlainText();
    EXPECT_TRUE(storedNotes().empty());

    EventInjector(&shown->window).touchUp(id);
    const auto notes = storedNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->digest(), words);
    EXPECT_EQ(notes.front()->chapterID(), 0);
    EXPECT_EQ(notes.front()->chapterItemRef(), chapter(0)->itemRef());
    EXPECT_TRUE(notes.front()->isContentEmpty());
    EXPECT_FALSE(notes.front()->allowedToShare());
    // The result uses a range as a pair: location is the paragraph's index and length the offset
    // inside that paragraph. The drawn range counts from the page, so the page's offset is added
    // first: 40 on a page that begins at 900 asks for chapter offset 940.
    const TextRange start = chapter(0)->paraPositionWithOffsetInChapter(
        qint64(page(1)->offsetInChapter()) + drawn.location);
    EXPECT_EQ(notes.front()->startParaIdx(), quint64(start.location));
    EXPECT_EQ(notes.front()->startOffsetInPara(), quint64(start.length));
    // Saving puts the note in two places, the database and the chapter's own list, and both are
    // checked.
    ASSERT_EQ(chapter(0)->notes().size(), 1u);
    EXPECT_FALSE(screen->isSelecting());
    EXPECT_FALSE(MagnifyGlassManager::sharedView().isMagnifyingGlassShowing());
}

// The screen is asked in three states: at rest, where the loupe may hide by itself, then while a
// highlight is being drawn with the finger down, and last with a selection standing after the
// finger has gone.
TEST_F(SelectionFixture, TheLoupeStaysWhileSelectingOrHighlighting) {
    MagnifyGlassManager& loupe = MagnifyGlassManager::sharedView();
    EXPECT_EQ(loupe.delegate(), static_cast<MagnifyGlassDelegate*>(screen));
    EXPECT_TRUE(screen->shouldAutoHideMagnifyGlass(&loupe));
    const int id = longPress(characterCentre(40), {{30, 0}}, false);
    EXPECT_FALSE(screen->shouldAutoHideMagnifyGlass(&loupe));
    EventInjector(&shown->window).touchUp(id);
    selectWordAt(80);
    EXPECT_FALSE(screen->shouldAutoHideMagnifyGlass(&loupe));
}

// ---- The handles over the page edge ----

TEST_F(SelectionFixture, TheEndHandleOverTheRightMarginExtendsOntoTheNextPageOnce) {
    // Page 1 of the first chapter has a next page in the same chapter, which a selection needs to
    // cross the edge.
    showPage(0, 1);
    selectWordAt(60);
    const qint64 shownPage = screen->curPageIdxInChapter();
    // Kept from before the drag. It counts from its own page, so it can still be compared once
    // that page has become page(0).
    const TextRange word = page(1)->rx_selectedRange();

    dragHandle(1, {inMargin(true, 1)});
    EXPECT_TRUE(screen->isSelectingOverNext());
    // The turn has run out by now, as dragHandle settles after each move; a flag left set would
    // mean the turn never finished.
    EXPECT_FALSE(screen->isScrollingInTextSelect());
    EXPECT_EQ(screen->curPageIdxInChapter(), shownPage + 1);
    // The page before holds the selection from the word to its end; the shown page from its
    // start on.
    const TextRange before = page(0)->rx_selectedRange();
    EXPECT_EQ(before.location, word.location);
    EXPECT_GT(before.length, word.length);
    EXPECT_GT(page(1)->rx_selectedRange().length, 0);
    // The start of the selection is on the page before, so its handle has no place on the shown
    // page.
    EXPECT_TRUE(handle(0)->isHidden());
    EXPECT_FALSE(handle(1)->isHidden());

    // Once over, the margin turns no further.
    dragHandle(1, {inMargin(true, 1), inMargin(true, 1) + QPointF(0, 30)});
    // Both further moves were in the margin, the second 30 points lower. Had either turned again,
    // the index would be shownPage + 2.
    EXPECT_EQ(screen->curPageIdxInChapter(), shownPage + 1);
    EXPECT_TRUE(screen->isSelectingOverNext());

    // Saved, it runs from the word on the page before to the end on the shown page.
    const qint64 start = qint64(page(0)->offsetInChapter()) + page(0)->rx_selectedRange().location;
    const TextRange last = page(1)->rx_selectedRange();
    // Location plus length gives the place just behind the last selected character, so `end` is
    // exclusive and end - start is the number of characters.
    const qint64 end = qint64(page(1)->offsetInChapter()) + last.location + last.length;
    // Cut from the chapter's whole text, not joined from the two pages, so the digest has to run
    // across the page edge without a gap or a repeat.
    const QString stretch = chapter(0)->pagesInfo()->attriStr()->string().mid(start, end - start);
    const QString firstPart = page(0)->rx_selectedPlainText();
    screen->markAsQuote(nullptr);
    const auto notes = storedNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->digest(), stretch);
    EXPECT_TRUE(stretch.startsWith(firstPart));
}

TEST_F(SelectionFixture, ASelectionStaysWhenPageCountsComeIn) {
    // Counts that come in fill the page views anew at the same place.
    const struct {
        const char* name;
        bool overTwoPages;
        // Called straight from the loop below, so that the counts arrive at a known moment, with
        // the selection standing.
        std::function<void(Screen*)> countsIn;
    } cases[] = {
        {"one page, the shown chapter counted", false,
         [](Screen* s) { s->showPlaceWithNewPageCounts(); }},
        {"two pages, the shown chapter counted", true,
         [](Screen* s) { s->showPlaceWithNewPageCounts(); }},
        {"two pages, the whole book counted", true,
         [](Screen* s) { s->didAllChaptersHavePageCount(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A round over two pages ends one page further on, so each round drops its selection and
        // goes back to page 1 of the first chapter.
        screen->deselectAll();
        showPage(0, 1);
        selectWordAt(60);
        if (c.overTwoPages) {
            dragHandle(1, {inMargin(true, 1)});
            ASSERT_TRUE(screen->isSelectingOverNext());
        }
        // Empty in the round with one page, and then expected to stay empty: the refill must not
        // mark anything on the page before.
        const TextRange before = page(0)->rx_selectedRange();
        const TextRange shownPart = page(1)->rx_selectedRange();
        const QString words = page(0)->rx_selectedPlainText() + page(1)->rx_selectedPlainText();
        // Without this an empty selection would equal itself after the refill and the round would
        // show nothing.
        ASSERT_GT(shownPart.length, 0);

        c.countsIn(screen);
        Presented::settle();
        EXPECT_EQ(page(0)->rx_selectedRange(), before);
        EXPECT_EQ(page(1)->rx_selectedRange(), shownPart);
        EXPECT_EQ(page(0)->rx_selectedPlainText() + page(1)->rx_selectedPlainText(), words);
        EXPECT_TRUE(screen->isSelecting());
        EXPECT_EQ(screen->isSelectingOverNext(), c.overTwoPages);
        ASSERT_NE(handle(1), nullptr);
        EXPECT_EQ(handle(1)->superview(), screen->containerView());
        EXPECT_FALSE(handle(1)->isHidden());
    }
}

TEST_F(SelectionFixture, TheEndHandleNeverGrowsIntoAnotherChapterOrOntoAFullScreenPicture) {
    auto picture = std::make_shared<KXTextAttachment>();
    picture->setOriginalSize(QSizeF(300, 500));
    picture->setIsFullScreen(true);
    const struct {
        const char* name;
        std::function<void(RXAttribtedTextView*)> nextPage;
    } cases[] = {
        {"the next chapter's page",
         [](RXAttribtedTextView* next) {
             // Only the chapter and the offset change; the text is a copy of the page's own. The
             // refusal can therefore not come from what the page contains.
             next->resetContent(next->chapterIdx() + 1, 0,
                                std::make_shared<const platform::AttributedString>(
                                    *next->originalAttributedString()),
                                -1);
         }},
        {"a full-screen picture",
         [picture](RXAttribtedTextView* next) {
             // Here the chapter and offset stay as they are and only the content changes: a single
             // U+FFFC, the character that stands for an embedded object, carrying the picture as
             // its attachment.
             platform::AttributeMap attributes;
             attributes[platform::TextAttributeName::attachment] = picture;
             next->resetContent(next->chapterIdx(), next->offsetInChapter(),
                                std::make_shared<const platform::AttributedString>(
                                    QString(QChar(0xFFFC)), attributes),
                                -1);
         }},
    };
    for (const auto& c : cases) {
        showPage(0, 1);
        // Comes after showPage, which fills the neighbours and would put the real next page back,
        // and before the selection, so that the end handle meets the altered page.
        c.nextPage(page(2));
        selectWordAt(60);
        const TextRange word = page(1)->rx_selectedRange();
        EXPECT_FALSE(screen->canSelectOverNext()) << c.name;

        dragHandle(1, {inMargin(true, 1)});
        EXPECT_FALSE(screen->isSelectingOverNext()) << c.name;
        EXPECT_EQ(screen->curPageIdxInChapter(), 1) << c.name;
        // Just the start is compared, since the drag may still carry the end further along the
        // shown page.
        EXPECT_EQ(page(1)->rx_selectedRange().location, word.location) << c.name;
        screen->deselectAll();
    }
}

// Goes there and back, with the page index running 1, 0, 1. The end of the word is the fixed point
// and is checked after each drag, while the start follows the finger.
TEST_F(SelectionFixture, DraggingTheStartBackAcrossMovesTheSelectionOntoTheNextPage) {
    showPage(0, 1);
    selectWordAt(60);
    const TextRange word = page(1)->rx_selectedRange();

    // The start grows onto the page before.
    dragHandle(0, {inMargin(false, 0)});
    ASSERT_TRUE(screen->isSelectingOverPrev());
    EXPECT_EQ(screen->curPageIdxInChapter(), 0);
    // After the turn back, the page that held the word is page(2). Its indexes have not changed,
    // so the end of the selection can be compared directly with the word's.
    EXPECT_EQ(page(2)->rx_selectedRange().location + page(2)->rx_selectedRange().length,
              word.location + word.length);
    EXPECT_GT(page(1)->rx_selectedRange().length, 0);
    EXPECT_FALSE(handle(0)->isHidden());
    EXPECT_TRUE(handle(1)->isHidden());

    // Back over the right margin: the selection lies on the next page alone again.
    dragHandle(0, {inMargin(true, 0)});
    EXPECT_FALSE(screen->isSelectingOverPrev());
    EXPECT_FALSE(screen->isSelectingOverNext());
    EXPECT_EQ(screen->curPageIdxInChapter(), 1);
    // The part on the page before has to go as well; a mark left there would still belong to the
    // selection when it is saved.
    EXPECT_EQ(page(0)->rx_selectedRange().length, 0);
    const TextRange now = page(1)->rx_selectedRange();
    EXPECT_EQ(now.location + now.length, word.location + word.length);
    EXPECT_FALSE(handle(0)->isHidden());
    EXPECT_FALSE(handle(1)->isHidden());
}

TEST_F(SelectionFixture, AHandleMovesItsEndAndTheMenuFollowsHalfASecondAfterRelease) {
    selectWordAt(40);
    // Lets the menu come up for the first time, so that the drag has a visible menu to hide.
    EventInjector::advance(Screen::kMenuAfterHandlesMs);
    MenuController& menu = MenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    const TextRange word = page(1)->rx_selectedRange();

    dragHandle(1, {characterCentre(word.location + word.length + 20)});
    EXPECT_FALSE(menu.isMenuVisible());
    const TextRange longer = page(1)->rx_selectedRange();
    EXPECT_EQ(longer.location, word.location);
    // The character under the finger is included. A word at 40 of length 5 is dragged to index 40
    // + 5 + 20 = 65, and 40 to 65 are 26 characters, which is 5 + 21.
    EXPECT_EQ(longer.length, word.length + 21);
    // One millisecond short and then the last one: together the two checks fix the delay exactly,
    // neither sooner nor later.
    EventInjector::advance(Screen::kMenuAfterHandleDragMs - 1);
    EXPECT_FALSE(menu.isMenuVisible());
    EventInjector::advance(1);
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.targetRect(), page(1)->rectForRange(longer));
}

// ---- Making the note ----

TEST_F(SelectionFixture, ASelectionOverTwoChaptersIsRefused) {
    // The two sides of one chapter border: from the last page of chapter 0 the next view shows
    // chapter 1, and from the first page of chapter 1 the previous view shows chapter 0.
    const struct {
        const char* name;
        qint64 chapterID;
        bool lastPage;
        int otherView;
    } cases[] = {
        {"ending on the next chapter", 0, true, 2},
        {"starting on the previous chapter", 1, false, 0},
    };
    for (const auto& c : cases) {
        showPage(c.chapterID, c.lastPage ? chapter(c.chapterID)->pageCount() - 1 : 0);
        // Makes sure that the two views really lie in different chapters; otherwise the refusal
        // would be tested on an ordinary selection over two pages.
        ASSERT_NE(page(c.otherView)->chapterIdx(), page(1)->chapterIdx()) << c.name;
        selectOn(page(1), 5, 10);
        selectOn(page(c.otherView), 2, 6);
        platform::ProgressHud::dismiss();

        screen->markAsQuote(nullptr);
        EXPECT_EQ(hudStatus(), text(Screen::kOverspanChaptersError)) << c.name;
        EXPECT_TRUE(storedNotes().empty()) << c.name;
        for (int i = 0; i < 3; ++i) {
            // The refusal drops the selection too, on the three page views and not just on the
            // shown one.
            EXPECT_EQ(page(i)->rx_selectedRange().length, 0) << c.name << " view " << i;
        }
    }
}

// `first` gives only a start, as the part on the first page runs to that page's last character;
// its length of 0 is not read. `second` is a full range on the page where the selection ends.
TEST_F(SelectionFixture, ASelectionOverTwoPagesIsSavedFromItsStartToItsEnd) {
    // The part on the next page counts from where it begins there.
    const struct {
        const char* name;
        int startView;
        TextRange first;
        int endView;
        TextRange second;
    } cases[] = {
        {"onto the next page", 1, {20, 0}, 2, {3, 7}},
        {"from the previous page", 0, {30, 0}, 1, {0, 9}},
    };
    showPage(0, 1);
    for (const auto& c : cases) {
        RXAttribtedTextView* from = page(c.startView);
        RXAttribtedTextView* to = page(c.endView);
        const qint64 fromLength = from->attributedString()->length();
        selectOn(from, c.first.location, fromLength - 1);
        // The view takes the last character, not a length: {3, 7} becomes 3 to 9.
        selectOn(to, c.second.location, c.second.location + c.second.length - 1);
        const qint64 start = qint64(from->offsetInChapter()) + c.first.location;
        // Exclusive again: {3, 7} ends at the page's offset plus 10. The digest has to be end -
        // start characters long, so it also holds characters 0 to 2 of the second page, which lie
        // before the marked part.
        const qint64 end = qint64(to->offsetInChapter()) + c.second.location + c.second.length;

        screen->markAsQuote(nullptr);
        const auto notes = storedNotes();
        ASSERT_EQ(notes.size(), 1u) << c.name;
        const TextRange expectedStart = chapter(0)->paraPositionWithOffsetInChapter(start);
        const TextRange expectedEnd = chapter(0)->paraPositionWithOffsetInChapter(end);
        EXPECT_EQ(notes.front()->startParaIdx(), quint64(expectedStart.location)) << c.name;
        EXPECT_EQ(notes.front()->startOffsetInPara(), quint64(expectedStart.length)) << c.name;
        EXPECT_EQ(notes.front()->endParaIdx(), quint64(expectedEnd.location)) << c.name;
        EXPECT_EQ(notes.front()->endOffsetInPara(), quint64(expectedEnd.length)) << c.name;
        EXPECT_EQ(notes.front()->digest().size(), end - start) << c.name;
        // The note is removed from the database and from the chapter's list, as each keeps its
        // own. A note left over would spoil the count of one in the next round.
        RXDBManager::sharedInstance().deleteNoteFromDatabase(notes.front()->noteID());
        chapter(0)->notes().clear();
        screen->deselectAll();
    }
}

TEST_F(SelectionFixture, AHighlightReplacesTheOwnNotesItCoversInOneChange) {
    selectOn(page(1), 10, 14);
    screen->markAsQuote(nullptr);
    selectOn(page(1), 30, 34);
    screen->markAsQuote(nullptr);
    ASSERT_EQ(storedNotes().size(), 2u);

    // Reaches from inside the first highlight, 10 to 14, to inside the second, 30 to 34, without
    // covering either whole.
    selectOn(page(1), 12, 32);
    screen->markAsQuote(nullptr);
    const auto notes = storedNotes();
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(chapter(0)->notes().size(), 1u);
    // The new note is expected at 10, where the first highlight began, and not at 12, where this
    // selection did: the result takes in what it replaces.
    const TextRange start =
        chapter(0)->paraPositionWithOffsetInChapter(qint64(page(1)->offsetInChapter()) + 10);
    EXPECT_EQ(notes.front()->startOffsetInPara(), quint64(start.length));
}

TEST_F(SelectionFixture, WithoutALoginTheMenuDropsTheSelectionAndAsksForOne) {
    int asked = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++asked; });
    // Switched off after the screen has opened with a login, so only the menu's actions meet the
    // missing one.
    account.reader->loggedIn = false;
    const std::function<void()> actions[] = {
        [this] { screen->markAsQuote(nullptr); },
        [this] { screen->markAsQuoteAndShare(nullptr); },
        [this] { screen->markAsNote(nullptr); },
    };
    int expected = 0;
    for (const auto& action : actions) {
        // Selecting needs no login; the request comes from the action.
        selectWordAt(40);
        action();
        // The expected count goes up by one a round, so an action that asked twice or not at all
        // would fail at its own turn.
        EXPECT_EQ(asked, ++expected);
        EXPECT_FALSE(screen->isSelecting());
        EXPECT_EQ(page(1)->rx_selectedRange().length, 0);
    }
    EXPECT_TRUE(storedNotes().empty());
}

TEST_F(SelectionFixture, TheShareOfferComes300msAfterAHighlightUnlessANoteMenuHasASubject) {
    selectWordAt(40);
    screen->markAsQuoteAndShare(nullptr);
    // The highlight is saved at once; only the offer to share it waits.
    ASSERT_EQ(chapter(0)->notes().size(), 1u);
    const auto highlight = chapter(0)->notes().front();
    EventInjector::advance(Screen::kShareOfferDelayMs - 1);
    EXPECT_EQ(screen->currentOpNote(), nullptr);
    EventInjector::advance(1);
    EXPECT_EQ(screen->currentOpNote(), highlight);

    // Clears the subject the first offer set, as the second half needs a start without one.
    screen->setCurrentOpNote(nullptr);
    // Far from the word at 40, so that the new highlight does not overlap and replace the first.
    selectWordAt(120);
    screen->markAsQuoteAndShare(nullptr);
    const auto other = noteAt(kBookID, 0, 1, 0, 4);
    // Set while the delay is still running. When the time is up, the offer has to find this
    // subject and leave it alone.
    screen->setCurrentOpNote(other);
    EventInjector::advance(Screen::kShareOfferDelayMs);
    EXPECT_EQ(screen->currentOpNote(), other);
}

TEST_F(SelectionFixture, ANoteKeepsItsWordsMarkedWhileTheEditorIsOpen) {
    selectWordAt(40);
    const TextRange word = page(1)->rx_selectedRange();
    screen->markAsNote(nullptr);
    EXPECT_FALSE(screen->isSelecting());
    // The same style a highlight being drawn has, in place of a selection with handles.
    EXPECT_EQ(page(1)->selectStyle(), 1);
    EXPECT_EQ(page(1)->rx_selectedRange(), word);
    // The editor saves it; nothing is stored before.
    EXPECT_TRUE(storedNotes().empty());
}

// ---- The menu ----

TEST_F(SelectionFixture, TheMenuShowsItsFiveItemsInOrder200msAfterTheHandlesAndNoSystemItem) {
    selectWordAt(40);
    MenuController& menu = MenuController::sharedMenuController();
    EventInjector::advance(Screen::kMenuAfterHandlesMs - 1);
    EXPECT_FALSE(menu.isMenuVisible());
    EventInjector::advance(1);
    ASSERT_TRUE(menu.isMenuVisible());
    const std::vector<platform::MenuItem> expected = {
        {text(" 笔记 "), QStringLiteral("markAsNote:")},
        {text(" 划线 "), QStringLiteral("markAsQuote:")},
        {text(" 分享 "), QStringLiteral("markAsQuoteAndShare:")},
        {text(" 复制 "), QStringLiteral("copySelection:")},
        {text(" 词典百科 "), QStringLiteral("lookup:")},
    };
    EXPECT_EQ(menu.menuItems(), expected);
    // The items handed to the menu and those it shows are compared separately, since an item can
    // be set without being offered.
    EXPECT_EQ(menu.visibleItems(), expected);
    EXPECT_EQ(menu.targetView(), page(1));
    EXPECT_EQ(menu.targetRect(), page(1)->rectForRange(page(1)->rx_selectedRange()));
    for (const char* system : {"copy:", "cut:", "paste:", "select:", "selectAll:", "delete:",
                               "_define:", "_share:", "_lookup:"}) {
        EXPECT_FALSE(screen->canPerformAction(QString::fromLatin1(system), &menu)) << system;
    }
    // The list is longer than the five items: the screen also answers for the actions on an
    // existing note and for the share channels.
    for (const char* own :
         {"copySelection:", "markAsNote:", "modifyNoteContent:", "deleteNote:", "markAsQuote:",
          "markAsQuoteAndShare:", "markNotePublic:", "copyNoteQuote:", "chooseShareChannel:",
          "shareNoteToSina:", "shareNoteToWXCircle:", "shareNoteToWX:", "lookup:"}) {
        EXPECT_TRUE(screen->canPerformAction(QString::fromLatin1(own), &menu)) << own;
    }

    // Its item performs on the screen, and the menu goes.
    platform::Pasteboard::generalPasteboard().setString(QString());
    // Read before the tap, because copying ends the selection.
    const QString word = screen->selectedText();
    platform::Button* copy = nullptr;
    // The item may sit on a later page of the menu, so the loop looks through the buttons and
    // moves on until it finds the title. The loop's `page` hides the fixture's method of that name
    // in here.
    for (int page = 0; page < menu.pageCount() && !copy; ++page) {
        for (platform::Button* button : menu.itemButtons()) {
            if (button->currentTitle() == text(Screen::kCopySelectionTitle)) {
                copy = button;
            }
        }
        if (!copy && menu.nextPageButton()) {
            menu.nextPageButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        }
    }
    ASSERT_NE(copy, nullptr);
    copy->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), word);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(screen->isSelecting());
}

TEST_F(SelectionFixture, CopyingTakesTheTrimmedTextAndWhitespaceOnlyCopiesNothing) {
    const qint64 space = firstSpace();
    // Above 0, not just found: with a space at 0 the word before it in the second case would be
    // empty.
    ASSERT_GT(space, 0);
    const struct {
        const char* name;
        qint64 first;
        qint64 last;
        // For a page that begins "abc def" the second case marks 0 to 3, "abc " with its space,
        // and expects "abc". The first marks the space alone, which trims to nothing, so the
        // earlier content has to stay.
        QString pasted;
    } cases[] = {
        {"a space", space, space, QStringLiteral("before")},
        {"a word and its space", 0, space, page(1)->attributedString()->string().left(space)},
    };
    for (const auto& c : cases) {
        platform::Pasteboard::generalPasteboard().setString(QStringLiteral("before"));
        selectOn(page(1), c.first, c.last);
        screen->copySelection(nullptr);
        EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), c.pasted) << c.name;
        // The selection ends even when there was nothing to copy.
        EXPECT_EQ(page(1)->rx_selectedRange().length, 0) << c.name;
    }
}

TEST_F(SelectionFixture, AJumpEndsTheSelection) {
    selectWordAt(40);
    showPage(1, 0);
    EXPECT_FALSE(screen->isSelecting());
    // The handles are taken out of the view tree here, not just hidden as when a selection crosses
    // the page edge.
    EXPECT_EQ(handle(0)->superview(), nullptr);
    EXPECT_EQ(handle(1)->superview(), nullptr);
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page(i)->rx_selectedRange().length, 0) << i;
    }
}

// ---- The dictionary ----

TEST_F(SelectionFixture, LookingUpShowsThePopupForTheSelectedWordAndEndsTheSelection) {
    selectWordAt(40);
    const QString word = screen->selectedText();
    // Word and rectangle are taken before the look-up ends the selection. The rectangle is
    // converted to the screen's view, the coordinates in which the manager keeps the frame.
    const QRectF rect = page(1)->convertRectToView(
        page(1)->rectForRange(page(1)->rx_selectedRange()), screen->view());
    screen->performAction(QString::fromLatin1(Screen::kLookupAction), nullptr);
    Presented::settle();

    platform::PopoverPresenter* popover = screen->currPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    auto* popup = qobject_cast<WordDictViewController*>(popover->contentViewController());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->query(), word);
    EXPECT_EQ(popup->delegate(), static_cast<WordDictViewControllerDelegete*>(screen));
    // No dictionary is installed: the popup offers them.
    EXPECT_TRUE(popup->isShowDownLoadBtn());
    // The manager keeps the word and the frame beyond the popup.
    const WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    EXPECT_EQ(manager.queryWord(), word);
    EXPECT_EQ(manager.frameToShow(), rect);
    EXPECT_FALSE(screen->isSelecting());
    EXPECT_FALSE(MenuController::sharedMenuController().isMenuVisible());
}

TEST_F(SelectionFixture, LookingUpClosesTheNoteCardFirst) {
    auto info = std::make_shared<NotePageLocationInfo>();
    info->notes().push_back(noteAt(kBookID, 0, 0, 0, 4, 2001));
    info->setIsImported(true);
    screen->showNoteStickPopover(info);
    // Showing and hiding the card once first tells whether hiding takes it away; only then does a
    // missing card after the look-up mean something.
    screen->hideNoteStickPopover();
    if (screen->noteCard()) {
        GTEST_SKIP() << "the note card comes with the note menu";
    }
    screen->showNoteStickPopover(info);
    if (!screen->noteCard()) {
        GTEST_SKIP() << "the note card comes with the note menu";
    }
    // The card takes the touches off the page while it shows, so the look-up comes straight
    // from the menu's action.
    screen->lookup(nullptr);
    Presented::settle();
    EXPECT_EQ(screen->noteCard(), nullptr);
    ASSERT_NE(screen->currPopover(), nullptr);
    EXPECT_TRUE(screen->currPopover()->isPopoverVisible());
}

TEST_F(SelectionFixture, ThePopupShowsAgainWhenTheScreenReappears) {
    selectWordAt(40);
    screen->lookup(nullptr);
    Presented::settle();
    const QString word = WordDictionaryManager::sharedInstance().queryWord();
    // The popup went for a web page; the reader comes back.
    screen->jumpToWebPageWithBaseUrl(QStringLiteral("https://dict.example/") + word);
    // Set by hand to stand for a popup that left for the web page and wants to come back.
    WordDictionaryManager::sharedInstance().setIsShowPopoverViewAgian(true);
    EXPECT_EQ(screen->currPopover(), nullptr);
    // Sends the screen through disappearing and appearing without covering it by another one.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    // The wish to reopen is used up as the screen appears, before the delay has run, so a second
    // appearance would not ask for the popup again.
    EXPECT_FALSE(WordDictionaryManager::sharedInstance().isShowPopoverViewAgian());
    EventInjector::advance(Screen::kLookupReopenDelayMs - 1);
    EXPECT_EQ(screen->currPopover(), nullptr);
    EventInjector::advance(1);
    ASSERT_NE(screen->currPopover(), nullptr);
    auto* popup =
        qobject_cast<WordDictViewController*>(screen->currPopover()->contentViewController());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->query(), word);
}

TEST_F(SelectionFixture, DownloadingTwiceStartsOneQueue) {
    // Lives to the end of the test, as the downloads run against it until the last wait is over.
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    ASSERT_TRUE(manager.isShowDownLoadView());

    screen->needStartDownload(true);
    ASSERT_TRUE(manager.isDownloading());
    // The requests are told apart by address. Equal lists later mean the same request objects in
    // the same order, not new ones for the same dictionaries.
    std::vector<const void*> first;
    for (const auto& request : manager.networkQueue()) {
        first.push_back(request.get());
    }
    ASSERT_FALSE(first.empty());
    auto* navigation = qobject_cast<NKNavigationController*>(screen->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(qobject_cast<DictionaryDownLoadVC*>(navigation->topViewController()), nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::FormSheet);

    // Back from the screen, and the download button again while the run goes on.
    screen->dismissViewControllerAnimated(false);
    // The screen has to be gone while the run continues; otherwise the second call would find the
    // first screen still presented and prove nothing.
    ASSERT_EQ(screen->presentedViewController(), nullptr);
    ASSERT_TRUE(manager.isDownloading());
    screen->needStartDownload(true);
    EXPECT_NE(screen->presentedViewController(), nullptr);
    std::vector<const void*> second;
    for (const auto& request : manager.networkQueue()) {
        second.push_back(request.get());
    }
    EXPECT_EQ(second, first);
    // Lets the run finish before the server and the fixture go, so that no request is still under
    // way then.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !manager.isDownloading(); }, 20000));
}

} // namespace readingscreenselectiontest
