// The reading screen's bottom bar and side panels, in its container as a person meets it: the
// slider's positions and bubble lines with and without a cover, the bars around a slider jump,
// the panels' first-run guides and the page ignoring touches while a panel shows, the gesture
// answers, and the jump button.

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "app/EpubFileOpener.h"
#include "app/QVGuideViewManager.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Label.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Touch.h"
#include "reader-tools/ARAnnotatedSliderBubbleView.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/SSRNavigationController.h"
#include "reader-tools/VNJumpBtn.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/download/ZipFixture.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace readingscreenbartest {

using namespace readernotes;

namespace {

// Tests index chapterAry()[2], so there must be at least three chapters. The count also serves as
// a lower bound for the page total, since each chapter takes up at least one page.
constexpr int kChapters = 4;
// Enough text for the third chapter to run past its first page: the bubble test asks for page
// index 1 within it, which is its second page.
constexpr int kParagraphsPerChapter = 14;
const QString kStoreTitle = QStringLiteral("Bar Store Book");
// Written into the archive as the book's title and expected back from the bubble, both for the
// cover and for the end page of an imported book.
const QString kImportedTitle = QStringLiteral("Bar Imported Book");

QStringList chapterBodies() {
    QStringList bodies;
    for (int c = 0; c < kChapters; ++c) {
        bodies << paginationtest::paragraphsHtml(kParagraphsPerChapter);
    }
    return bodies;
}

// A store book unpacked where the screen looks for it.
std::shared_ptr<BookModel> storeBook(qint64 bookID) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    book->setTitle(kStoreTitle);
    const QFileInfo file(book->fileFullPath());
    // The folder is the book's file path without its last suffix, so a path ending in a/b.epub is
    // unpacked as a/b.
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()), chapterBodies());
    return book;
}

// A book imported from an archive of its own, with a cover picture when asked.
std::shared_ptr<BookModel> importedBook(const QString& name, bool cover) {
    const std::vector<ziptest::Entry> entries =
        ziptest::epubBookEntries(kImportedTitle.toUtf8(), chapterBodies(), cover, "ch");
    // The caller's name becomes the file name, so books built side by side need different names or
    // the later archive would take the earlier one's place.
    const QString path =
        QDir(platform::Paths::temporary()).filePath(name + QStringLiteral(".epub"));
    // A failed write gives null, which the tests check before they build a screen on the book.
    if (!ziptest::writeZip(path, entries)) {
        return nullptr;
    }
    QString error;
    return EpubFileOpener::importEpubFile(path, &error);
}

// Loads the book and waits until the whole book is counted (the slider knows every page).
template <class Screen>
bool openCounted(PresentedScreen<Screen>& shown) {
    // The long wait starts only once the book is open. The page labels stay hidden while pages are
    // still being counted, so their appearance is the sign that page offsets and the slider's
    // maximum can be relied on.
    return shown.open() &&
           testsupport::waitUntil([&] { return !shown.screen->arePageLblsHidden(); }, 60000);
}

// The slider position of a chapter's first page.
qint64 positionOfChapter(ReadBookViewController& screen, size_t chapter) {
    // A cover takes slider position 0 and pushes every book page up by one: a chapter starting at
    // book page 20 sits at 21 with a cover and at 20 without. Call this only after openCounted(),
    // because the offset depends on the pages of the chapters before it.
    const qint64 cover = screen.hasCoverPage(screen.progressView()) ? 1 : 0;
    return cover + screen.epub()->chapterAry()[chapter]->currentPageOffsetInBook();
}

// Calls the handler that answers the slider instead of moving the slider itself, then lets the
// page change run out. settle() is static, so naming the plain reader's instantiation works for
// JumpScreen too.
void choose(ReadBookViewController& screen, qint64 position) {
    screen.pageScrubberViewDidSelectPageAtIndex(screen.progressView(), position);
    PresentedScreen<ReadBookViewController>::settle();
}

