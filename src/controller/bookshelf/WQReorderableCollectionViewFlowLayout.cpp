/*
 * Lets the user lift a collection item with a long press, drag a snapshot of it, and reorder,
 * fold, delete or move it out. The long press opens and closes the drag, while the pan in between
 * moves the snapshot, takes the decisions and starts auto-scrolling. They share the pressed item's
 * present index path, whose cell the attribute methods hide, the snapshot view, and the hover
 * flags that choose what a drop does. The data source grants permissions and is told of changes,
 * and the delegate hears of the drag itself. A drop finishes in its animation's completion, which
 * clears the remaining state.
 */
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"

#include "src/controller/bookshelf/CollectionDeleteView.h"
#include "src/controller/bookshelf/CollectionViewCellWQReorderable.h"
#include "src/controller/bookshelf/DisplayLinkWQUserInfo.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDataSource.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDelegateFlowLayout.h"
#include "src/ui/RXLayout.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/views/AnimationOptions.h"
#include "platform/views/Application.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/DisplayLink.h"
#include "platform/views/ImageView.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Screen.h"

#include <QtGui/QTransform>

#include <cmath>

using platform::CollectionView;
using platform::GestureRecognizer;
using platform::IndexPath;
using platform::LayoutAttributes;
using platform::View;

namespace {

// Every lift, hover and drop animation.
constexpr double kAnimationSeconds = 0.3;
// The delete zone fading back after a drop on it.
constexpr double kDeleteZoneFadeSeconds = 0.2;
// At most one decision per this many milliseconds of pan changes.
constexpr qint64 kDecisionThrottleMs = 500;
constexpr int kFramesPerSecond = 60;

// Scales are absolute: setting a transform replaces the one before, so a hovering snapshot stands
// at 0.8 of the cell's size and not at 0.8 times 1.08.
constexpr qreal kLiftedScale = 1.08;
constexpr qreal kHoverShrunkScale = 0.8;
constexpr qreal kHoverShrunkAlpha = 0.6;
constexpr qreal kFoldTargetScale = 1.03;
constexpr qreal kDeleteZoneHoverScale = 1.3;
constexpr qreal kDropOnDeleteScale = 0.4;
constexpr qreal kDroppedAlpha = 0.3;

constexpr qreal kDeleteZoneSide = 66;
// The delete zone above the cells, the snapshot above both.
constexpr qreal kDeleteZoneZ = 5;
constexpr qreal kSnapshotZ = 10;
// Both heights are measured in the visible area; placeDeleteView adds the scroll offset. On a pad
// with a screen 1024 high the zone sits at 1024 / 2 - 80 = 432.
constexpr qreal kPhoneDeleteZoneY = 200;
constexpr qreal kPadDeleteZoneAboveMiddle = 80;
// How far above the top of the collection's superview the snapshot's centre must go to leave.
constexpr qreal kMoveOutDistance = 30;

QString directionKey() {
    return QString::fromLatin1(WQReorderableCollectionViewFlowLayout::kScrollingDirectionKey);
}

// The direction travels on the link itself, so the frame callback and the restart test in
// setupScrollTimerInDirection read the same value.
int directionOf(const platform::DisplayLink& link) {
    return DisplayLinkWQUserInfo::WQ_userInfo(link).value(directionKey()).toInt();
}

QTransform scaled(qreal factor) {
    return QTransform::fromScale(factor, factor);
}

constexpr platform::AnimationOptions kFromCurrentState =
    platform::AnimationOptions::BeginFromCurrentState;

// Starting from the current state lets a hover that reverses halfway continue from what is on
// screen, where it would otherwise jump to the end of the earlier animation first.
void animate(double seconds, const View::Animations& animations, View::Completion completion = {}) {
    View::animate(seconds, 0, kFromCurrentState, animations, std::move(completion));
}

} // namespace

WQReorderableCollectionViewFlowLayout::WQReorderableCollectionViewFlowLayout(QObject* parent)
    : platform::FlowLayout(parent) {
    setDefaults();
    // The layout learns of its collection when it is given to one.
    connect(this, &CollectionViewLayout::collectionViewChanged, this,
            [this](CollectionView* collectionView) {
                if (collectionView) {
                    setupCollectionView();
                } else {
                    invalidatesScrollTimer();
                    removeRecognizers();
                }
            });
}

// The frame link and the recognizers call back into this object, so both are stopped before its
// members go.
WQReorderableCollectionViewFlowLayout::~WQReorderableCollectionViewFlowLayout() {
    invalidatesScrollTimer();
    removeRecognizers();
}

void WQReorderableCollectionViewFlowLayout::removeRecognizers() {
    // A collection that outlives its layout keeps no recognizers calling back into it; they
    // may be delivering the touch that led here, so they go at the next turn.
    for (GestureRecognizer* recognizer :
         {static_cast<GestureRecognizer*>(longPressGestureRecognizer_.data()),
          static_cast<GestureRecognizer*>(panGestureRecognizer_.data())}) {
        // Target and delegate are cleared first, because the recognizer lives on until its
        // deferred deletion and must not reach a layout that may be inside its destructor by then.
        if (recognizer) {
            recognizer->removeTarget(this);
            recognizer->setDelegate(nullptr);
            if (View* view = recognizer->view()) {
                view->removeGestureRecognizer(recognizer);
            }
            recognizer->deleteLater();
        }
    }
    longPressGestureRecognizer_ = nullptr;
    panGestureRecognizer_ = nullptr;
}

