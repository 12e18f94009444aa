/*
 * Shows one page, or two as a spread, and turns to the neighbouring pages by moving a scroll view
 * or by curling a sheet drawn from pictures. A pan, a tap, turnPage or setViewControllers starts a
 * turn through beginTurn, which fills turn_, takes in the new pages and starts their appearance
 * calls. updateTurn or the curl's own point then moves it, finishTurn settles it with or without
 * animation, and endTurn decides which pages stay in current_. While turn_ is set, layout leaves
 * the pages alone and a new pan, tap or turnPage starts nothing.
 */
#include "platform/views/PageViewController.h"

#include "platform/views/PageCurlView.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The page as drawn now, at the screen's scale.
QImage snapshot(View* view) {
    const qreal scale = Screen::mainScreen().scale();
    const QSizeF size = view->bounds().size();
    // Device pixels: a view of 320 x 480 points at scale 2 gives 640 x 960. An empty view still
    // gets one pixel, since a painter cannot open an image without any.
    QImage image((size * scale).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that the painter works in points and the view needs no
    // scaling of its own.
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels; white also stands behind pages that do not paint their
    // whole area.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    view->render(painter);
    return image;
}

QImage snapshotOf(ViewController* page) {
    return page ? snapshot(page->view()) : QImage();
}

// A finger in this part of the height takes the page by its top or bottom corner, else by
// the middle of its edge.
constexpr qreal kCornerZone = 1.0 / 3;
// A page finishing or falling back moves at least as fast as this (points per second) and takes
// at least this long.
constexpr qreal kMinimumSettleSpeed = 900;
constexpr double kMinimumSettleDuration = 0.12;
// A turn made in code lifts the corner by this part of the height half-way through.
constexpr qreal kTurnLift = 0.12;

// The scroll view of the scroll style: the controller's pan moves it, never its own pan or the
// wheel, so its offset only ever shows a turn.
class PageScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;

protected:
    bool panShouldBegin(PanGestureRecognizer*) override { return false; }
    // Ignored, not swallowed, so that the scene goes on to offer the wheel to the items beneath.
    void wheelEvent(QGraphicsSceneWheelEvent* event) override { event->ignore(); }
};

// A finger turns pages only while the scroll view's scrolling is on.
class PanGate : public GestureRecognizerDelegate {
public:
    explicit PanGate(const QPointer<ScrollView>& scroll)
        : scroll_(scroll) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer*) override {
        // Without a scroll view, as in the curl style, nothing holds the pan back.
        return !scroll_ || scroll_->isScrollEnabled();
    }

private:
    // A reference to the controller's own pointer, not a copy, so it follows later changes to it;
    // the gate must not be used once the controller is gone.
    const QPointer<ScrollView>& scroll_;
};

} // namespace

struct PageViewController::Turn {
    // Both lists run in page order whichever way the turn goes: makeCurl takes front() as the
    // first page of a spread and back() as the last.
    std::vector<QPointer<ViewController>> from;
    std::vector<QPointer<ViewController>> to;
    NavigationDirection direction = NavigationDirection::Forward;
    bool byUser = false;
    // Whether the controller was on screen when the turn began. It is kept so that endTurn closes
    // just the appearance calls beginTurn opened, even if that changes meanwhile.
    bool appearance = false;
    QPointer<PageCurlView> curl;
    // Where the finger took the curl's sheet, and whether by the middle of its edge.
    bool byEdge = false;
    Completion completion;
};

void PageViewControllerDelegate::pageViewControllerWillTransitionTo(
    PageViewController*, const std::vector<ViewController*>&) {}

void PageViewControllerDelegate::pageViewControllerDidFinishAnimating(
    PageViewController*, bool, const std::vector<ViewController*>&, bool) {}

std::optional<PageSpineLocation>
PageViewControllerDelegate::pageViewControllerSpineLocationForInterfaceOrientation(
    PageViewController*, Application::Orientation) {
    // No answer keeps the spine, and the pages, as they are on rotation.
    return std::nullopt;
}

