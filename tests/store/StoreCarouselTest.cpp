// The banner carousel on the test clock, in a real window: what the three pictures show, the
// automatic advance and both wraps, a list handed out again or changed, drags, leaving and
// entering the window, taps, the indicator's place, and the hosting cell's size.

#include "src/store/BSBanner.h"
#include "src/store/BSScrollBannerCell.h"
#include "src/store/ScrollAdSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Timer.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/PageControl.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace storecarouseltest {

namespace {

using platform::EventInjector;

// One picture fills the width and the strip holds three side by side, so x = 0, 375 and 750 are
// the previous, current and next slot. Being at rest means x = 375.
constexpr qreal kWidth = 375;
constexpr qreal kHeight = 225;
// From the start of a period to the pictures moving along.
constexpr qint64 kPeriodMs = ScrollAdSectionView::kAutoScrollIntervalMs;
// The page changes this long after the timer fires, once the slide is over. The timer keeps its
// own beat meanwhile, so advance n is complete at n × kPeriodMs + kSettleMs, which is the sum the
// tests wait for.
constexpr qint64 kSettleMs = ScrollAdSectionView::kAdvanceSettleMs;

// Nothing needs to load from this address. It has to differ per sid, because slots() turns the
// address in a picture view back into the banner it came from.
QString pictureOf(qint64 sid) {
    return QStringLiteral("file:///nowhere/banner-%1.png").arg(sid);
}

// Builds new banner objects on each call, so two calls with the same sids give lists that are
// equal in content but share no pointer. The test for a list handed out again rests on that.
ScrollAdSectionView::Banners banners(const std::vector<qint64>& sids) {
    ScrollAdSectionView::Banners made;
    for (const qint64 sid : sids) {
        auto banner = std::make_shared<BSBanner>();
        banner->setSid(sid);
        banner->setImgUri(pictureOf(sid));
        made.append(banner);
    }
    return made;
}

// Records list indexes, not sids: with banners 1, 2, 3 a tap on the last one gives 2.
struct Taps : ScrollAdViewDelegate {
    std::vector<qint64> indexes;
    void scrollAdView(ScrollAdSectionView*, qint64 index) override { indexes.push_back(index); }
};

class CarouselTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is up before the carousel joins it, since the advance timer does not run
        // outside a window.
        window_.makeKeyAndVisible();
        carousel_ = new ScrollAdSectionView(QRectF(0, 0, kWidth, kHeight));
        carousel_->setDelegate(&taps_);
        window_.addSubview(carousel_);
    }

    // The banner id each slot shows, previous, current, next; 0 for an empty slot.
    std::vector<qint64> slots() const {
        // Reads what is on screen by address instead of relying on the page number. A slot stays 0
        // when its view is missing or its address belongs to no banner in the list. With banners
        // 1, 2, 3 on page 0 the answer is 3, 1, 2.
        std::vector<qint64> shown;
        for (int slot = 0; slot < 3; ++slot) {
            platform::ImageView* view = carousel_->bannerView(slot);
            qint64 sid = 0;
            if (view) {
                for (const auto& banner : carousel_->banners()) {
                    if (platform::webimage::imageURL(*view) == QUrl(banner->imgUri())) {
                        sid = banner->sid();
                    }
                }
            }
            shown.push_back(sid);
        }
        return shown;
    }
    int page() const { return carousel_->pageController()->currentPage(); }
    // The middle slot is in view. After a change of page the strip jumps back here and the three
    // slots are filled anew, which is why an endless row needs no more than three views.
    bool atRest() const { return carousel_->scrollView()->contentOffset() == QPointF(kWidth, 0); }
    bool timerRunning() const {
        const auto& timer = carousel_->autoScrollTimer();
        return timer && timer->isValid();
    }
    // A swipe across the middle of the carousel, lifted, and the page settled.
    void swipe(qreal fromX, qreal toX) {
        EventInjector injector(&window_);
        injector.drag(QPointF(fromX, kHeight / 2), QPointF(toX, kHeight / 2), 150, 6);
        // A second lets the strip come to rest, yet is shorter than a period, so no automatic
        // advance mixes into the result.
        EventInjector::advance(1000);
    }

    platform::Window window_{QRectF(0, 0, kWidth, 667)};
    Taps taps_;
    // Owned by the window's view tree once added, so the fixture does not delete it. The test for
    // leaving the window takes ownership out and hands it back.
    ScrollAdSectionView* carousel_ = nullptr;
};

