// The reader's bottom bar driven by a finger on the test clock: the positions the slider runs
// through and what the bubble says at them, the report of a release and when it is held back,
// the bubble's fade, the night-mode button above the bar, the option-button row, the
// pagination bar in place of the slider, and the measures per device and orientation.

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReadOptionBtn.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace readertoolsslidertest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using platform::Application;
using platform::Control;
using platform::EventInjector;
using readertheme::chrome;

// A book as the reading screens describe it to the bar, recording what the bar reports.
class Book : public ARAnnotatedSliderViewDataSource, public ARAnnotatedSliderViewDelegate {
public:
    // The page count leaves out the cover and the end page. The bar adds those itself, so a book
    // of 100 with a cover gives positions 0 to 101.
    Book(quint64 pages, bool cover)
        : pages_(pages)
        , cover_(cover) {}

    quint64 numberOfPages(ARAnnotatedSliderView*) override { return pages_; }
    bool hasCoverPage(ARAnnotatedSliderView*) override { return cover_; }
    std::optional<QString> annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView*,
                                                                   qint64 pageIndex) override {
        // Every index gets a title, including -1, so the bubble's detail line can be checked at
        // each position.
        return titleOf(pageIndex);
    }
    void pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView*, qint64 position) override {
        // The two lists use different scales. This one holds raw slider positions, where a cover
        // takes position 0, while underFinger holds page indexes, where the cover is -1. With a
        // cover, position 50 is recorded here as 50 and there as 49.
        selected.push_back(position);
    }
    void pageScrubberViewWillSelectPageAtIndex(ARAnnotatedSliderView*, qint64 index) override {
        underFinger.push_back(index);
    }

    // It is static so that a test can work out the expected bubble text from an index alone, by
    // the same rule the bar is served with.
    static QString titleOf(qint64 pageIndex) {
        return pageIndex < 0 ? QStringLiteral("Cover")
                             : QStringLiteral("Chapter of page %1").arg(pageIndex);
    }

    // Reports are appended and never cleared, so comparing the whole list shows how many releases
    // were reported as well as which ones.
    std::vector<qint64> selected;
    std::vector<qint64> underFinger;

private:
    quint64 pages_;
    bool cover_;
};

// Puts the status bar's orientation back when the test ends.
class Orientation {
public:
    // The old value is read in the initialiser list, before the body changes the orientation.
    // Reading it later would save the new value and leave the following tests turned.
    explicit Orientation(Application::Orientation orientation)
        : before_(Application::shared().statusBarOrientation()) {
        Application::shared().setStatusBarOrientation(orientation);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. Copying is
    // ruled out below so that each change is undone exactly once.
    ~Orientation() { Application::shared().setStatusBarOrientation(before_); }
    Orientation(const Orientation&) = delete;
    Orientation& operator=(const Orientation&) = delete;

private:
    Application::Orientation before_;
};

// The order is the order in the row: the measuring tests take the front button as the outermost on
// the left and the back one as the outermost on the right.
std::vector<std::unique_ptr<ReadOptionBtn>> epubButtons() {
    std::vector<std::unique_ptr<ReadOptionBtn>> buttons;
    buttons.push_back(ReadOptionBtnTOC());
    buttons.push_back(ReadOptionBtnSetting(QStringLiteral("设置")));
    buttons.push_back(ReadOptionBtnNote());
    return buttons;
}

// A window with a page under the bar (a control that counts the taps reaching it) and the bar
// along the bottom, shown, with the night-mode button.
class SliderBarTest : public readertheme::ReaderThemeTest {
protected:
    void SetUp() override {
        ReaderThemeTest::SetUp();
        uitest::advance(1000);
        window = uitest::keyWindow();
        // The page is added to the window before any bar, so it lies underneath. A tap counted
        // here is therefore one that the bar let through.
        page = new Control(window->bounds());
        page->addAction([this](Control*, platform::Event*) { ++pageTaps; }, Control::TouchUpInside);
        window->addSubview(page);
    }
    void TearDown() override {
        // The window goes first, while the theme set-up of the base fixture is still in place for
        // the views inside it.
        window.reset();
        ReaderThemeTest::TearDown();
    }