// The speed is in points per second, which handleScroll turns into a step per frame. The insets
// are the depth of the edge bands in which the snapshot's centre starts auto-scrolling.
void WQReorderableCollectionViewFlowLayout::setDefaults() {
    scrollingSpeed_ = 300;
    scrollingTriggerEdgeInsets_ = platform::EdgeInsets{50, 50, 50, 50};
}

platform::LongPressGestureRecognizer*
WQReorderableCollectionViewFlowLayout::longPressGestureRecognizer() const {
    return longPressGestureRecognizer_;
}

platform::PanGestureRecognizer*
WQReorderableCollectionViewFlowLayout::panGestureRecognizer() const {
    return panGestureRecognizer_;
}

// Looked up afresh on each call, so a replaced data source is picked up at once. The result is
// null without a collection, and also when the collection's data source does not implement this
// interface, so callers must test it.
WQReorderableCollectionViewDataSource* WQReorderableCollectionViewFlowLayout::dataSource() const {
    CollectionView* view = collectionView();
    return view ? dynamic_cast<WQReorderableCollectionViewDataSource*>(view->dataSource())
                : nullptr;
}

WQReorderableCollectionViewDelegateFlowLayout*
WQReorderableCollectionViewFlowLayout::delegate() const {
    CollectionView* view = collectionView();
    return view ? dynamic_cast<WQReorderableCollectionViewDelegateFlowLayout*>(view->delegate())
                : nullptr;
}

platform::View* WQReorderableCollectionViewFlowLayout::currentView() const {
    return currentView_;
}

CollectionDeleteView* WQReorderableCollectionViewFlowLayout::deleteView() const {
    return deleteView_;
}

// ---- Set-up ----

void WQReorderableCollectionViewFlowLayout::setupCollectionView() {
    CollectionView* view = collectionView();
    // Being handed the same collection again changes nothing; a different one first loses the
    // recognizers made for its predecessor.
    if (longPressGestureRecognizer_ && longPressGestureRecognizer_->view() == view) {
        return;
    }
    removeRecognizers();

    auto* press = new platform::LongPressGestureRecognizer();
    press->addTarget(this, &WQReorderableCollectionViewFlowLayout::handleLongPressGesture);
    press->setDelegate(this);
    // Other long presses on the collection wait until this one has failed.
    for (GestureRecognizer* other : view->gestureRecognizers()) {
        if (qobject_cast<platform::LongPressGestureRecognizer*>(other)) {
            other->requireGestureRecognizerToFail(press);
        }
    }
    view->addGestureRecognizer(press);
    longPressGestureRecognizer_ = press;

    auto* pan = new platform::PanGestureRecognizer();
    pan->addTarget(this, &WQReorderableCollectionViewFlowLayout::handlePanGesture);
    pan->setDelegate(this);
    view->addGestureRecognizer(pan);
    panGestureRecognizer_ = pan;

    auto& center = platform::NotificationCenter::defaultCenter();
    // Removing the earlier registration first keeps a layout that moves between collections from
    // being notified more than once.
    center.removeObserver(this);
    center.addObserver(
        QString::fromLatin1(platform::Application::kWillResignActiveNotification), nullptr,
        [this](const platform::Notification&) { handleApplicationWillResignActive(); }, this);
}

void WQReorderableCollectionViewFlowLayout::handleApplicationWillResignActive() {
    // Switching the pan off and on cancels a pan in progress.
    if (panGestureRecognizer_) {
        panGestureRecognizer_->setEnabled(false);
        panGestureRecognizer_->setEnabled(true);
    }
}

// ---- Attributes ----

std::vector<LayoutAttributes>
WQReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    std::vector<LayoutAttributes> all = FlowLayout::layoutAttributesForElementsInRect(rect);
    for (LayoutAttributes& attributes : all) {
        // Headers and footers can carry the same index path as a cell, so without this test the
        // header of a section could vanish together with its first item.
        if (attributes.category() == LayoutAttributes::Category::Cell) {
            applyLayoutAttributes(attributes);
        }
    }
    return all;
}

std::optional<LayoutAttributes>
WQReorderableCollectionViewFlowLayout::layoutAttributesForItem(const IndexPath& indexPath) const {
    std::optional<LayoutAttributes> attributes = FlowLayout::layoutAttributesForItem(indexPath);
    if (attributes && attributes->category() == LayoutAttributes::Category::Cell) {
        applyLayoutAttributes(*attributes);
    }
    return attributes;
}