// A screen that records where the jump button sends it.
class JumpScreen : public ReadBookViewController {
public:
    using ReadBookViewController::ReadBookViewController;
    // Does not call the base method, so a tap on the jump button is recorded while the reader
    // stays on its page. The later checks compare saved places with that unchanged position.
    void jumpToReadProgress(const std::shared_ptr<EBookReadProgress>& progress) override {
        jumps.push_back(progress);
    }
    std::vector<std::shared_ptr<EBookReadProgress>> jumps;
};

} // namespace

// Walks the same path through a book with a cover and one without: to the third chapter, then back
// to position 0. Chapter and page read the same at position 0 in both, so only
// isDisplayingCoverPage() tells the two apart.
TEST(ReadingScreenBar, SliderPositionZeroIsTheCoverOrTheFirstPage) {
    // The profile is chosen before the screen is built, so that the screen is laid out for that
    // device from the start.
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    struct Case {
        const char* name;
        bool cover;
    };
    for (const Case& c : {Case{"with-cover", true}, Case{"without-cover", false}}) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<BookModel> book = importedBook(QString::fromLatin1(c.name), c.cover);
        ASSERT_NE(book, nullptr);
        PresentedScreen<ReadBookViewController> shown(book);
        ASSERT_TRUE(openCounted(shown));
        ReadBookViewController& screen = *shown.screen;
        ARAnnotatedSliderView* bar = screen.progressView();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(screen.hasCoverPage(bar), c.cover);
        // This count leaves out the cover and the end page. With 40 pages and a cover, the slider
        // runs from 0 for the cover through 1 to 40 for the pages to 41 for the end page; without
        // a cover, pages are 0 to 39 and the end page is 40.
        const quint64 pages = screen.numberOfPages(bar);
        EXPECT_GE(pages, quint64(kChapters));
        EXPECT_EQ(bar->slider()->maximumValue(), float(pages + (c.cover ? 1 : 0)));

        const auto chapters = screen.epub()->chapterAry();
        // Moving away first makes the later return to 0 a real jump and not just the place where
        // the book opened.
        choose(screen, positionOfChapter(screen, 2));
        EXPECT_EQ(screen.curChapterID(), chapters[2]->chapterIndex());
        EXPECT_EQ(screen.curPageIdxInChapter(), 0);
        EXPECT_EQ(qint64(bar->pageIndex()), positionOfChapter(screen, 2));

        choose(screen, 0);
        EXPECT_EQ(screen.isDisplayingCoverPage(), c.cover);
        EXPECT_EQ(screen.curChapterID(), chapters[0]->chapterIndex());
        EXPECT_EQ(screen.curPageIdxInChapter(), 0);
        EXPECT_EQ(bar->pageIndex(), 0u);
        // The bubble names the cover by the title; without a cover there is no such page.
        if (c.cover) {
            // Bubble indexes count book pages from 0 and leave the cover at -1, unlike slider
            // positions, where the cover is 0.
            EXPECT_EQ(screen.annotationForPageIdxInPageScrubblerView(bar, -1), kImportedTitle);
        }
    }
}

// Neither book has a cover, so slider positions and bubble indexes agree here. What differs is the
// end page's name: a fixed heading for a store book, the book's own title for an imported one.
TEST(ReadingScreenBar, BubbleNamesTheChapterAndTheEndPage) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    struct Case {
        const char* name;
        std::shared_ptr<BookModel> book;
        QString end;
    };
    const Case cases[] = {
        {"store book", storeBook(6161), QString::fromUtf8("相关图书推荐")},
        {"imported book", importedBook(QStringLiteral("bubble"), false), kImportedTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.book, nullptr);
        PresentedScreen<ReadBookViewController> shown(c.book);
        ASSERT_TRUE(openCounted(shown));
        ReadBookViewController& screen = *shown.screen;
        ARAnnotatedSliderView* bar = screen.progressView();
        const qint64 pages = qint64(screen.numberOfPages(bar));
        // The page count is itself the first index past the last page. With 40 pages the last is
        // 39, and both 40 and 43 must give the end page's name.
        EXPECT_EQ(screen.annotationForPageIdxInPageScrubblerView(bar, pages), c.end);
        EXPECT_EQ(screen.annotationForPageIdxInPageScrubblerView(bar, pages + 3), c.end);

        // A page of the third chapter: its entry's title at the page's first character.
        const std::shared_ptr<Chapter> chapter = screen.epub()->chapterAry()[2];
        // Page indexes within a chapter start at 0, so adding 1 to the chapter's offset gives its
        // second page, the same page whose character range is read next.
        const qint64 page = chapter->currentPageOffsetInBook() + 1;
        const qint64 start = qint64(chapter->getRangeWithPageIdx(1).location);
        EXPECT_EQ(screen.annotationForPageIdxInPageScrubblerView(bar, page),
                  screen.epub()->naviTitleOfChapter(chapter, start));
    }
}