    // A bar over the book, shown without animation.
    ARAnnotatedSliderView*
    makeBar(Book& book, std::vector<std::unique_ptr<ReadOptionBtn>> buttons = epubButtons()) {
        // The height depends on the device and orientation, so it is asked for here and not kept
        // as a constant. On a screen 667 points high, a bar of 94 starts at 573 and ends on the
        // bottom edge.
        const qreal height = ARAnnotatedSliderView::height();
        const QRectF area = window->bounds();
        bar = new ARAnnotatedSliderView(QRectF(0, area.height() - height, area.width(), height),
                                        std::move(buttons));
        // The bar joins the window before it gets its data source. A source set on a loose bar is
        // not read until reloadData(), so the other order would leave the slider without its
        // range.
        window->addSubview(bar);
        bar->setupNightModeBtn();
        bar->setDataSource(&book);
        bar->setDelegate(&book);
        bar->show(false);
        // The layout is forced now because thumbAt() works from the slider's bounds, and a drag
        // started before layout would miss the thumb.
        bar->layoutIfNeeded();
        return bar;
    }

    // Where the thumb's centre is at `value`, in the window.
    QPointF thumbAt(float value) const {
        // The slider itself says where its thumb would be for a value, which need not be its
        // current one. dragTo() uses this for both ends of the movement. The bar must be laid out
        // and in the window.
        VNSlider* slider = bar->slider();
        const QRectF bounds = slider->bounds();
        return slider->convertPointToView(
            slider->thumbRectForBounds(bounds, slider->trackRectForBounds(bounds), value).center(),
            nullptr);
    }

    // A finger takes the thumb where it is, moves it to `value` and lets go (or holds it).
    void dragTo(float value, bool lift = true) {
        EventInjector touches(window.get());
        // The finger goes down at the slider's present value, since a touch elsewhere would not
        // take the thumb. With `lift` false the finger stays down, and the bar remains in its
        // dragging state until liftFinger().
        touches.drag(thumbAt(bar->slider()->value()), thumbAt(value), 300, 10, 1, lift);
        // The touch ids outlive this injector so that another one can end the same touch. They are
        // stored after a finished drag too, so liftFinger() belongs only after a drag that was
        // left held.
        held = touches.lastTouchIds();
    }
    void liftFinger() {
        EventInjector touches(window.get());
        touches.touchesUp(held);
        held.clear();
    }

    QString pageLine() const { return bar->bubbleView()->pageNumberLabel()->text(); }
    bool bubbleShown() const {
        // Both conditions are needed: after a fade the bubble is hidden but its alpha is back at
        // 1. A bubble part of the way through its fade still counts as shown.
        return !bar->bubbleView()->isHidden() && bar->bubbleView()->alpha() > 0;
    }