// Lays the state of the drag over the plain flow attributes. Hiding the pressed cell leaves its
// slot open as a gap, and because selectedItemIndexPath_ changes with each live move, the gap
// wanders along with the snapshot.
void WQReorderableCollectionViewFlowLayout::applyLayoutAttributes(
    LayoutAttributes& attributes) const {
    if (selectedItemIndexPath_ && attributes.indexPath() == *selectedItemIndexPath_) {
        attributes.setHidden(true);
    }
    // The collection applies attributes on every pass, scrolling included: the fold target
    // keeps its growth through them.
    if (foldTargetIndexPath_ && attributes.indexPath() == *foldTargetIndexPath_) {
        attributes.setTransform(scaled(kFoldTargetScale));
    }
}

// ---- Recognizers ----

bool WQReorderableCollectionViewFlowLayout::gestureRecognizerShouldBegin(
    GestureRecognizer* recognizer) {
    if (recognizer == panGestureRecognizer_) {
        // With no item pressed the pan declines, so an ordinary swipe is left to the collection's
        // scrolling. A press refused by canMove has recorded its item too, so the pan may begin
        // without a snapshot; handlePanGesture checks for that.
        return selectedItemIndexPath_.has_value();
    }
    return true;
}

bool WQReorderableCollectionViewFlowLayout::gestureRecognizerShouldRecognizeSimultaneously(
    GestureRecognizer* recognizer, GestureRecognizer* other) {
    GestureRecognizer* press = longPressGestureRecognizer_;
    GestureRecognizer* pan = panGestureRecognizer_;
    // The press stays active for the whole drag, so the pan could not start beside it without this
    // permission. Other pairs of recognizers get no such permission here.
    return (recognizer == press && other == pan) || (recognizer == pan && other == press);
}

void WQReorderableCollectionViewFlowLayout::handleLongPressGesture(
    platform::LongPressGestureRecognizer* recognizer) {
    // Movement during the press is ignored here, since the pan follows the finger. A cancelled
    // press runs through the same drop as a lifted finger, so the item does not stay hidden.
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        beginPress(recognizer->locationInView(collectionView()));
        break;
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        endPress();
        break;
    default:
        break;
    }
}

// Opens a drag in a fixed order: record the item, ask canMove, tell the delegate, show the delete
// zone, lift the snapshot. The layout is invalidated last, because that pass hides the pressed
// cell and the snapshot's pictures have to be taken from it beforehand.
void WQReorderableCollectionViewFlowLayout::beginPress(const QPointF& location) {
    CollectionView* view = collectionView();
    if (!view) {
        return;
    }
    const IndexPath under = view->indexPathForItemAtPoint(location);
    // Recorded before anything is asked: a refused press still ends with its item.
    selectedItemIndexPath_ = under.isValid() ? MaybeIndexPath(under) : std::nullopt;
    if (!canMove(selectedItemIndexPath_)) {
        return;
    }
    if (auto* answers = delegate()) {
        answers->willBeginDraggingItemAtIndexPath(view, this, selectedItemIndexPath_);
    }
    if (canDelete(selectedItemIndexPath_)) {
        // A zone left over from an earlier press is used again and merely put back into the
        // visible area.
        if (!deleteView_) {
            deleteView_ = new CollectionDeleteView(QRectF(0, 0, kDeleteZoneSide, kDeleteZoneSide));
            deleteView_->setZPosition(kDeleteZoneZ);
            view->addSubview(deleteView_);
        }
        placeDeleteView();
    }
    liftSnapshot(selectedItemIndexPath_);
    invalidateLayout();
}

// Builds the snapshot from two pictures of the cell, highlighted and plain, and cross-fades from
// the first to the second while it grows. The cell's highlight is switched on for one picture and
// off for the other, so it ends up off.
void WQReorderableCollectionViewFlowLayout::liftSnapshot(const MaybeIndexPath& indexPath) {
    CollectionView* view = collectionView();
    platform::CollectionViewCell* cell = indexPath ? view->cellForItem(*indexPath) : nullptr;
    // A press on empty space lifts an empty snapshot.
    platform::Image highlighted;
    platform::Image plain;
    if (cell) {
        cell->setHighlighted(true);
        highlighted = CollectionViewCellWQReorderable::WQ_rasterizedImage(*cell);
        cell->setHighlighted(false);
        plain = CollectionViewCellWQReorderable::WQ_rasterizedImage(*cell);
    }
    auto* snapshot = new View(cell ? cell->frame() : QRectF());
    auto* highlightedView = new platform::ImageView(highlighted);
    highlightedView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    highlightedView->setAlpha(1);
    auto* plainView = new platform::ImageView(plain);
    plainView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    plainView->setAlpha(0);
    snapshot->addSubview(plainView);
    // Added second, the highlighted picture lies on top and is what the user sees first; the
    // completion removes it once it has faded out.
    snapshot->addSubview(highlightedView);
    // Cells that scroll into view later join the collection above it otherwise.
    snapshot->setZPosition(kSnapshotZ);
    view->addSubview(snapshot);
    currentView_ = snapshot;
    // The resting point of the drag: the pan's translation is added to it for each position, and
    // auto-scrolling shifts it along with the content.
    currentViewCenter_ = snapshot->center();

    QPointer<WQReorderableCollectionViewFlowLayout> self(this);
    QPointer<View> highlightedRef(highlightedView);
    animate(
        kAnimationSeconds,
        [snapshot, highlightedView, plainView] {
            snapshot->setTransform(scaled(kLiftedScale));
            highlightedView->setAlpha(0);
            plainView->setAlpha(1);
        },
        [self, highlightedRef](bool) {
            if (highlightedRef) {
                highlightedRef->removeFromSuperview();
            }
            if (!self || !self->collectionView()) {
                return;
            }
            // The selected path is read when the animation ends, not when it began. A live move
            // may have changed it by then, and a press shorter than 0.3 seconds has already
            // cleared it, so the delegate can receive an empty path.
            if (auto* answers = self->delegate()) {
                answers->didBeginDraggingItemAtIndexPath(self->collectionView(), self,
                                                         self->selectedItemIndexPath_);
            }
        });
}