PageViewController::PageViewController(TransitionStyle style, NavigationOrientation orientation,
                                       qreal interPageSpacing, QObject* parent)
    : ViewController(parent)
    , style_(style)
    , orientation_(orientation)
    , spacing_(interPageSpacing) {}

// Defined here because the unique_ptr to Turn can only be destroyed where Turn is a complete type.
PageViewController::~PageViewController() = default;

// Does nothing in the scroll style. It also overwrites doubleSided_: on for Mid, off for any other
// place. The pages in current_ are not touched, so a change to or from a spread needs
// replacePages() afterwards, as the rotation below does.
void PageViewController::setSpineLocation(SpineLocation location) {
    if (style_ != TransitionStyle::PageCurl) {
        return;
    }
    spine_ = location;
    doubleSided_ = location == SpineLocation::Mid;
}

void PageViewController::willRotateToInterfaceOrientation(Application::Orientation orientation,
                                                          double duration) {
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
    if (!delegate_ || style_ != TransitionStyle::PageCurl) {
        return;
    }
    const std::optional<SpineLocation> spine =
        delegate_->pageViewControllerSpineLocationForInterfaceOrientation(this, orientation);
    if (!spine || *spine == spine_) {
        return;
    }
    if (turn_) {
        // Jumps the running turn to its end, so that the pages read next are the ones it was
        // turning to.
        finishTurn(true, false);
    }
    const Pages shown = viewControllers();
    setSpineLocation(*spine);
    if (shown.empty()) {
        return;
    }
    // From a spread to a single page, the first page of the spread stays.
    Pages pages{shown.front()};
    // The shown page becomes the left half if a page follows it, else the right half. With pages 1
    // to 5, page 3 gives 3 and 4, while page 5 gives 4 and 5.
    if (showsSpreads()) {
        ViewController* after =
            dataSource_ ? dataSource_->pageViewControllerViewControllerAfter(this, shown.front())
                        : nullptr;
        ViewController* before =
            dataSource_ && !after
                ? dataSource_->pageViewControllerViewControllerBefore(this, shown.front())
                : nullptr;
        if (after) {
            pages.push_back(after);
        } else if (before) {
            pages.insert(pages.begin(), before);
        } else {
            // A single page cannot fill a spread.
            setSpineLocation(SpineLocation::Min);
            return;
        }
    }
    replacePages(pages);
}

bool PageViewController::showsSpreads() const {
    return style_ == TransitionStyle::PageCurl && spine_ == SpineLocation::Mid;
}

// Pages destroyed since they were set are left out, so the list can be shorter than current_.
std::vector<ViewController*> PageViewController::viewControllers() const {
    std::vector<ViewController*> pages;
    for (const auto& page : current_) {
        if (page) {
            pages.push_back(page.data());
        }
    }
    return pages;
}

PanGestureRecognizer* PageViewController::panGestureRecognizer() {
    // The recognizers and the scroll view are made in loadView(), so asking for one loads the view
    // first.
    loadViewIfNeeded();
    return pan_;
}

TapGestureRecognizer* PageViewController::tapGestureRecognizer() {
    loadViewIfNeeded();
    return tap_;
}

PageCurlView* PageViewController::curlView() const {
    // Null between turns and throughout the scroll style.
    return turn_ ? turn_->curl.data() : nullptr;
}

ScrollView* PageViewController::scrollView() {
    loadViewIfNeeded();
    return scroll_;
}

View* PageViewController::pageHost() const {
    return scroll_ ? static_cast<View*>(scroll_.data()) : view_.data();
}

// One page and the gap after it, along the turning direction. It serves both as the offset at rest
// and as the step from one page to the next.
QPointF PageViewController::restOffset() const {
    const QRectF b = view_->bounds();
    return orientation_ == NavigationOrientation::Horizontal ? QPointF(b.width() + spacing_, 0)
                                                             : QPointF(0, b.height() + spacing_);
}