    std::unique_ptr<platform::Window> window;
    Control* page = nullptr;
    // Taps that got past the bar to the page; the night-button test uses it to see where a touch
    // ended up.
    int pageTaps = 0;
    ARAnnotatedSliderView* bar = nullptr;
    // Ids of the touches from the last dragTo(), needed to lift a finger that is still down.
    std::vector<int> held;
};

// ---- Positions and the bubble ----

TEST_F(SliderBarTest, ACoverAndAHundredPagesRunFromTheCoverToTheEndPage) {
    // With a cover, position 0 is the cover, 1 to 100 are the pages and 101 is the end page. The
    // page index is the position minus one.
    Book book(100, true);
    makeBar(book);
    EXPECT_EQ(bar->slider()->minimumValue(), 0);
    EXPECT_EQ(bar->slider()->maximumValue(), 101);
    // The total shown counts the hundred pages and the end page but not the cover, hence 101. This
    // makes the last position read 101 / 101.
    EXPECT_EQ(bar->bubbleView()->pageTotal(), 101u);

    const struct {
        float position;
        const char* line;
        qint64 pageIndex;
    } cases[] = {
        {50, "50 / 101", 49},
        {0, "封面", -1},
        {1, "1 / 101", 0},
        {101, "101 / 101", 100},
    };
    for (const auto& c : cases) {
        // The finger is kept down while the bubble is read, so the values are those of a drag in
        // progress and not of a finished one.
        dragTo(c.position, false);
        EXPECT_TRUE(bubbleShown()) << c.position;
        EXPECT_EQ(pageLine(), QString::fromUtf8(c.line)) << c.position;
        EXPECT_EQ(bar->bubbleView()->detailLabel()->text(), Book::titleOf(c.pageIndex));
        ASSERT_FALSE(book.underFinger.empty());
        EXPECT_EQ(book.underFinger.back(), c.pageIndex) << "the page under the finger";
        liftFinger();
        // A release is reported after a short rest, and 300 ms is enough for it to arrive.
        uitest::advance(300);
        ASSERT_FALSE(book.selected.empty());
        EXPECT_EQ(book.selected.back(), qint64(c.position)) << "the raw position, cover included";
        // The test plays the owner here, turning to the reported page as a reading screen would.
        // The next drag then starts from that page, and the long advance lets the bubble finish
        // its fade first.
        bar->setPageIndex(quint64(c.position));
        uitest::advance(2000);
    }
}

// Without a cover, position 0 is the first page, so 20 pages and the end page take positions 0 to
// 20. The bubble adds one to the position: 7 reads 8 / 21, while the report carries the plain 7.
TEST_F(SliderBarTest, APdfOfTwentyPagesReportsTheReleasedPosition) {
    Book book(20, false);
    makeBar(book);
    EXPECT_EQ(bar->slider()->maximumValue(), 20);
    EXPECT_EQ(bar->bubbleView()->pageTotal(), 21u);

    dragTo(7);
    EXPECT_EQ(pageLine(), QStringLiteral("8 / 21"));
    // The two advances bracket the delay: nothing has come after 200 ms, and the report is there
    // after 300.
    uitest::advance(200);
    EXPECT_TRUE(book.selected.empty()) << "a release is reported only once the thumb rests";
    uitest::advance(100);
    EXPECT_EQ(book.selected, std::vector<qint64>{7});
    uitest::advance(5000);
    EXPECT_EQ(book.selected, std::vector<qint64>{7}) << "once";
}

// The report is still pending when the bar is deleted. Running the clock past the delay shows that
// the pending work ends with the bar; otherwise it would run on a destroyed object or reach the
// delegate late.
TEST_F(SliderBarTest, ABarGoneBeforeTheThumbRestsReportsNothing) {
    Book book(20, false);
    makeBar(book);
    dragTo(7);
    delete bar;
    uitest::advance(2000);
    EXPECT_TRUE(book.selected.empty());
}

TEST_F(SliderBarTest, ADataSourceSetBeforeTheBarJoinsAViewIsReadOnReload) {
    Book book(40, true);
    // The bar is built outside any view and without option buttons, so nothing but the data source
    // can fill in its numbers.
    auto* loose = new ARAnnotatedSliderView(QRectF(0, 0, 375, 94));
    loose->setDataSource(&book);
    EXPECT_EQ(loose->bubbleView()->pageTotal(), 0u) << "not read yet";
    // With a total of 0 the bubble uses its plain wording, without a slash and a total.
    EXPECT_EQ(loose->bubbleView()->pageNumberLabel()->text(), QStringLiteral("Page 0"));
    window->addSubview(loose);
    loose->reloadData();
    // Forty pages with a cover end at position 41, and the total is also 41: the pages plus the
    // end page.
    EXPECT_EQ(loose->slider()->maximumValue(), 41);
    EXPECT_EQ(loose->bubbleView()->pageTotal(), 41u);
    EXPECT_EQ(loose->dataSource(), &book);
}

// A release counts as a choice only if it ends on another page than the one shown. The finger
// passes 12 on its way, which must leave no trace in the reports.
TEST_F(SliderBarTest, ReleasingOnThePageShownReportsNothing) {
    Book book(20, false);
    makeBar(book);
    bar->setPageIndex(7);
    uitest::advance(1000);
    EXPECT_EQ(bar->slider()->value(), 7);

    // Away and back under one finger.
    EventInjector touches(window.get());
    // One finger does the whole movement, because lifting it at 12 would make that a release of
    // its own and start a report.
    const int finger = touches.touchDown(thumbAt(7));
    touches.touchMove(finger, thumbAt(12));
    uitest::advance(100);
    touches.touchMove(finger, thumbAt(7));
    touches.touchUp(finger);
    uitest::advance(2000);
    EXPECT_TRUE(book.selected.empty());
    // The bubble's fade does not depend on a report being made, so a release without one must
    // still put it away.
    EXPECT_FALSE(bubbleShown()) << "the bubble still goes";
}

// A touch within the delay has to cancel the waiting report, not just postpone it; otherwise 5
// would be reported along with 9.
TEST_F(SliderBarTest, ANewDragSoonAfterAReleaseHoldsItsReportBack) {
    // 100 ms after a release at 5 a finger takes the thumb again: it holds it where it is, or
    // moves it to 9 and lets go at once. Only the last release is reported.
    const struct {
        const char* name;
        bool holdInPlace;
    } cases[] = {{"held in place", true}, {"released elsewhere", false}};
    for (const auto& c : cases) {
        Book book(20, false);
        makeBar(book);
        dragTo(5);
        // After 100 ms the report for 5 is still waiting, so the next touch arrives in the middle
        // of the delay.
        uitest::advance(100);
        EventInjector touches(window.get());
        const int finger = touches.touchDown(thumbAt(5));
        if (c.holdInPlace) {
            // This outlasts the whole delay with the finger resting on the thumb. An empty list
            // shows that the touch alone, without any movement, stops the report.
            uitest::advance(300);
            EXPECT_TRUE(book.selected.empty()) << c.name << ": nothing while the finger holds";
        }
        touches.touchMove(finger, thumbAt(9));
        touches.touchUp(finger);
        uitest::advance(300);
        // Comparing the whole list rules out both a leftover 5 and a second 9.
        EXPECT_EQ(book.selected, std::vector<qint64>{9}) << c.name;
        // Each round gets a fresh bar. A remaining one would lie under the next bar with its thumb
        // on the page of the round before.
        delete bar;
    }
}

// The bubble stays for 1.25 s after the release and then fades, which takes less than another half
// second. The checks at 1200, 1300 and 1800 ms fall on either side of those moments.
TEST_F(SliderBarTest, TheBubbleFadesAfterARelease) {
    Book book(20, false);
    makeBar(book);
    EXPECT_FALSE(bubbleShown()) << "hidden until a drag";
    dragTo(3, false);
    EXPECT_TRUE(bubbleShown());
    liftFinger();
    uitest::advance(1200);
    EXPECT_TRUE(bubbleShown());
    EXPECT_FALSE(bar->bubbleView()->isFadingOut());
    uitest::advance(100);
    EXPECT_TRUE(bar->bubbleView()->isFadingOut()) << "1.25 s after the release";
    uitest::advance(500);
    EXPECT_TRUE(bar->bubbleView()->isHidden());
    // The alpha is put back once the bubble is hidden. If it stayed at 0, clearing the hidden
    // state alone would not make the bubble visible again.
    EXPECT_EQ(bar->bubbleView()->alpha(), 1) << "ready to fade in again";
}

// The fade has begun when a finger takes the thumb again. The drag has to stop it and also keep
// its ending from hiding the bubble later.
TEST_F(SliderBarTest, ADragDuringTheFadeKeepsTheBubble) {
    Book book(20, false);
    makeBar(book);
    dragTo(3);
    uitest::advance(1300);
    ASSERT_TRUE(bar->bubbleView()->isFadingOut());
    dragTo(6, false);
    // A second is longer than the fade takes, so a fade that had only been covered up would have
    // ended by now.
    uitest::advance(1000);
    EXPECT_TRUE(bubbleShown()) << "the finger still holds the thumb";
    EXPECT_EQ(pageLine(), QStringLiteral("7 / 21"));
    liftFinger();
}

TEST_F(SliderBarTest, AlwaysShowBubbleViewKeepsTheBubble) {
    Book book(20, false);
    const qreal height = ARAnnotatedSliderView::height();
    // The bar is made by hand here because makeBar() would show it before the flag and the page
    // are set. The first show() must bring up the bubble with the right page already in it.
    bar = new ARAnnotatedSliderView(QRectF(0, 667 - height, 375, height), epubButtons());
    window->addSubview(bar);
    bar->setDataSource(&book);
    bar->setDelegate(&book);
    bar->setAlwaysShowBubbleView(true);
    bar->setPageIndex(4);
    bar->show(false);
    EXPECT_TRUE(bubbleShown()) << "with the bar";
    EXPECT_EQ(pageLine(), QStringLiteral("5 / 21"));
    EXPECT_EQ(bar->bubbleView()->detailLabel()->text(), Book::titleOf(4));
    uitest::advance(1000);
    dragTo(10);
    // This is far beyond the usual 1.25 s and the fade, so a bubble that is still visible is being
    // kept by the flag.
    uitest::advance(5000);
    EXPECT_TRUE(bubbleShown());
    EXPECT_EQ(book.selected, std::vector<qint64>{10});
    // Hiding the bar overrides the flag, since the bubble stands above the bar and would otherwise
    // be left alone on the page.
    bar->hide(false);
    EXPECT_TRUE(bar->bubbleView()->isHidden());
}

// A jump made elsewhere (catalogue, bookmark, end page) moves the thumb from code: the bubble
// shown with the bar names the new page at once, with or without a cover.
TEST_F(SliderBarTest, TheBubbleFollowsAPageSetByTheOwner) {
    // Both rounds have a total of 13, the 12 pages and the end page, but read the same position
    // differently. Position 4 is 4 / 13 with page index 3 when there is a cover, and 5 / 13 with
    // page index 4 when there is none.
    for (const bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "cover" : "no cover");
        Book book(12, cover);
        makeBar(book);
        // makeBar() has already shown the bar without the flag, so show() is called again below to
        // bring up the bubble too.
        bar->setAlwaysShowBubbleView(true);
        bar->setPageIndex(0);
        bar->show(false);
        EXPECT_EQ(pageLine(), cover ? QStringLiteral("封面") : QStringLiteral("1 / 13"));

        bar->setPageIndex(4);
        EXPECT_EQ(pageLine(), cover ? QStringLiteral("4 / 13") : QStringLiteral("5 / 13"));
        EXPECT_EQ(bar->bubbleView()->detailLabel()->text(), Book::titleOf(cover ? 3 : 4));
        // The bar must tell a thumb moved by code from one moved by a finger. If both were
        // reported, the owner would get its own page change back as a new choice.
        EXPECT_TRUE(book.underFinger.empty()) << "no finger, no page under it";
        EXPECT_TRUE(book.selected.empty()) << "the owner's own page is not reported back";

        // The end page is one position further when a cover takes position 0: 13 with it and 12
        // without. Both read 13 / 13.
        bar->setPageIndex(12 + (cover ? 1 : 0)); // the end page
        EXPECT_EQ(pageLine(), QStringLiteral("13 / 13"));
        bar->takeFromSuperview(); // and gone
        bar = nullptr;
    }
}