// ---- The pan ----

void WQReorderableCollectionViewFlowLayout::handlePanGesture(
    platform::PanGestureRecognizer* recognizer) {
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
    case GestureRecognizer::State::Changed:
        // Follows the finger by moving the snapshot first, because the decision that comes next
        // measures the snapshot's new frame. The decision may in turn take the snapshot out of the
        // collection, which is why the move-out state is tested after it and before any
        // auto-scrolling.
        panTranslationInCollectionView_ = recognizer->translationInView(collectionView());
        // A refused lift made no snapshot: there is nothing to drag.
        if (!currentView_) {
            return;
        }
        currentView_->setCenter(snapshotCenter());
        invalidateLayoutIfNecessary();
        if (cviewMoveState_ == MoveOutInside) {
            checkAutoScroll();
        }
        break;
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        // The pan's end just stops the scrolling; dropping the snapshot is left to the end of the
        // long press.
        invalidatesScrollTimer();
        break;
    default:
        break;
    }
}

// Adds the pan's translation to the resting centre. Once the snapshot has left the collection it
// hangs in a view further up, so the top of the collection's superview is added to y. With a
// resting y of 100, a translation of -250 and a superview top of 64, the result is 100 - 250 + 64
// = -86.
QPointF WQReorderableCollectionViewFlowLayout::snapshotCenter() const {
    QPointF center = currentViewCenter_ + panTranslationInCollectionView_;
    if (cviewMoveState_ == MoveOutOutside && collectionView() && collectionView()->superview()) {
        center.ry() += collectionView()->superview()->frame().top();
    }
    return center;
}

void WQReorderableCollectionViewFlowLayout::checkAutoScroll() {
    CollectionView* view = collectionView();
    const QPointF center = currentView_->center();
    // The bounds move with the scroll offset, so the comparison happens in content coordinates
    // like the snapshot's centre. Scrolled to 200 with a height of 600, the bounds run from 200 to
    // 800, and with bands of 50 a centre above 250 scrolls up and one below 750 scrolls down.
    const QRectF bounds = view->bounds();
    const platform::EdgeInsets& band = scrollingTriggerEdgeInsets_;
    if (scrollDirection() == ScrollDirection::Vertical) {
        if (center.y() < bounds.top() + band.top) {
            setupScrollTimerInDirection(ScrollUp);
        } else if (center.y() > bounds.bottom() - band.bottom) {
            setupScrollTimerInDirection(ScrollDown);
        } else {
            invalidatesScrollTimer();
        }
    } else {
        if (center.x() < bounds.left() + band.left) {
            setupScrollTimerInDirection(ScrollLeft);
        } else if (center.x() > bounds.right() - band.right) {
            setupScrollTimerInDirection(ScrollRight);
        } else {
            invalidatesScrollTimer();
        }
    }
}

// ---- Auto-scrolling ----

void WQReorderableCollectionViewFlowLayout::setupScrollTimerInDirection(
    ScrollingDirection direction) {
    // This is reached on each pan change inside a band. A link already running in the wanted
    // direction is kept, so the scrolling stays even; a change of direction replaces it.
    if (displayLink_ && displayLink_->isValid() && !displayLink_->isPaused()) {
        if (directionOf(*displayLink_) == direction) {
            return;
        }
    }
    invalidatesScrollTimer();
    auto* link = new platform::DisplayLink(
        [this](platform::DisplayLink& frame) { handleScroll(frame); }, this);
    DisplayLinkWQUserInfo::setWQ_userInfo(*link, {{directionKey(), int(direction)}});
    displayLink_ = link;
    link->start();
}

void WQReorderableCollectionViewFlowLayout::invalidatesScrollTimer() {
    if (!displayLink_) {
        return;
    }
    if (!displayLink_->isPaused()) {
        displayLink_->invalidate();
    }
    // Deletion waits for the event loop, since the link may be the one whose callback is running
    // now. Clearing the pointer at once lets a new link be set up straight away.
    displayLink_->deleteLater();
    displayLink_ = nullptr;
}