TEST_F(CarouselTest, OneBannerStandsStill) {
    carousel_->resetBanners(banners({7}));
    EXPECT_EQ(slots(), (std::vector<qint64>{7, 7, 7}));
    EXPECT_FALSE(timerRunning());
    EXPECT_FALSE(carousel_->scrollView()->isScrollEnabled());
    EXPECT_TRUE(carousel_->pageController()->isHidden());
    EXPECT_EQ(carousel_->scrollView()->contentSize(), QSizeF(3 * kWidth, kHeight - 0.5));
    EventInjector::advance(3 * kPeriodMs);
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(atRest());
}

TEST_F(CarouselTest, TwoBannersShowTheOtherOnBothSidesAndComeBackAfterTwoAdvances) {
    carousel_->resetBanners(banners({1, 2}));
    EXPECT_EQ(slots(), (std::vector<qint64>{2, 1, 2}));
    EXPECT_TRUE(timerRunning());
    EXPECT_TRUE(carousel_->scrollView()->isScrollEnabled());
    EXPECT_FALSE(carousel_->pageController()->isHidden());
    EXPECT_EQ(carousel_->pageController()->numberOfPages(), 2);

    EventInjector::advance(kPeriodMs + kSettleMs - 1);
    EXPECT_EQ(page(), 0) << "still moving towards the next picture";
    EXPECT_GT(carousel_->scrollView()->contentOffset().x(), kWidth + 1);
    EventInjector::advance(1);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(slots(), (std::vector<qint64>{1, 2, 1}));
    EXPECT_TRUE(atRest()) << "back on the middle picture";
    // From P + S to 2P + S, with P the period and S the settling time: one period is enough
    // because the settling time is not added to each round.
    EventInjector::advance(kPeriodMs);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(slots(), (std::vector<qint64>{2, 1, 2}));
}

TEST_F(CarouselTest, WrapsFromTheLastToTheFirstAndBackFromTheFirstToTheLast) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EXPECT_EQ(slots(), (std::vector<qint64>{3, 1, 2}));
    EventInjector::advance(2 * kPeriodMs + kSettleMs);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(slots(), (std::vector<qint64>{2, 3, 1}));
    EventInjector::advance(kPeriodMs);
    EXPECT_EQ(page(), 0) << "the last banner goes on to the first";
    EXPECT_EQ(slots(), (std::vector<qint64>{3, 1, 2}));

    // A drag to the right pulls in the slot on the left. From index 0 the page becomes (0 - 1 + 3)
    // % 3 = 2, the third banner.
    swipe(60, 320); // back, to the previous picture
    EXPECT_EQ(page(), 2) << "the first banner goes back to the last";
    EXPECT_EQ(slots(), (std::vector<qint64>{2, 3, 1}));
    EXPECT_TRUE(atRest());
}

TEST_F(CarouselTest, TheSameBannersKeepThePageAndThePeriod) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EventInjector::advance(kPeriodMs + kSettleMs);
    ASSERT_EQ(page(), 1);
    const auto timer = carousel_->autoScrollTimer();
    EventInjector::advance(2000);

    // The page hands its cell out again with banners made anew from the same reply.
    carousel_->resetBanners(banners({1, 2, 3}));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(carousel_->autoScrollTimer(), timer) << "the running timer stays";
    // The reset came 2000 ms after P + S, with P the period and S the settling time. Adding P -
    // 2000 - 1 reaches 2P + S - 1, so the change is due on the next millisecond if the timer was
    // left alone.
    EventInjector::advance(kPeriodMs - 2000 - 1);
    EXPECT_EQ(page(), 1);
    EventInjector::advance(1);
    EXPECT_EQ(page(), 2) << "the advance comes on the old rhythm";
}

TEST_F(CarouselTest, ANewFirstBannerJumpsThereAndRestartsThePeriod) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EventInjector::advance(kPeriodMs + kSettleMs + 2000);
    ASSERT_EQ(page(), 1);

    // Only the first sid differs. On the old rhythm the next change would be due one period less
    // 2000 ms from here; the checks below ask for a full period plus the settling time instead.
    carousel_->resetBanners(banners({9, 2, 3}));
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(slots(), (std::vector<qint64>{3, 9, 2}));
    EXPECT_TRUE(atRest());
    EventInjector::advance(kPeriodMs + kSettleMs - 1);
    EXPECT_EQ(page(), 0) << "a whole new period before the next advance";
    EventInjector::advance(1);
    EXPECT_EQ(page(), 1);
}