// ---- The night-mode button ----

TEST_F(SliderBarTest, ATouchOnTheNightButtonAboveTheBarReachesIt) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Book book(20, false);
    makeBar(book);
    // The button's frame lies wholly above the bar's own bounds, so a hit test limited to those
    // bounds would send the touch to the page. The bar has to claim touches there, but only while
    // the button is visible.
    NightModeBtn* night = bar->nightBtn();
    ASSERT_NE(night, nullptr);
    bar->setupNightModeBtn();
    EXPECT_EQ(bar->nightBtn(), night) << "made once";
    EXPECT_FALSE(night->isHidden());
    EXPECT_FALSE(night->isOn());
    EXPECT_LT(night->frame().bottom(), 0) << "above the bar";

    EventInjector touches(window.get());
    // The window point is worked out once and tapped again later, when the button is hidden. The
    // same spot must then belong to the page.
    const QPointF onButton = night->convertPointToView(night->bounds().center(), nullptr);
    touches.tap(onButton);
    // One tap switches the button and the reader's theme together, and the page must not see it.
    EXPECT_TRUE(night->isOn());
    EXPECT_EQ(reader.readerTheme(), ReaderManager::kNightTheme);
    EXPECT_EQ(pageTaps, 0);
    EXPECT_EQ(bar->backgroundColor(), chrome(Key::ReaderColorKeyBackground))
        << "the bar follows the theme";

    // Hidden while a finger drags, then the touch falls through to the page.
    dragTo(8, false);
    EXPECT_TRUE(night->isHidden());
    // This is a second finger, tapping while the first still holds the thumb.
    touches.tap(onButton);
    EXPECT_EQ(pageTaps, 1);
    EXPECT_TRUE(night->isOn());
    liftFinger();
    uitest::advance(300);
    EXPECT_FALSE(night->isHidden()) << "back once the thumb rests";

    // Hidden with the bar.
    bar->hide(false);
    touches.tap(onButton);
    // Both the page count and the unchanged theme are checked: the touch went through the hidden
    // bar and did not switch the theme on its way.
    EXPECT_EQ(pageTaps, 2);
    EXPECT_EQ(reader.readerTheme(), ReaderManager::kNightTheme);

    // Shown again it mirrors a theme changed elsewhere.
    reader.setReaderTheme(1);
    bar->show(false);
    EXPECT_FALSE(night->isOn());
}