void PageViewController::placeScrollView() {
    const QRectF b = view_->bounds();
    scroll_->setFrame(b);
    // Room for a page before and after the one at rest.
    const QPointF rest = restOffset();
    // With a width of 320 and a spacing of 20 the content is 320 + 2 * 340 = 1000 wide, with
    // places for pages at 0, 340 and 680; the page at rest takes the middle one.
    scroll_->setContentSize(QSizeF(b.width() + 2 * rest.x(), b.height() + 2 * rest.y()));
    if (scroll_->contentOffset() != rest) {
        scroll_->setContentOffset(rest);
    }
}

// In the scroll style the index has no effect: each page gets the rest place, and updateTurn()
// shifts the incoming one. In a spread 1000 wide, index 0 starts at 0 and index 1 at 500.
QRectF PageViewController::pageFrame(std::size_t index) const {
    const QRectF b = view_->bounds();
    if (scroll_) {
        return QRectF(restOffset(), b.size());
    }
    if (!showsSpreads()) {
        return b;
    }
    const qreal half = b.width() / 2;
    return QRectF(b.left() + half * qreal(index), b.top(), half, b.height());
}

// Brings the pages in current_ to their rest places, and the scroll view to its rest offset. It
// would undo a turn under way, so it runs only while turn_ is empty.
void PageViewController::placePages() {
    if (scroll_) {
        placeScrollView();
    }
    for (std::size_t i = 0; i < current_.size(); ++i) {
        if (!current_[i]) {
            continue;
        }
        View* page = current_[i]->view();
        page->setFrame(pageFrame(i));
        // The frame is worked out anew on each layout, so automatic resizing would only interfere.
        page->setAutoresizingMask(View::AutoresizingNone);
        // A page already in its host is not added again, which leaves the order of the subviews
        // alone.
        if (page->superview() != pageHost()) {
            pageHost()->addSubview(page);
        }
    }
}

void PageViewController::loadView() {
    ViewController::loadView();
    // Keeps whatever a turn moves past the edges from drawing over the views around this one.
    view()->setClipsToBounds(true);
    if (style_ == TransitionStyle::Scroll) {
        auto* scroll = new PageScrollView(view()->bounds());
        scroll->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        scroll->setShowsHorizontalScrollIndicator(false);
        scroll->setShowsVerticalScrollIndicator(false);
        scroll->setDelaysContentTouches(false);
        scroll->setBounces(false);
        scroll->setScrollsToTop(false);
        view()->insertSubview(scroll, 0);
        scroll_ = scroll;
    }
    auto* pan = new PanGestureRecognizer(this);
    // panGate_ owns the gate; the recognizer is only handed its plain pointer.
    panGate_ = std::make_unique<PanGate>(scroll_);
    pan->setDelegate(panGate_.get());
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(this, [this](GestureRecognizer* r) { onPan(r); });
    view()->addGestureRecognizer(pan);
    pan_ = pan;
    if (style_ == TransitionStyle::PageCurl) {
        auto* tap = new TapGestureRecognizer(this);
        tap->addTarget(this, [this](GestureRecognizer* r) { onTap(r); });
        view()->addGestureRecognizer(tap);
        tap_ = tap;
    }
    // Pages set before the view was loaded are only listed in current_; this is where they enter
    // the view.
    placePages();
}

void PageViewController::viewDidLayoutSubviews() {
    // During a turn the frames and the offset belong to the turn; endTurn() places the pages
    // itself afterwards.
    if (!turn_) {
        placePages();
    }
}

std::vector<ViewController*> PageViewController::childrenForAppearance() const {
    // beginTurn() and endTurn() send the pages their appearance calls during a turn, so none are
    // listed then, lest they get them twice.
    return turn_ ? std::vector<ViewController*>{} : viewControllers();
}

// The length of one page along the turning direction, half the width in a sideways spread. It is
// at least 1 because onPan() divides by it.
qreal PageViewController::extent() const {
    const QRectF b = view_ ? pageFrame(0) : QRectF();
    return std::max<qreal>(1, orientation_ == NavigationOrientation::Horizontal ? b.width()
                                                                                : b.height());
}