TEST_F(CarouselTest, ShorterAndEmptyListsReplaceTheShownOne) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EventInjector::advance(2 * kPeriodMs + kSettleMs);
    ASSERT_EQ(page(), 2);

    // The same banners at the front, one fewer: the removed one must go.
    carousel_->resetBanners(banners({1, 2}));
    // The new list is a prefix of the old one, so comparing just the entries they have in common
    // would find no change. The count has to be compared too.
    EXPECT_EQ(carousel_->banners().size(), 2);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(slots(), (std::vector<qint64>{2, 1, 2}));
    EXPECT_EQ(carousel_->pageController()->numberOfPages(), 2);
    EXPECT_TRUE(timerRunning());

    carousel_->resetBanners(banners({1}));
    EXPECT_EQ(slots(), (std::vector<qint64>{1, 1, 1}));
    EXPECT_FALSE(timerRunning()) << "the timer follows the count";
    EXPECT_FALSE(carousel_->scrollView()->isScrollEnabled());
    EXPECT_TRUE(carousel_->pageController()->isHidden());

    carousel_->resetBanners({});
    EXPECT_TRUE(carousel_->banners().isEmpty());
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(carousel_->bannerView(slot), nullptr);
        EXPECT_TRUE(carousel_->bannerView(slot)->image().isNull()) << "slot " << slot;
        EXPECT_TRUE(platform::webimage::imageURL(*carousel_->bannerView(slot)).isEmpty());
    }
    EXPECT_EQ(carousel_->pageController()->numberOfPages(), 0);
    // A page change with nothing to page through does nothing.
    carousel_->scrollView()->setContentOffset(QPointF(2 * kWidth, 0));
    // x = 750 is the next slot, so with banners this call would turn the page. With none there is
    // no index to wrap to, and the page must stay 0.
    carousel_->scrollViewDidEndDecelerating(carousel_->scrollView());
    EXPECT_EQ(page(), 0);
    EventInjector::advance(2 * kPeriodMs);
    EXPECT_FALSE(timerRunning());

    carousel_->resetBanners(banners({4, 5}));
    EXPECT_EQ(slots(), (std::vector<qint64>{5, 4, 5}));
    EXPECT_TRUE(timerRunning()) << "a list that grows again runs again";
}

TEST_F(CarouselTest, DraggingStopsTheAdvanceUntilFiveSecondsAfterTheDrag) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EventInjector::advance(3000);

    EventInjector injector(&window_);
    // The last argument keeps the finger down, so the drag goes on until touchUp below.
    injector.drag(QPointF(300, 100), QPointF(200, 100), 300, 10, 1, false);
    EXPECT_TRUE(carousel_->scrollView()->isDragging());
    EXPECT_FALSE(timerRunning());
    EventInjector::advance(3 * kPeriodMs);
    EXPECT_EQ(page(), 0) << "no advance while the finger holds the strip";

    for (const int id : injector.lastTouchIds()) {
        injector.touchUp(id);
    }
    EXPECT_TRUE(timerRunning());
    EventInjector::advance(1000);
    // Whether a pull of 100 points turns the page is not the point here, so the page is read once
    // the strip has settled and the rest is counted from it.
    const int settled = page();
    // Together with the second already spent this is one millisecond short of a period plus the
    // settling time after the lift, as the timer started anew when the finger left.
    EventInjector::advance(kPeriodMs - 1000 + kSettleMs - 1);
    EXPECT_EQ(page(), settled);
    EventInjector::advance(1);
    EXPECT_EQ(page(), (settled + 1) % 3) << "5 s after the drag ended";
}

TEST_F(CarouselTest, SwipingForwardShowsTheNextBanner) {
    carousel_->resetBanners(banners({1, 2, 3}));
    swipe(320, 60);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(slots(), (std::vector<qint64>{1, 2, 3}));
    EXPECT_TRUE(atRest());
}

TEST_F(CarouselTest, LeavingTheWindowStopsAndComingBackStartsANewPeriod) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EventInjector::advance(4000);
    std::unique_ptr<platform::View> taken = carousel_->takeFromSuperview();
    EXPECT_FALSE(timerRunning());
    EventInjector::advance(3 * kPeriodMs);
    EXPECT_EQ(page(), 0);

    window_.addSubview(taken.release());
    EXPECT_TRUE(timerRunning());
    EventInjector::advance(kPeriodMs + kSettleMs - 1);
    EXPECT_EQ(page(), 0);
    EventInjector::advance(1);
    EXPECT_EQ(page(), 1);
}