// ---- Showing and hiding ----

TEST_F(SliderBarTest, ShowingAgainDuringTheFadeOutKeepsFollowingTheSlider) {
    Book book(20, false);
    makeBar(book);
    // The observers are what make the bar follow its slider. They are there while the bar is shown
    // and are taken away at the end of a hide.
    EXPECT_TRUE(bar->hasAddObservers());
    bar->hide(true);
    EXPECT_TRUE(bar->nightBtn()->isHidden()) << "at once";
    uitest::advance(500);
    EXPECT_FALSE(bar->hasAddObservers());
    EXPECT_EQ(bar->alpha(), 0);

    bar->show(true);
    uitest::advance(50);
    // The hide is overtaken at once by another show, while its fade has not finished. Its ending
    // must not take effect afterwards, or the bar would be visible but no longer follow the
    // slider.
    bar->hide(true);
    bar->show(true);
    uitest::advance(500);
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_TRUE(bar->hasAddObservers());
    EXPECT_FALSE(bar->nightBtn()->isHidden());
    // A full drag and its report prove that the bar really works after the quick changes, beyond
    // what the flag says.
    dragTo(12);
    uitest::advance(300);
    EXPECT_EQ(book.selected, std::vector<qint64>{12});
}

// ---- Option buttons ----

TEST_F(SliderBarTest, OptionButtonsSpreadAcrossTheRowOnlyWhenThereAreTwo) {
    ReaderManager::sharedManager().setIsReadingEpub(true);
    Book book(20, false);
    makeBar(book);
    const std::vector<ReadOptionBtn*> three = bar->subBtns();
    ASSERT_EQ(three.size(), 3u);
    // A phone: 16 from the sides, 48 wide, spread over 375 points; centred at 44 + 8 + 21,
    // less the 2.5 points the titles' line boxes reach below the buttons.
    const qreal centres[] = {40, 187.5, 335};
    for (std::size_t i = 0; i < three.size(); ++i) {
        EXPECT_EQ(three[i]->superview(), bar);
        EXPECT_EQ(three[i]->center(), QPointF(centres[i], 70.5)) << i;
    }
    EXPECT_EQ(three[1]->label()->textColor(), chrome(Key::ReaderColorKeyText));
    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    // The expected colour is asked for again after the theme change, so this compares with the
    // night palette and not with the earlier value.
    EXPECT_EQ(three[1]->label()->textColor(), chrome(Key::ReaderColorKeyText)) << "night";

    std::vector<std::unique_ptr<ReadOptionBtn>> one;
    one.push_back(ReadOptionBtnMore());
    // A QPointer becomes null when its object is destroyed, so it can tell later whether the
    // button still exists without touching freed memory.
    QPointer<ReadOptionBtn> alone = one.front().get();
    auto* single = new ARAnnotatedSliderView(QRectF(0, 0, 375, 94), std::move(one));
    window->addSubview(single);
    single->layoutIfNeeded();
    ASSERT_EQ(single->subBtns().size(), 1u);
    // The button is listed by the bar but is in no view, so no parent view would ever delete it.
    // The bar has to keep and free it itself.
    EXPECT_EQ(alone->superview(), nullptr) << "one button is not shown";
    delete single;
    EXPECT_TRUE(alone.isNull()) << "the bar keeps it";
}