// Scrolls by one step per frame and stops exactly at the edge. It moves the snapshot's resting
// centre by the same amount, so the snapshot stays under a finger that is holding still. No drop
// decision is taken here; that waits for the next pan change.
void WQReorderableCollectionViewFlowLayout::handleScroll(platform::DisplayLink& link) {
    CollectionView* view = collectionView();
    if (!view) {
        return;
    }
    const int direction = directionOf(link);
    // Whole points once a frame: 5 at the default speed.
    const qreal step = std::round(scrollingSpeed_ / kFramesPerSecond);
    const QPointF offset = view->contentOffset();
    const QSizeF content = view->contentSize();
    const QSizeF frame = view->bounds().size();
    QPointF delta;
    switch (direction) {
    case ScrollUp:
        // The last step is cut short to land on 0: at offset 3 with a step of 5, 3 - 5 is not
        // above 0, so the delta becomes -3.
        delta.setY(offset.y() - step > 0 ? -step : -offset.y());
        break;
    case ScrollDown: {
        // The largest offset, or 0 when the content is shorter than the view. Content of 1000 in a
        // view of 600 gives 400, so at offset 398 a step of 5 shrinks to 2.
        const qreal end = std::max(content.height(), frame.height()) - frame.height();
        delta.setY(offset.y() + step < end ? step : end - offset.y());
        break;
    }
    case ScrollLeft:
        delta.setX(offset.x() - step > 0 ? -step : -offset.x());
        break;
    case ScrollRight: {
        const qreal end = std::max(content.width(), frame.width()) - frame.width();
        delta.setX(offset.x() + step < end ? step : end - offset.x());
        break;
    }
    default:
        return;
    }
    // Must change together with the content offset below, as the snapshot is a subview of the
    // content and would otherwise scroll away from the finger.
    currentViewCenter_ += delta;
    if (currentView_) {
        currentView_->setCenter(snapshotCenter());
    }
    view->setContentOffset(offset + delta);
    placeDeleteView();
}

// ---- The decision on each pan change ----

WQReorderableCollectionViewFlowLayout::MaybeIndexPath
WQReorderableCollectionViewFlowLayout::itemUnderSnapshot() const {
    // The snapshot's centre counts, not the finger, which may have gripped the cell near a corner.
    // Callers make sure that the collection and the snapshot exist.
    const IndexPath under = collectionView()->indexPathForItemAtPoint(currentView_->center());
    return under.isValid() ? MaybeIndexPath(under) : std::nullopt;
}