TEST_F(CarouselTest, TapReportsTheBannerShown) {
    carousel_->resetBanners(banners({1, 2, 3}));
    EventInjector::advance(2 * kPeriodMs + kSettleMs);
    ASSERT_EQ(page(), 2);
    EventInjector injector(&window_);
    injector.tap(QPointF(kWidth / 2, kHeight / 2));
    EXPECT_EQ(taps_.indexes, std::vector<qint64>{2});
}

TEST_F(CarouselTest, PulledDownListPinsTheCarouselToTheTop) {
    carousel_->setOffset(-40);
    EXPECT_EQ(carousel_->container()->frame().top(), -40);
    // A positive offset is stored without touching the container, so it stays at -40 until an
    // offset of 0 or less comes in.
    carousel_->setOffset(30);
    EXPECT_EQ(carousel_->offset(), 30);
    EXPECT_EQ(carousel_->container()->frame().top(), -40) << "positive offsets move nothing";
    carousel_->setOffset(0);
    EXPECT_EQ(carousel_->container()->frame().top(), 0);
}

struct IndicatorCase {
    const char* device;
    bool centred;
    int banners;
    qreal rightInset; // from the carousel's right edge; < 0 for a centred indicator
};

class CarouselIndicator : public ::testing::TestWithParam<IndicatorCase> {};

TEST_P(CarouselIndicator, RightAlignedOrCentred) {
    const platform::DeviceProfile::Override device(QString::fromLatin1(GetParam().device));
    // The device type is remembered after the first question, so it must be dropped once the
    // override is in place, and again at the end, or the next test would get this case's answer.
    QEBConstants::forgetDeviceType();
    ScrollAdSectionView carousel(QRectF(0, 0, kWidth, kHeight));
    carousel.setCenterAlignmentIndicator(GetParam().centred);
    std::vector<qint64> sids;
    for (int at = 1; at <= GetParam().banners; ++at) {
        sids.push_back(at);
    }
    carousel.resetBanners(banners(sids));
    const QRectF frame = carousel.pageController()->frame();
    EXPECT_EQ(frame.width(),
              platform::PageControl::sizeForNumberOfPages(GetParam().banners).width());
    EXPECT_EQ(frame.top(), kHeight - 0.5 - 13);
    EXPECT_EQ(frame.height(), 5);
    if (GetParam().rightInset < 0) {
        EXPECT_DOUBLE_EQ(frame.center().x(), kWidth / 2);
    } else {
        EXPECT_DOUBLE_EQ(kWidth - frame.right(), GetParam().rightInset);
    }
    QEBConstants::forgetDeviceType();
}

INSTANTIATE_TEST_SUITE_P(Cases, CarouselIndicator,
                         ::testing::Values(IndicatorCase{"phone", false, 3, 16},
                                           IndicatorCase{"tablet", false, 4, 24},
                                           IndicatorCase{"phone", true, 3, -1},
                                           IndicatorCase{"tablet", true, 2, -1}));

TEST(CarouselCell, SizedFromTheWidthAndFollowingTheCellsSize) {
    EXPECT_EQ(BSScrollBannerCell::itemSizeInsize(QSizeF(375, 600)), QSizeF(375, 225));
    EXPECT_EQ(BSScrollBannerCell::itemSizeInsize(QSizeF(768, 1024)), QSizeF(768, 460.8));

    // A collection makes its cells without a size and sizes them afterwards.
    BSScrollBannerCell cell;
    // The banners arrive while the cell has no width. The later frame must then resize the strip,
    // its content and the slots, and move the offset to the new width, or the middle picture would
    // not be in view.
    cell.setBanners(banners({1, 2, 3}));
    cell.setFrame(QRectF(0, 0, 375, 225));
    cell.layoutIfNeeded();
    ScrollAdSectionView* carousel = cell.scrollAdView();
    EXPECT_EQ(carousel->frame(), QRectF(0, 0, 375, 225));
    EXPECT_EQ(carousel->scrollView()->frame(), QRectF(0, 0, 375, 224.5));
    EXPECT_EQ(carousel->scrollView()->contentSize(), QSizeF(1125, 224.5));
    EXPECT_EQ(carousel->scrollView()->contentOffset(), QPointF(375, 0));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(carousel->bannerView(slot)->frame(), QRectF(slot * 375, 0, 375, 224.5))
            << "slot " << slot;
    }
    EXPECT_EQ(kWidth - carousel->pageController()->frame().right(), 16);
}

} // namespace

} // namespace storecarouseltest