TEST(ReadingScreenBar, BarsStayAfterASliderJumpAndTheLastPositionIsTheEndPage) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    PresentedScreen<ReadBookViewController> shown(storeBook(6262));
    ASSERT_TRUE(openCounted(shown));
    ReadBookViewController& screen = *shown.screen;
    ARAnnotatedSliderView* bar = screen.progressView();
    // Both resting places of the bar are measured against this height. In a view 800 high, the
    // hidden bar has its top at 800 and the shown bar has its bottom at 800.
    const qreal height = screen.view()->bounds().height();
    EXPECT_EQ(bar->frame().top(), height) << "waits just below the view";
    EXPECT_EQ(bar->alpha(), 0);

    // Hiding first gives showBars() a known state to start from. Each change is settled on its own
    // because the checks read final frames and alpha, not values halfway through an animation.
    screen.hideBars();
    shown.settle();
    screen.showBars();
    shown.settle();
    ASSERT_FALSE(screen.isBarsHidden());
    EXPECT_EQ(bar->frame().bottom(), height);
    EXPECT_EQ(bar->frame().width(), screen.view()->bounds().width());
    EXPECT_EQ(bar->alpha(), 1);

    choose(screen, positionOfChapter(screen, 2));
    EXPECT_EQ(screen.curChapterID(), screen.epub()->chapterAry()[2]->chapterIndex());
    EXPECT_FALSE(screen.isBarsHidden());
    // The request to keep the bars holds for one page change only. If it outlived the jump, the
    // turn below would leave the bars up as well.
    EXPECT_FALSE(screen.dontAutoHideBars()) << "the jump used the request up";

    // A turn afterwards hides them as usual.
    screen.tapPressedAtRight(false);
    shown.settle();
    EXPECT_TRUE(screen.isBarsHidden());
    EXPECT_EQ(bar->frame().top(), height);

    // The turn has just hidden the bars, so they must be shown again for the last check to say
    // anything about the jump to the end page.
    screen.showBars();
    shown.settle();
    choose(screen, qint64(bar->slider()->maximumValue()));
    // The end page brings the end screen over the reader.
    EXPECT_NE(screen.presentedViewController(), nullptr);
    EXPECT_FALSE(screen.isBarsHidden());
}