// Returns a full set of pages or none, so a turn never starts towards a half-filled spread. Each
// page found is the start for the next question. From the spread 4, 5, forward gives 6, 7;
// backward finds 3, then 2, and is reversed to 2, 3.
PageViewController::Pages PageViewController::neighbours(NavigationDirection direction) const {
    if (!dataSource_ || current_.empty()) {
        return {};
    }
    auto* self = const_cast<PageViewController*>(this);
    const bool forward = direction == NavigationDirection::Forward;
    Pages pages;
    ViewController* from = forward ? current_.back().data() : current_.front().data();
    for (std::size_t i = 0; i < pagesShown(); ++i) {
        ViewController* next =
            forward ? dataSource_->pageViewControllerViewControllerAfter(self, from)
                    : dataSource_->pageViewControllerViewControllerBefore(self, from);
        // A source that wraps round may name a page already on show. It counts as no neighbour, as
        // a page cannot both leave and arrive in one turn.
        const bool shown = std::any_of(current_.begin(), current_.end(),
                                       [next](const auto& page) { return page == next; });
        if (!next || shown) {
            return {};
        }
        pages.push_back(next);
        from = next;
    }
    if (!forward) {
        std::reverse(pages.begin(), pages.end());
    }
    return pages;
}

void PageViewController::setViewControllers(const std::vector<ViewController*>& controllers,
                                            NavigationDirection direction, bool animated,
                                            Completion completion) {
    // Too few pages, or a null among those needed, changes nothing and leaves the completion
    // uncalled. Pages beyond pagesShown() are dropped.
    if (controllers.size() < pagesShown() ||
        std::any_of(controllers.begin(), controllers.begin() + long(pagesShown()),
                    [](ViewController* page) { return page == nullptr; })) {
        return;
    }
    if (turn_) {
        // Ended first, so that the comparison below is made with the pages that turn leaves at
        // rest.
        finishTurn(true, false);
    }
    const Pages to(controllers.begin(), controllers.begin() + long(pagesShown()));
    if (to == viewControllers()) {
        if (completion) {
            completion(true);
        }
        return;
    }
    if (current_.empty() || !isViewLoaded()) {
        // Nothing to turn from: the pages simply show.
        replacePages(to);
        if (completion) {
            completion(true);
        }
        return;
    }
    beginTurn(to, direction, false);
    // Stored between the two calls: beginTurn() creates turn_, and an unanimated finishTurn() has
    // already used it up on return.
    turn_->completion = std::move(completion);
    finishTurn(true, animated);
}

// Swaps the pages without a turn. Pages in both the old and the new set keep their parent and get
// no appearance calls. The others go through begin, change of place, then end, so each hears of
// its coming or going around the moment it happens.
void PageViewController::replacePages(const Pages& to) {
    const Pages old = viewControllers();
    const bool shown = isViewLoaded() && isAppeared();
    auto kept = [&to](ViewController* page) {
        return std::find(to.begin(), to.end(), page) != to.end();
    };
    auto wasShown = [&old](ViewController* page) {
        return std::find(old.begin(), old.end(), page) != old.end();
    };
    for (ViewController* page : old) {
        if (shown && !kept(page)) {
            page->beginAppearanceTransition(false, false);
        }
    }
    current_.clear();
    for (ViewController* page : to) {
        if (!wasShown(page)) {
            addChildViewController(page);
            page->didMoveToParentViewController(this);
        }
        current_.emplace_back(page);
    }
    if (isViewLoaded()) {
        for (ViewController* page : to) {
            if (shown && !wasShown(page)) {
                page->beginAppearanceTransition(true, false);
            }
        }
        placePages();
        for (ViewController* page : to) {
            if (shown && !wasShown(page)) {
                page->endAppearanceTransition();
            }
        }
    }
    for (ViewController* page : old) {
        if (kept(page)) {
            continue;
        }
        // A page whose view was never loaded has nothing to take out.
        if (page->isViewLoaded()) {
            page->view()->removeFromSuperview();
        }
        if (shown) {
            page->endAppearanceTransition();
        }
        page->willMoveToParentViewController(nullptr);
        page->removeFromParentViewController();
    }
}