// Takes the decision for one pan change. Leaving the delete zone or a fold target is checked on
// each change, so the hover look ends promptly, and moving out of the collection comes next.
// Entering the zone, entering a fold target and the live move are throttled, in that order of
// precedence, and at most one of them happens per decision.
void WQReorderableCollectionViewFlowLayout::invalidateLayoutIfNecessary() {
    CollectionView* view = collectionView();
    View* snapshot = currentView_;
    if (!view || !snapshot || !selectedItemIndexPath_) {
        return;
    }
    const IndexPath pressed = *selectedItemIndexPath_;
    const MaybeIndexPath target = itemUnderSnapshot();
    platform::CollectionViewCell* targetCell = target ? view->cellForItem(*target) : nullptr;
    const QRectF s = snapshot->frame();

    // Still over the delete zone?
    if (willInDelete_ && deleteView_ && canDelete(pressed)) {
        const QRectF d = deleteView_->frame();
        const bool over =
            s.center().x() - d.center().x() <= d.width() / 3 &&
            std::abs(s.center().y() - d.center().y()) <= (d.height() + s.height()) / 2;
        if (!over) {
            willInDelete_ = false;
            QPointer<CollectionDeleteView> zone(deleteView_);
            animate(kAnimationSeconds, [this, zone] {
                hoverSnapshot(false);
                if (zone) {
                    zone->setTransform(QTransform());
                    zone->setDeleteState(CollectionDeleteView::DeleteStateNormal);
                }
            });
        }
    }
    // Still on the fold target?
    if (willInFolder_ && canFold(pressed, target)) {
        const QRectF t = targetCell ? targetCell->frame() : QRectF();
        const bool on = targetCell && std::abs(s.center().x() - t.center().x()) <= t.width() / 3 &&
                        std::abs(s.center().y() - t.center().y()) <= t.height() / 3;
        if (!on) {
            willInFolder_ = false;
            const MaybeIndexPath grown = foldTargetIndexPath_;
            // Cleared before the animation, or the next layout pass would put the growth back. The
            // item now under the snapshot and the one that had grown may differ, so both are set
            // back to normal size.
            foldTargetIndexPath_.reset();
            animate(kAnimationSeconds, [this, grown, target] {
                hoverSnapshot(false);
                setFoldTargetScale(target, false);
                if (grown != target) {
                    setFoldTargetScale(grown, false);
                }
            });
        }
    }
    // While the snapshot is above the top edge or outside, the items below it must not react, so a
    // handled move-out step ends the decision here.
    if (canMoveOut(pressed) && stepMoveOut(pressed)) {
        return;
    }

    // At most one decision per throttle period.
    if (panChangeState_) {
        return;
    }
    // Set before permission is asked, so a refused decision uses up its period as well. If a
    // change at 0 ms decides, the changes up to the timer at 500 ms skip this part, and the first
    // one after it decides again. A snapshot held still makes no decision, because no pan change
    // arrives.
    panChangeState_ = true;
    panChangeTimer_ = platform::Timer::scheduled(
        kDecisionThrottleMs, false, [this](platform::Timer&) { changeStateTimerFire(); }, this);
    if (!canMoveTo(pressed, target)) {
        return;
    }
    // Onto the delete zone.
    if (deleteView_ && canDelete(pressed)) {
        const QRectF d = deleteView_->frame();
        if (s.center().x() - d.center().x() <= d.width() / 2 &&
            std::abs(s.center().y() - d.center().y()) <= (d.height() + s.height()) / 3) {
            willInDelete_ = true;
            QPointer<CollectionDeleteView> zone(deleteView_);
            animate(kAnimationSeconds, [this, zone] {
                hoverSnapshot(true);
                if (zone) {
                    zone->setTransform(scaled(kDeleteZoneHoverScale));
                    zone->setDeleteState(CollectionDeleteView::DeleteStateHover);
                }
            });
            return;
        }
    }
    // After a live move the snapshot hangs over its own gap, so the target equals the pressed item
    // and nothing moves again until the snapshot reaches another item.
    if (!target || *target == pressed) {
        return;
    }
    // Onto another item as fold target.
    if (targetCell) {
        const QRectF t = targetCell->frame();
        // Folding takes the middle of a cell, a third of its size to each side of the centre. In a
        // cell of 90 by 120 that is 30 points sideways and 40 up or down; a centre 35 points to
        // the side makes a live move instead. The data source is asked last, once the position
        // fits, and its refusal leads to the live move too.
        if (std::abs(s.center().x() - t.center().x()) <= t.width() / 3 &&
            std::abs(s.center().y() - t.center().y()) <= t.height() / 3 &&
            canFold(pressed, target)) {
            willInFolder_ = true;
            const MaybeIndexPath earlier = foldTargetIndexPath_;
            // Recorded before the animation so that a layout pass in the middle of it keeps the
            // target grown.
            foldTargetIndexPath_ = target;
            animate(kAnimationSeconds, [this, target, earlier] {
                hoverSnapshot(true);
                if (earlier != target) {
                    setFoldTargetScale(earlier, false);
                }
                setFoldTargetScale(target, true);
            });
            return;
        }
    }
    // The live move.
    selectedItemIndexPath_ = target;
    WQReorderableCollectionViewDataSource* answers = dataSource();
    if (answers) {
        // This is the data source's moment to reorder its own data: the batch below makes the
        // collection read the new order. With item 1 dragged onto 4, the item ends at 4 and the
        // former 2, 3 and 4 become 1, 2 and 3.
        answers->itemAtIndexPathWillMoveToIndexPath(view, pressed, *target);
    }
    QPointer<WQReorderableCollectionViewFlowLayout> self(this);
    const IndexPath to = *target;
    view->performBatchUpdates(
        [view, pressed, to] {
            view->deleteItems({pressed});
            view->insertItems({to});
        },
        [self, pressed, to](bool) {
            if (!self || !self->collectionView()) {
                return;
            }
            // Asked for anew, because the data source may have been replaced or removed while the
            // update was animating.
            if (auto* later = self->dataSource()) {
                later->itemAtIndexPathDidMoveToIndexPath(self->collectionView(), pressed, to);
            }
        });
}

// Leads the snapshot out through the top in two stages, from inside to above the top edge and then
// outside. True means that this step has dealt with the pan change and the other decisions are
// skipped. With the content scrolled down there is no way out, as items still lie above the
// visible edge.
bool WQReorderableCollectionViewFlowLayout::stepMoveOut(const IndexPath& pressed) {
    CollectionView* view = collectionView();
    View* snapshot = currentView_;
    if (view->contentOffset().y() > 0) {
        return false;
    }
    switch (cviewMoveState_) {
    case MoveOutInside:
        // The snapshot's top crossed the collection's top edge.
        if (snapshot->frame().top() < 0 && view->superview()) {
            cviewMoveState_ = MoveOutAboveTop;
            // The centre is carried over as plain numbers into the new parent and not converted
            // between coordinate systems.
            const QPointF center = snapshot->center();
            view->superview()->addSubview(snapshot);
            snapshot->setCenter(center);
            return true;
        }
        return false;
    case MoveOutAboveTop:
        // The centre must go beyond -30: at -31 the snapshot leaves, at -30 it stays in this
        // stage. When its top comes back to 0 or lower on the screen, it returns to the collection
        // and ordinary decisions resume.
        if (snapshot->center().y() + kMoveOutDistance < 0) {
            cviewMoveState_ = MoveOutOutside;
            if (auto* answers = dataSource()) {
                answers->willMoveOutItemAtIndexPath(view, pressed);
            }
            // The new parent is three levels above the collection. If the hierarchy is not that
            // deep the snapshot keeps its parent, although the state has changed and the data
            // source has been told.
            View* host = view->superview();
            host = host ? host->superview() : nullptr;
            host = host ? host->superview() : nullptr;
            if (host) {
                const QPointF center = snapshot->center();
                host->addSubview(snapshot);
                snapshot->setCenter(center);
            }
        } else if (snapshot->frame().top() >= 0) {
            cviewMoveState_ = MoveOutInside;
            const QPointF center = snapshot->center();
            view->addSubview(snapshot);
            snapshot->setCenter(center);
        }
        return true;
    default:
        // Once outside there is no way back during the same press; endPress resets the state.
        return true;
    }
}