// ---- The pagination bar ----

TEST_F(SliderBarTest, ThePaginationBarStandsInForTheSliderUntilSetToNone) {
    Book book(20, false);
    makeBar(book);
    // existingCalcuProgress() only looks, while calcuProgress() makes the pagination bar on its
    // first call and puts it in the slider's place. Checking with the second one would create what
    // is being asked about.
    EXPECT_EQ(bar->existingCalcuProgress(), nullptr);
    PagesinfoCaculateProgressView* progress = bar->calcuProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(bar->calcuProgress(), progress) << "made once";
    // The bar spans the width less 16 on each side: 375 - 32 = 343.
    EXPECT_EQ(progress->frame(), QRectF(16, 0, 343, 44));
    EXPECT_TRUE(bar->slider()->isHidden());
    EXPECT_TRUE(bar->jumpBtn()->isHidden());
    // Subviews are listed from back to front, so an earlier place means lying underneath.
    const std::vector<platform::View*> order = bar->subviews();
    EXPECT_LT(std::find(order.begin(), order.end(), progress),
              std::find(order.begin(), order.end(), bar->slider()))
        << "below the slider";

    PagesinfoCaculateProgressView other;
    // Only null has an effect here; a different view is ignored. It must not be adopted either, as
    // this one lives on the stack and would be destroyed twice.
    bar->setCalcuProgress(&other);
    EXPECT_EQ(bar->existingCalcuProgress(), progress) << "another bar changes nothing";
    EXPECT_TRUE(bar->slider()->isHidden());
    EXPECT_EQ(other.superview(), nullptr);

    // Null is the signal that pagination is over: the progress view leaves the bar, and the slider
    // and its jump button come back.
    bar->setCalcuProgress(nullptr);
    EXPECT_EQ(bar->existingCalcuProgress(), nullptr);
    EXPECT_FALSE(bar->slider()->isHidden());
    EXPECT_FALSE(bar->jumpBtn()->isHidden());
    EXPECT_EQ(progress->superview(), nullptr);
}