// True means that a turn has started, not that it is over. It counts as the user's turn, so the
// delegate hears of it, unlike one made by setViewControllers().
bool PageViewController::turnPage(NavigationDirection direction, bool animated) {
    if (turn_) {
        return false;
    }
    const Pages to = neighbours(direction);
    if (to.empty()) {
        return false;
    }
    beginTurn(to, direction, true);
    finishTurn(true, animated);
    return true;
}

// Callers make sure that no turn is running, as turn_ is replaced here. finishTurn() must follow
// at some point to end the turn.
void PageViewController::beginTurn(const Pages& to, NavigationDirection direction, bool byUser,
                                   std::optional<QPointF> grabAt) {
    auto turn = std::make_unique<Turn>();
    turn->from = current_;
    for (ViewController* page : to) {
        turn->to.emplace_back(page);
    }
    turn->direction = direction;
    turn->byUser = byUser;
    turn->appearance = isAppeared();
    // Set before the delegate and the pages are called, so that a layout or a turnPage() from
    // inside those calls finds a turn running.
    turn_ = std::move(turn);
    if (byUser && delegate_) {
        delegate_->pageViewControllerWillTransitionTo(this, to);
    }
    for (std::size_t i = 0; i < to.size(); ++i) {
        addChildViewController(to[i]);
        to[i]->didMoveToParentViewController(this);
        View* toView = to[i]->view();
        toView->setAutoresizingMask(View::AutoresizingNone);
        // Must come before makeCurl(), whose pictures take their size from the pages' bounds.
        toView->setFrame(pageFrame(i));
    }
    if (turn_->appearance) {
        for (const auto& page : current_) {
            // The matching end calls come in endTurn(), for either outcome.
            page->beginAppearanceTransition(false, true);
        }
        for (ViewController* page : to) {
            page->beginAppearanceTransition(true, true);
        }
    }
    if (style_ == TransitionStyle::Scroll) {
        pageHost()->addSubview(to.front()->view());
    } else {
        const QRectF b = view_->bounds();
        makeCurl(grabAt.value_or(QPointF(b.right(), b.bottom())));
    }
    // Puts the scroll style's pages side by side before the first movement.
    updateTurn(0);
}

void PageViewController::makeCurl(const QPointF& at) {
    Turn& turn = *turn_;
    const bool forward = turn.direction == NavigationDirection::Forward;
    // The sheet that turns, its sides, and the pages around it, all drawn from pictures.
    const auto& before = forward ? turn.from : turn.to;
    // The sheet is the earlier page in both directions: forward it lifts off, in reverse it comes
    // back. Between the spreads 4, 5 and 6, 7, the front is 5, the back 6, the page beneath 7 and
    // the page opposite 4.
    const auto& after = forward ? turn.to : turn.from;
    auto* curl = new PageCurlView(view_->bounds());
    const QRectF sheet = pageFrame(showsSpreads() ? 1 : 0);
    curl->setSheetRect(sheet);
    curl->setPage(snapshotOf(before.back()));
    curl->setUnderPage(snapshotOf(after.back()));
    if (showsSpreads()) {
        curl->setOppositePage(snapshotOf(before.front()));
        curl->setBackPage(snapshotOf(after.front()));
    } else if (doubleSided_ && after.front()) {
        curl->setBackPage(snapshotOf(after.front()));
    }
    // For a sheet 900 high from 0 the band is 300: a touch at 200 takes the top corner (0), one at
    // 700 the bottom corner (900), and one at 450 the edge at 450.
    const qreal band = sheet.height() * kCornerZone;
    turn.byEdge = at.y() > sheet.top() + band && at.y() < sheet.bottom() - band;
    const qreal y = at.y() <= sheet.top() + band      ? sheet.top()
                    : at.y() >= sheet.bottom() - band ? sheet.bottom()
                                                      : at.y();
    curl->setGrabPoint(QPointF(sheet.right(), y));
    if (!forward) {
        // A page coming back starts fully turned over. This has to follow setGrabPoint(), which
        // lays the sheet flat, and must not be animated if an animation block surrounds the call.
        View::performWithoutAnimation([curl] { curl->setCurlProgress(1); });
    }
    for (const auto& page : turn.from) {
        // Hidden only after the pictures are taken, so that the curl alone shows the pages;
        // endTurn() shows them again.
        page->view()->setHidden(true);
    }
    for (const auto& page : turn.to) {
        page->view()->setHidden(true);
        if (!page->view()->isDescendantOfView(view_)) {
            // The incoming pages wait hidden beneath the curl, which is added last and so lies on
            // top.
            view_->addSubview(page->view());
        }
    }
    view_->addSubview(curl);
    turn.curl = curl;
}