void WQReorderableCollectionViewFlowLayout::changeStateTimerFire() {
    panChangeState_ = false;
}

// Leaving a hover returns to the lifted scale and not to full size, since the item is still in the
// hand. The snapshot may be gone when this runs, hence the test.
void WQReorderableCollectionViewFlowLayout::hoverSnapshot(bool shrunk) {
    if (currentView_) {
        currentView_->setTransform(scaled(shrunk ? kHoverShrunkScale : kLiftedScale));
        currentView_->setAlpha(shrunk ? kHoverShrunkAlpha : 1);
    }
}

// Sets the visible cell directly so that the change animates, while applyLayoutAttributes holds
// the growth through later passes. A target scrolled out of view has no cell and is skipped.
void WQReorderableCollectionViewFlowLayout::setFoldTargetScale(const MaybeIndexPath& target,
                                                               bool grown) {
    CollectionView* view = collectionView();
    if (!view || !target) {
        return;
    }
    if (platform::CollectionViewCell* cell = view->cellForItem(*target)) {
        cell->setTransform(grown ? scaled(kFoldTargetScale) : QTransform());
    }
}

// ---- The end of the press ----

void WQReorderableCollectionViewFlowLayout::endPress() {
    CollectionView* view = collectionView();
    if (!view) {
        return;
    }
    // Looked up before anything is torn down. A refused press has no snapshot and therefore no
    // target.
    const MaybeIndexPath target = currentView_ ? itemUnderSnapshot() : std::nullopt;
    const MaybeIndexPath pressed = selectedItemIndexPath_;
    // A zone about to receive the drop has to stay, because the animation below moves the snapshot
    // onto it.
    if (!willInDelete_ && canDelete(pressed)) {
        dropDeleteView();
    }
    if (canMoveOut(pressed) && cviewMoveState_ == MoveOutOutside) {
        // The data source takes the snapshot over; the press keeps its item.
        if (auto* answers = dataSource()) {
            answers->didMoveOutItemAtCurrentView(view, currentView_);
        }
        cviewMoveState_ = MoveOutInside;
        return;
    }
    if (!pressed) {
        // An empty snapshot from a press on empty space goes without a word.
        if (currentView_ && currentView_->bounds().isEmpty()) {
            currentView_->removeFromSuperview();
            currentView_ = nullptr;
        }
        return;
    }
    if (auto* answers = delegate()) {
        answers->willEndDraggingItemAtIndexPath(view, this, pressed);
    }
    selectedItemIndexPath_.reset();
    currentViewCenter_ = QPointF();
    // The base class is asked directly, so the positions come without the hiding and growth of the
    // drag. A fold flies to the item under the snapshot; a plain drop flies home to the pressed
    // item, which is the slot of the latest live move.
    const std::optional<LayoutAttributes> landing =
        FlowLayout::layoutAttributesForItem(target ? *target : *pressed);
    const std::optional<LayoutAttributes> home = FlowLayout::layoutAttributesForItem(*pressed);
    // Copied into locals because the animation and its completion need the outcome as it stood at
    // the drop. Delete takes precedence over fold.
    const bool onDelete = willInDelete_;
    // Folding needs an item that takes the fold where the snapshot is let go.
    const bool onFold = willInFolder_ && target && canFold(pressed, target);
    WQReorderableCollectionViewDataSource* answers = dataSource();
    if (answers && onDelete) {
        answers->willDeleteItemAtIndexPath(view, *pressed);
    } else if (answers && onFold) {
        answers->itemAtIndexPathWillFolderToIndexPath(view, *pressed, *target);
    }

    QPointer<View> snapshot(currentView_);
    QPointer<CollectionDeleteView> zone(deleteView_);
    animate(
        kAnimationSeconds,
        [this, snapshot, zone, onDelete, onFold, target, landing, home] {
            if (onDelete && zone) {
                if (snapshot) {
                    snapshot->setTransform(scaled(kDropOnDeleteScale));
                    snapshot->setCenter(zone->center());
                    snapshot->setAlpha(kDroppedAlpha);
                }
            } else if (onFold) {
                if (snapshot) {
                    snapshot->setTransform(scaled(kHoverShrunkScale));
                    if (landing) {
                        snapshot->setCenter(landing->center());
                    }
                    snapshot->setAlpha(kDroppedAlpha);
                }
                // The target stays grown while the snapshot sinks into it. The completion then
                // clears the fold target and invalidates the layout, which brings the plain
                // attributes back.
                setFoldTargetScale(target, true);
            } else {
                if (snapshot) {
                    snapshot->setTransform(QTransform());
                    if (home) {
                        snapshot->setCenter(home->center());
                    }
                    snapshot->setAlpha(1);
                }
                setFoldTargetScale(target, false);
            }
        },
        [self = QPointer<WQReorderableCollectionViewFlowLayout>(this), snapshot, zone, onDelete,
         onFold, pressed, target](bool) {
            // The snapshot is removed before the layout is checked, so it does not stay on screen
            // when the layout was destroyed during the animation.
            if (snapshot) {
                snapshot->removeFromSuperview();
            }
            if (!self) {
                return;
            }
            // A new press may have lifted another snapshot during these 0.3 seconds, and that one
            // must stay current.
            if (self->currentView_ == snapshot) {
                self->currentView_ = nullptr;
            }
            self->foldTargetIndexPath_.reset();
            // With the selected path cleared, this pass shows the pressed cell again, just as its
            // snapshot has gone.
            self->invalidateLayout();
            CollectionView* view = self->collectionView();
            if (!view) {
                return;
            }
            if (auto* answers = self->delegate()) {
                answers->didEndDraggingItemAtIndexPath(view, self, pressed);
            }
            if (onDelete) {
                // The zone fades on its own while the data source is told of the deletion below,
                // without waiting for it.
                animate(
                    kDeleteZoneFadeSeconds,
                    [zone] {
                        if (zone) {
                            zone->setTransform(QTransform());
                            zone->setDeleteState(CollectionDeleteView::DeleteStateNormal);
                            zone->setAlpha(kDroppedAlpha);
                        }
                    },
                    [self, zone](bool) {
                        if (zone) {
                            zone->removeFromSuperview();
                        }
                        // Forgotten only if it is still the zone in use, as a newer press may have
                        // put a different one in its place.
                        if (self && self->deleteView_ == zone) {
                            self->deleteView_ = nullptr;
                        }
                    });
                if (auto* answers = self->dataSource()) {
                    answers->didDeleteItemAtIndexPath(view, *pressed);
                }
            } else if (onFold) {
                if (auto* answers = self->dataSource()) {
                    answers->itemAtIndexPathDidFolderToIndexPath(view, *pressed, *target);
                }
            }
            // The hover flags outlive endPress and are cleared last, after the data source has
            // heard how the drop ended.
            self->willInDelete_ = false;
            self->willInFolder_ = false;
        });
}