// ---- Measures ----

struct Measures {
    // Expected geometry for one device and orientation. The frames and centres are in the bar's
    // coordinates, except for the two text lines, which are in the bubble's.
    const char* device;
    Application::Orientation orientation;
    qreal height;
    // The slider and the jump button share the row. On a 375-point phone the slider ends at 32 +
    // 287 = 319, and the button follows 8 points later at 327. On a 768-point tablet it ends at
    // 672, and the gap is 12.
    QRectF slider;
    QRectF jump;
    QRectF progress;
    QPointF firstButton;
    // A negative y puts the bubble above the bar. On a phone it spans the width less 16 on each
    // side; on a tablet it is 320 wide and centred, so x is (768 - 320) / 2 = 224 upright and
    // (1024 - 320) / 2 = 352 turned.
    QRectF bubble;
    // The button's centre is 40 points from the right edge in every row, for example 375 - 40 =
    // 335 and 1024 - 40 = 984.
    QPointF night;
    // The text is inset on both sides of the bubble: 343 - 2 * 16 = 311 on an upright phone, 320 -
    // 2 * 24 = 272 on a tablet.
    QRectF detailLine;
    QRectF pageLine;
};

// The titles under the option buttons (目录, 设置, 笔记) lie inside the bar, which stands on the
// bottom edge of the screen: none is cut by that edge, on every phone and the tablet, upright
// and turned.
TEST_F(SliderBarTest, TheOptionTitlesFitInsideTheBar) {
    using O = Application::Orientation;
    for (const char* device : {"phone-small", "phone", "phone-large", "tablet"}) {
        for (const O orientation : {O::Portrait, O::LandscapeLeft}) {
            // Device and orientation are set before anything is measured, because height() and the
            // layout read both. They are undone in reverse order at the end of each round.
            const platform::DeviceProfile::Override profile(QString::fromLatin1(device));
            const Orientation turned(orientation);
            const std::string name = std::string(device) + " " + std::to_string(int(orientation));
            const QSizeF screen = platform::DeviceProfile::current().screenSize();
            // When turned, the longer side is taken as the width, whichever way round the profile
            // gives the screen size.
            const qreal width = orientation == O::Portrait
                                    ? screen.width()
                                    : std::max(screen.width(), screen.height());
            const qreal height = ARAnnotatedSliderView::height();
            ARAnnotatedSliderView view(QRectF(0, 0, width, height), epubButtons());
            view.layoutIfNeeded();
            for (ReadOptionBtn* button : view.subBtns()) {
                // Laying out the bar places the buttons, but each button places its own label, so
                // it needs a pass of its own before the title is measured.
                button->layoutIfNeeded();
                platform::Label* title = button->label();
                // The label's box is converted to the bar's coordinates, where the bar's height is
                // the bottom edge of the screen.
                const QRectF box = title->convertRectToView(title->bounds(), &view);
                EXPECT_LE(box.bottom(), height) << name << " " << title->text().toStdString();
                EXPECT_GE(box.left(), 0) << name;
                EXPECT_LE(box.right(), width) << name;
            }
        }
    }
}