void PageViewController::updateTurn(qreal progress) {
    if (!turn_) {
        return;
    }
    progress = std::clamp<qreal>(progress, 0, 1);
    const bool forward = turn_->direction == NavigationDirection::Forward;
    if (style_ == TransitionStyle::Scroll) {
        // The pages lie side by side; the scroll view moves over them.
        const qreal sign = forward ? 1 : -1;
        const QRectF rest = pageFrame(0);
        const QPointF step = restOffset();
        if (!turn_->from.empty() && turn_->from.front()) {
            turn_->from.front()->view()->setFrame(rest);
        }
        if (!turn_->to.empty() && turn_->to.front()) {
            // With a step of 340 the incoming page lies at 680 going forward and at 0 in reverse.
            // Half-way, the offset is 340 + 170 = 510 or 340 - 170 = 170.
            turn_->to.front()->view()->setFrame(rest.translated(sign * step));
        }
        if (scroll_) {
            scroll_->setContentOffset(step + sign * progress * step);
        }
    } else if (turn_->curl) {
        // In reverse the same curl runs backwards, from turned over (1) to flat (0).
        turn_->curl->setCurlProgress(forward ? progress : 1 - progress);
    }
}

void PageViewController::finishTurn(bool complete, bool animated, qreal speed) {
    if (!turn_) {
        return;
    }
    if (!animated) {
        // Without animation the turn is over, callbacks included, before this returns.
        updateTurn(complete ? 1 : 0);
        endTurn(complete);
        return;
    }
    // Only compared, never followed. If the turn was ended early, for instance by
    // setViewControllers(), the late end of its animation must not end whatever came after it; the
    // guard covers a controller destroyed meanwhile.
    Turn* const running = turn_.get();
    auto done = [this, running, complete, guard = QPointer<PageViewController>(this)](bool) {
        if (guard && turn_.get() == running) {
            endTurn(complete);
        }
    };
    PageCurlView* curl = turn_->curl;
    if (style_ == TransitionStyle::Scroll || !curl) {
        View::animate(
            kScrollDuration, 0, AnimationOptions::CurveEaseOut,
            [this, complete] { updateTurn(complete ? 1 : 0); }, done);
        return;
    }
    const bool forward = turn_->direction == NavigationDirection::Forward;
    // The sheet ends turned over when a forward turn completes or a reverse one falls back, and
    // flat in the other two cases.
    const QPointF target = complete == forward ? curl->turnedPoint() : curl->grabPoint();
    const qreal distance = QLineF(curl->curlPoint(), target).length();
    if (!turn_->byUser || speed <= 0) {
        // A sheet held by the middle of its edge goes straight, and one already at its target has
        // no way on which to lift.
        if (turn_->byEdge || distance <= 0) {
            View::animate(
                kCurlDuration, 0, AnimationOptions::CurveEaseInOut,
                [curl, target] { curl->setCurlPoint(target); }, done);
            return;
        }
        // A turn by a tap or in code lifts the corner on the way, as a hand would.
        const QPointF from = curl->curlPoint();
        // The middle of the way, moved towards the sheet's centre: up for a bottom corner, down
        // for a top one. On a sheet 400 wide and 1000 high with its spine at 0, going from (400,
        // 1000) to (-400, 1000) passes (0, 880).
        const QPointF lifted =
            (from + target) / 2 -
            QPointF(0, curl->sheetRect().height() * kTurnLift *
                           (curl->grabPoint().y() > curl->sheetRect().center().y() ? 1 : -1));
        View::animateKeyframes(
            kCurlDuration, 0, AnimationOptions::CurveEaseInOut,
            [curl, lifted, target] {
                View::addKeyframe(0, 0.5, [curl, lifted] { curl->setCurlPoint(lifted); });
                View::addKeyframe(0.5, 0.5, [curl, target] { curl->setCurlPoint(target); });
            },
            done);
        return;
    }
    // On from the finger at the speed it let go with (an ease-out starts at twice its mean).
    const qreal pace = std::max(speed, kMinimumSettleSpeed);
    // With 300 points left at 1000 points per second this gives 0.6 seconds, unless kCurlDuration
    // is shorter. With 45 points left and a slow finger, 90 / 900 = 0.1 is raised to 0.12.
    const double duration = std::clamp(2 * distance / pace, kMinimumSettleDuration, kCurlDuration);
    View::animate(
        duration, 0, AnimationOptions::CurveEaseOut, [curl, target] { curl->setCurlPoint(target); },
        done);
}