// The slider follows the reader onto the end page it jumped to, and back to the last page
// once the end screen has come over the reader; the bubble names each as it goes.
TEST(ReadingScreenBar, TheSliderStaysOnTheEndPageAndFollowsTheReaderBack) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    PresentedScreen<ReadBookViewController> shown(storeBook(6565));
    ASSERT_TRUE(openCounted(shown));
    ReadBookViewController& screen = *shown.screen;
    ARAnnotatedSliderView* bar = screen.progressView();
    bar->setAlwaysShowBubbleView(true);
    screen.showBars();
    shown.settle();
    const quint64 end = quint64(bar->slider()->maximumValue());
    // Positions count from 0 and the bubble from 1, with the end page included in the total: for
    // end = 40 the line reads "41 / 41".
    const QString pageLine = QStringLiteral("%1 / %2").arg(end + 1).arg(end + 1);

    // choose() would not do here, because it advances the test clock and by then the reader has
    // already left the end page. Handling only the pending events lets the checks catch the reader
    // while it is still there.
    screen.pageScrubberViewDidSelectPageAtIndex(bar, qint64(end));
    testsupport::processEvents();
    ASSERT_TRUE(screen.isDisplayingEndPage());
    EXPECT_EQ(bar->pageIndex(), end);
    EXPECT_EQ(bar->slider()->value(), float(end));
    EXPECT_EQ(bar->bubbleView()->pageNumberLabel()->text(), pageLine);

    shown.settle();
    ASSERT_FALSE(screen.isDisplayingEndPage()) << "back on the last page behind the end screen";
    // One position back, while the total stays the same: for end = 40 the slider is at 39 and the
    // bubble reads "40 / 41".
    EXPECT_EQ(bar->pageIndex(), end - 1);
    EXPECT_EQ(bar->bubbleView()->pageNumberLabel()->text(),
              QStringLiteral("%1 / %2").arg(end).arg(end + 1));
}

// Each panel is opened and closed twice. The guide is looked for after closing, not while the
// panel is open, and only the first round may bring it.
TEST(ReadingScreenBar, EachPanelShowsItsGuideOnceAndThePageIgnoresTouchesMeanwhile) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    // Declared ahead of the screen, so it is destroyed after it.
    Account account;
    auto& defaults = platform::UserDefaults::standard();
    QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    QVGuideViewManager::resetSharedInstance();
    PresentedScreen<ReadBookViewController> shown(storeBook(6363));
    // Nothing here depends on page numbers, so the test does not wait for the whole book to be
    // counted.
    ASSERT_TRUE(shown.open());
    ReadBookViewController& screen = *shown.screen;
    const std::vector<ReadOptionBtn*> buttons = screen.progressView()->subBtns();
    // The loop below relies on this order: the contents button first, settings in the middle,
    // notes last.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[1], screen.settingsBtn());
    EXPECT_EQ(buttons[1]->label()->text(), QString::fromUtf8("设置"));

    struct Case {
        const char* guide;
        ReadOptionBtn* button;
        platform::SidePanelController::Side side;
    };
    // The guide's name is also the key under which its having been seen is stored in the user
    // defaults.
    for (const Case& c :
         {Case{"TOC_Guide", buttons[0], platform::SidePanelController::Side::Left},
          Case{"Notes_Guide", buttons[2], platform::SidePanelController::Side::Right}}) {
        SCOPED_TRACE(c.guide);
        const QString key = QString::fromLatin1(c.guide);
        // Clears what an earlier run may have stored, so that the first round really counts as the
        // first opening.
        defaults.removeObjectForKey(key);
        for (int opening = 0; opening < 2; ++opening) {
            c.button->sendActionsForControlEvents(platform::Control::TouchUpInside);
            shown.settle();
            ASSERT_EQ(shown.container->sideOfOpenedController(), c.side);
            EXPECT_TRUE(screen.sideVCOpened());
            EXPECT_FALSE(screen.containerView()->isUserInteractionEnabled());
            EXPECT_FALSE(screen.topNaviBar()->isUserInteractionEnabled());
            EXPECT_FALSE(screen.progressView()->isUserInteractionEnabled());

            // Closing without animation needs no clock advance; handling the pending events is
            // enough for touches to return and for the guide to appear.
            shown.container->popViewControllerAnimated(false);
            testsupport::processEvents();
            EXPECT_FALSE(screen.sideVCOpened());
            EXPECT_TRUE(screen.containerView()->isUserInteractionEnabled());
            EXPECT_TRUE(screen.topNaviBar()->isUserInteractionEnabled());
            EXPECT_TRUE(screen.progressView()->isUserInteractionEnabled());
            if (opening == 0) {
                EXPECT_EQ(guides.guideKey(), key);
                EXPECT_NE(guides.guideCoverBgView(), nullptr);
                guides.dismissGuideView();
                shown.settle();
                EXPECT_TRUE(defaults.boolForKey(key));
            }
            // Holds in both rounds for different reasons: in the first the guide has just been
            // dismissed, in the second the stored key keeps it from coming up.
            EXPECT_EQ(guides.guideCoverBgView(), nullptr) << "after opening " << opening;
        }
    }
}