// The tablet rows show what moves when it is turned: the height stays 124 and the first button
// stays 150 points left of the middle (384 - 234 and 512 - 362), while the slider takes up the
// extra width.
TEST_F(SliderBarTest, MeasuresFollowTheDeviceAndTheOrientation) {
    using O = Application::Orientation;
    const Measures cases[] = {
        {"phone", O::Portrait, 94, QRectF(32, 0, 287, 44), QRectF(327, 0, 40, 44),
         QRectF(16, 0, 343, 44), QPointF(40, 70.5), QRectF(16, -60, 343, 44), QPointF(335, -32),
         QRectF(16, 8, 311, 14), QRectF(16, 26, 311, 10)},
        {"phone", O::LandscapeLeft, 82, QRectF(32, 0, 579, 40), QRectF(619, -2, 40, 44),
         QRectF(16, 0, 635, 40), QPointF(40, 58.5), QRectF(16, -60, 635, 44), QPointF(627, -32),
         QRectF(16, 8, 603, 14), QRectF(16, 26, 603, 10)},
        {"tablet", O::Portrait, 124, QRectF(48, 0, 624, 48), QRectF(684, 2, 48, 44),
         QRectF(24, 0, 720, 48), QPointF(234, 90), QRectF(224, -68, 320, 64), QPointF(728, -40),
         QRectF(24, 12, 272, 18), QRectF(24, 38, 272, 14)},
        {"tablet", O::LandscapeRight, 124, QRectF(48, 0, 880, 48), QRectF(940, 2, 48, 44),
         QRectF(24, 0, 976, 48), QPointF(362, 90), QRectF(352, -68, 320, 64), QPointF(984, -40),
         QRectF(24, 12, 272, 18), QRectF(24, 38, 272, 14)},
    };
    for (const Measures& c : cases) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.device));
        const Orientation turned(c.orientation);
        const std::string name = std::string(c.device) + " " + std::to_string(int(c.orientation));
        EXPECT_EQ(ARAnnotatedSliderView::height(), c.height) << name;
        const qreal width = platform::DeviceProfile::current().screenSize().width();
        ARAnnotatedSliderView view(QRectF(0, 0, width, c.height), epubButtons());
        view.setupNightModeBtn();
        view.layoutIfNeeded();
        // The bubble's labels are placed by the bubble itself, so the bar's layout pass alone does
        // not settle the two text lines.
        view.bubbleView()->layoutIfNeeded();
        EXPECT_EQ(view.slider()->frame(), c.slider) << name;
        EXPECT_EQ(view.jumpBtn()->frame(), c.jump) << name;
        // This call creates the pagination bar after the layout pass, so its frame has to be right
        // from the start.
        EXPECT_EQ(view.calcuProgress()->frame(), c.progress) << name;
        EXPECT_EQ(view.subBtns().front()->center(), c.firstButton) << name;
        // The row must be symmetric. On an upright phone the first button begins at 40 - 24 = 16,
        // so the last one has to end at 375 - 16 = 359.
        EXPECT_EQ(view.subBtns().back()->frame().right(),
                  width - (c.firstButton.x() - view.subBtns().back()->frame().width() / 2))
            << name << ": the outer buttons touch the margins";
        EXPECT_EQ(view.bubbleView()->frame(), c.bubble) << name;
        EXPECT_EQ(view.nightBtn()->center(), c.night) << name;
        EXPECT_EQ(view.nightBtn()->frame().size(), QSizeF(60, 60)) << name;
        EXPECT_EQ(view.bubbleView()->detailLabel()->frame(), c.detailLine) << name;
        EXPECT_EQ(view.bubbleView()->pageNumberLabel()->frame(), c.pageLine) << name;
    }
}

// ---- The bubble alone ----

TEST(SliderBubbleTest, ThePageLineWaitsForATotal) {
    // The bubble is tested without a bar, window or theme fixture. It prints the number it is
    // given, so adding one for a book without a cover is left to the bar.
    ARAnnotatedSliderBubbleView bubble(QRectF(0, 0, 343, 44));
    bubble.setPageNumber(3);
    EXPECT_EQ(bubble.pageNumberLabel()->text(), QStringLiteral("Page 3"));
    // Setting the total alone has to rewrite the line already shown; the page number is not set
    // again.
    bubble.setPageTotal(21);
    EXPECT_EQ(bubble.pageNumberLabel()->text(), QStringLiteral("3 / 21"));
    bubble.setDetailDesc(QStringLiteral("One"));
    EXPECT_EQ(bubble.detailLabel()->text(), QStringLiteral("One"));
    // An alpha of 204 out of 255 makes the black background 80 percent opaque.
    EXPECT_EQ(bubble.backgroundColor(), QColor(0, 0, 0, 204));
    EXPECT_EQ(bubble.cornerRadius(), 5);

    bubble.hide(false);
    EXPECT_TRUE(bubble.isHidden());
    // The bubble is already hidden, so the animated call has nothing to fade. Starting a fade here
    // would lower the alpha of a view nobody sees and leave it wrong for the next show().
    bubble.hide(true);
    EXPECT_TRUE(bubble.isHidden());
    EXPECT_EQ(bubble.alpha(), 1) << "an invisible bubble is only put away";
    bubble.show(false);
    EXPECT_FALSE(bubble.isHidden());
    EXPECT_EQ(bubble.alpha(), 1);
}

} // namespace

} // namespace readertoolsslidertest