void PageViewController::endTurn(bool complete) {
    // Taken out of turn_ first, so that placePages(), the delegate and the completion find no turn
    // running and may start the next one. The caller must have checked that there is a turn.
    std::unique_ptr<Turn> turn = std::move(turn_);
    if (turn->curl) {
        turn->curl->removeFromSuperview();
    }
    const auto& leaving = complete ? turn->from : turn->to;
    const auto& staying = complete ? turn->to : turn->from;
    // The turn fell back, so the directions announced in beginTurn() are reversed before the end
    // calls below close them.
    if (!complete && turn->appearance) {
        for (const auto& page : turn->from) {
            page->beginAppearanceTransition(true, true);
        }
        for (const auto& page : turn->to) {
            page->beginAppearanceTransition(false, true);
        }
    }
    for (const auto& page : leaving) {
        if (page && page->isViewLoaded()) {
            page->view()->removeFromSuperview();
            // Shown again although it leaves, as makeCurl() hid it and the page may be used again
            // later.
            page->view()->setHidden(false);
        }
    }
    current_ = staying;
    for (const auto& page : staying) {
        if (page && page->isViewLoaded()) {
            page->view()->setHidden(false);
        }
    }
    // Needs the new current_. In the scroll style it moves the arrived page to the rest place and
    // the offset back with it, so the page seems to stand still.
    placePages();
    if (turn->appearance) {
        for (const auto& page : leaving) {
            page->endAppearanceTransition();
        }
        for (const auto& page : staying) {
            page->endAppearanceTransition();
        }
    }
    for (const auto& page : leaving) {
        // The pages leave their parent only after their disappearance has ended.
        page->willMoveToParentViewController(nullptr);
        page->removeFromParentViewController();
    }
    // Told once current_ is settled. The list holds the pages from before the turn, without those
    // destroyed since, and the last argument is false when the turn fell back.
    if (turn->byUser && delegate_) {
        std::vector<ViewController*> previous;
        for (const auto& page : turn->from) {
            if (page) {
                previous.push_back(page.data());
            }
        }
        delegate_->pageViewControllerDidFinishAnimating(this, true, previous, complete);
    }
    if (turn->completion) {
        turn->completion(true);
    }
}