// On the tablet profile the catalogue panel is revealed over the screen through RXRightSlide, so
// this test asks that class for the open panel and not the container.
TEST(ReadingScreenBar, PageGesturesTakeNoTouchesWhileAPanelSlidesIn) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("tablet")));
    PresentedScreen<ReadBookViewController> shown(storeBook(6464));
    ASSERT_TRUE(shown.open());
    ReadBookViewController& screen = *shown.screen;
    platform::View* page = screen.containerView();
    platform::TapGestureRecognizer* tap = nullptr;
    for (platform::GestureRecognizer* recognizer : page->gestureRecognizers()) {
        if (auto* found = qobject_cast<platform::TapGestureRecognizer*>(recognizer)) {
            tap = found;
        }
    }
    ASSERT_NE(tap, nullptr);
    // The screen itself is the tap recognizer's delegate, so the method called directly below is
    // the one the recognizer consults in use.
    EXPECT_EQ(tap->delegate(), static_cast<platform::GestureRecognizerDelegate*>(&screen));
    platform::PanGestureRecognizer pan;

    // Where a pan's touch lands: the page content and the screen itself, the page area while it
    // takes touches; elsewhere not, and the page area takes touches again.
    struct Case {
        const char* name;
        platform::View* view;
        bool pageTakesTouches;
        bool receives;
    };
    // The third and fourth rows share a view and differ only in whether the page area takes
    // touches, while the second shows that the screen's own view is accepted even with the page
    // area off.
    const Case cases[] = {
        {"page content", screen.pageView(1), true, true},
        {"the screen's view", screen.view(), false, true},
        {"page area taking touches", page, true, true},
        {"page area ignoring touches", page, false, false},
        {"top bar's back button", screen.topNaviBar()->backBtn(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Touch touch;
        touch.setView(c.view);
        // Set again for each row, because the questions asked below can themselves change this
        // state.
        page->setUserInteractionEnabled(c.pageTakesTouches);
        EXPECT_EQ(screen.gestureRecognizerShouldReceiveTouch(&pan, &touch), c.receives);
        EXPECT_TRUE(screen.gestureRecognizerShouldReceiveTouch(tap, &touch));
        if (!c.receives) {
            // Both refused rows start with the page area off, so finding it on here shows that
            // asking has a side effect: the refusal gives the page its touches back.
            EXPECT_TRUE(page->isUserInteractionEnabled());
        }
    }

    platform::Touch onPage;
    onPage.setView(screen.pageView(1));
    screen.onTapCatalogBtn();
    shown.settle();
    ASSERT_NE(RXRightSlide::currentRevealVC(screen), nullptr);
    EXPECT_EQ(RXRightSlide::currentRevealVC(screen), screen.cataloguePanel());
    // Read before the recognizers are asked, since a refused pan can switch the page area back on,
    // as the table above shows.
    EXPECT_FALSE(page->isUserInteractionEnabled());
    // The tap was accepted in every row above; with a panel revealed it is refused too, even on
    // page content.
    EXPECT_FALSE(screen.gestureRecognizerShouldReceiveTouch(tap, &onPage));
    EXPECT_FALSE(screen.gestureRecognizerShouldReceiveTouch(&pan, &onPage));

    RXRightSlide::hideSlideVCAnimated(screen, false);
    shown.settle();
    EXPECT_EQ(RXRightSlide::currentRevealVC(screen), nullptr);
    EXPECT_TRUE(page->isUserInteractionEnabled());
    EXPECT_TRUE(screen.gestureRecognizerShouldReceiveTouch(tap, &onPage));
    // The guide manager is shared by the whole process, so it is reset to keep a guide raised by
    // this panel out of later tests.
    QVGuideViewManager::resetSharedInstance();
}

TEST(ReadingScreenBar, PullDownsBeginOnlyDownwardAndMostlyDown) {
    struct Case {
        const char* name;
        QPointF velocity;
        bool begins;
    };
    // Positive y points down. {-120, 300} begins because 300 down outweighs 120 aside; {200, 200}
    // does not, since an even split is not mostly down; and a still finger has no direction at
    // all.
    const Case cases[] = {
        {"straight down", {0, 300}, true}, {"down and a little aside", {-120, 300}, true},
        {"upward", {0, -300}, false},      {"mostly sideways", {300, 120}, false},
        {"diagonal", {200, 200}, false},   {"still", {0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadBookViewController::pullDownMayBegin(c.velocity), c.begins) << c.name;
    }

    // Every other gesture of the screen begins.
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    PresentedScreen<ReadBookViewController> shown(storeBook(6565));
    ASSERT_TRUE(shown.open());
    platform::TapGestureRecognizer tap;
    platform::PanGestureRecognizer pan;
    EXPECT_TRUE(shown.screen->gestureRecognizerShouldBegin(&tap));
    EXPECT_TRUE(shown.screen->gestureRecognizerShouldBegin(&pan));
}

TEST(ReadingScreenBar, JumpButtonLeadsBackToWhereTheSliderJumpedFrom) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    PresentedScreen<JumpScreen> shown(storeBook(6666));
    ASSERT_TRUE(openCounted(shown));
    JumpScreen& screen = *shown.screen;
    VNJumpBtn* jump = screen.progressView()->jumpBtn();
    screen.showBars();
    shown.settle();
    EXPECT_EQ(jump->jumpState(), VNJumpBtn::JumpStateNone) << "nowhere to go back to yet";
    EXPECT_FALSE(jump->isEnabled());

    // Taken before the jump, as this is the chapter the button must lead back to.
    const qint64 first = screen.curChapterID();
    choose(screen, positionOfChapter(screen, 2));
    // The slider jump saved the place it left, and that place lies before the current one, so the
    // button points back.
    EXPECT_EQ(jump->jumpState(), VNJumpBtn::JumpStateBack);
    EXPECT_TRUE(jump->isEnabled());
    jump->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_EQ(screen.jumps.size(), 1u);
    EXPECT_EQ(screen.jumps[0]->chapterIdx(), first);

    // A saved place further on points forward; the same place or none turns the button off.
    const std::shared_ptr<EBookReadProgress> current = screen.currentEbook()->progress();
    // A copy, because raising the chapter on the shared object would move the current place along
    // with the saved one and leave no difference to detect.
    auto later = current->copy();
    later->setChapterIdx(current->chapterIdx() + 1);
    struct Case {
        const char* name;
        std::shared_ptr<EBookReadProgress> saved;
        qint32 state;
    };
    // The row without a saved place must stay last: the tap after the loop relies on nothing being
    // saved.
    for (const Case& c : {Case{"later", later, VNJumpBtn::JumpStateForward},
                          Case{"same", current, VNJumpBtn::JumpStateNone},
                          Case{"none", nullptr, VNJumpBtn::JumpStateNone}}) {
        screen.setSavedProgress(c.saved);
        screen.updateJumpBtnState();
        EXPECT_EQ(jump->jumpState(), c.state) << c.name;
    }
    // Nothing saved: a tap goes nowhere.
    jump->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(screen.jumps.size(), 1u);
    // The button has the screen as its target once.
    screen.setSavedProgress(later);
    screen.updateJumpBtnState();
    jump->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // The button's state has been updated several times by now. Had each update added the screen
    // as a target again, this one tap would have recorded more than one jump.
    ASSERT_EQ(screen.jumps.size(), 2u);
    EXPECT_EQ(screen.jumps[1]->chapterIdx(), later->chapterIdx());
}

} // namespace readingscreenbartest