// ---- The delete zone ----

qreal WQReorderableCollectionViewFlowLayout::deleteViewBaseY() const {
    if (platform::DeviceProfile::current().isPad()) {
        return platform::Screen::mainScreen().bounds().height() / 2 - kPadDeleteZoneAboveMiddle;
    }
    return kPhoneDeleteZoneY;
}

// The zone is a subview of the scrolling content, so the offset is added to hold it still on
// screen. On a phone scrolled by 300 it goes to 200 + 300 = 500, which is again 200 below the
// visible top.
void WQReorderableCollectionViewFlowLayout::placeDeleteView() {
    if (deleteView_ && collectionView()) {
        RXLayout::resetOriginY(*deleteView_,
                               deleteViewBaseY() + collectionView()->contentOffset().y());
    }
}

// The pointer is cleared too, so the next press on a deletable item builds a new zone.
void WQReorderableCollectionViewFlowLayout::dropDeleteView() {
    if (deleteView_) {
        deleteView_->removeFromSuperview();
        deleteView_ = nullptr;
    }
}

// Places the zone for a scroll offset supplied by the caller, which stands in for the collection's
// own offset and is not added to it.
void WQReorderableCollectionViewFlowLayout::setDeleteOffset(qreal offset) {
    if (deleteView_) {
        RXLayout::resetOriginY(*deleteView_, deleteViewBaseY() + offset);
    }
}

// ---- Answers ----

bool WQReorderableCollectionViewFlowLayout::canMove(const MaybeIndexPath& indexPath) const {
    auto* answers = dataSource();
    return answers ? answers->canMoveItemAtIndexPath(collectionView(), indexPath) : true;
}

bool WQReorderableCollectionViewFlowLayout::canMoveTo(const MaybeIndexPath& from,
                                                      const MaybeIndexPath& to) const {
    auto* answers = dataSource();
    return answers ? answers->itemAtIndexPathCanMoveToIndexPath(collectionView(), from, to) : true;
}

bool WQReorderableCollectionViewFlowLayout::canDelete(const MaybeIndexPath& indexPath) const {
    auto* answers = dataSource();
    return answers && answers->canDeleteItemFromIndexPath(collectionView(), indexPath);
}

bool WQReorderableCollectionViewFlowLayout::canFold(const MaybeIndexPath& from,
                                                    const MaybeIndexPath& to) const {
    auto* answers = dataSource();
    return answers && answers->itemAtIndexPathCanFolderToIndexPath(collectionView(), from, to);
}

bool WQReorderableCollectionViewFlowLayout::canMoveOut(const MaybeIndexPath& indexPath) const {
    auto* answers = dataSource();
    return answers && answers->canMoveItemOutFromCollectionAtIndexPath(collectionView(), indexPath);
}