void PageViewController::onPan(GestureRecognizer* recognizer) {
    auto* pan = static_cast<PanGestureRecognizer*>(recognizer);
    const bool horizontal = orientation_ == NavigationOrientation::Horizontal;
    const QPointF t = pan->translationInView(view_);
    const qreal along = horizontal ? t.x() : t.y();
    switch (pan->state()) {
    case GestureRecognizer::State::Began: {
        if (turn_) {
            return;
        }
        // A finger moving left, or up in a vertical controller, pulls the next page in.
        const NavigationDirection direction =
            along < 0 ? NavigationDirection::Forward : NavigationDirection::Reverse;
        const Pages to = neighbours(direction);
        if (to.empty()) {
            return;
        }
        // The position less the way moved is where the finger first touched, and that decides
        // between corner and edge: now at (350, 700) after moving (-10, 0) means (360, 700).
        beginTurn(to, direction, true, pan->locationInView(view_) - t);
        [[fallthrough]];
    }
    case GestureRecognizer::State::Changed: {
        // A turn started by setViewControllers() does not follow the finger.
        if (!turn_ || !turn_->byUser) {
            return;
        }
        const bool forward = turn_->direction == NavigationDirection::Forward;
        PageCurlView* curl = turn_->curl;
        if (!curl) {
            const qreal sign = forward ? -1 : 1;
            // Movement in the turn's direction counts as positive, and going back past the start
            // counts as 0. Forward, -160 on a page 320 long is a progress of 0.5.
            updateTurn(std::max<qreal>(0, sign * along) / extent());
            return;
        }
        // The grabbed point follows the finger; a page coming back over a single page brings
        // its fold under the finger, as the page itself lies off the screen.
        QPointF moved = turn_->byEdge ? QPointF(t.x(), 0) : t;
        // The fold lies about midway between the point and its flat place. On a sheet 400 wide
        // with its spine at 0, a finger moving 200 takes the point from -400 to 0 and the fold
        // from 0 to about 200.
        if (!forward && !showsSpreads()) {
            moved.setX(2 * moved.x());
        }
        // Set directly, not through updateTurn(), so that a corner can leave the straight way and
        // tilt the fold.
        curl->setCurlPoint((forward ? curl->grabPoint() : curl->turnedPoint()) + moved);
        return;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        if (!turn_ || !turn_->byUser) {
            return;
        }
        const qreal sign = turn_->direction == NavigationDirection::Forward ? -1 : 1;
        const QPointF v = pan->velocityInView(view_);
        const qreal velocity = sign * (horizontal ? v.x() : v.y());
        const qreal progress = std::max<qreal>(0, sign * along) / extent();
        // A cancelled pan falls back however far it got. A lifted finger completes the turn by
        // distance, or by a fling in the turn's direction; a fling the other way has a negative
        // velocity here.
        const bool complete = pan->state() == GestureRecognizer::State::Ended &&
                              (progress > kTurnThreshold || velocity > kFlingVelocity);
        finishTurn(complete, true, std::abs(velocity));
        return;
    }
    default:
        return;
    }
}

void PageViewController::onTap(GestureRecognizer* recognizer) {
    if (recognizer->state() != GestureRecognizer::State::Ended || turn_) {
        return;
    }
    const QPointF at = recognizer->locationInView(view_);
    const QRectF b = view_->bounds();
    const qreal position = orientation_ == NavigationOrientation::Horizontal
                               ? (at.x() - b.left()) / b.width()
                               : (at.y() - b.top()) / b.height();
    // The middle of the page does not turn; only the strips at either end do, the first one
    // backward and the last one forward.
    if (position >= kTapZone && position <= 1 - kTapZone) {
        return;
    }
    const NavigationDirection direction =
        position < kTapZone ? NavigationDirection::Reverse : NavigationDirection::Forward;
    const Pages to = neighbours(direction);
    if (to.empty()) {
        return;
    }
    // The height of the tap chooses the corner or the edge, as a finger's would. With no speed
    // given, finishTurn() then takes its fixed duration and lifts a corner on the way.
    beginTurn(to, direction, true, at);
    finishTurn(true, true);
}

} // namespace platform
