#pragma once
// The layout of the shelf grid and of an open folder: a flow layout on which a long press
// lifts an item, a pan drags a snapshot of it (the items reorder live, the collection scrolls
// by itself near its edges) and the drop lands it at a new place, on another item to fold the
// two together, on a delete zone, or, in a folder, out of the collection. It owns no data: it
// asks the collection view's data source (WQReorderableCollectionViewDataSource) and tells it
// and the delegate (WQReorderableCollectionViewDelegateFlowLayout) what happens. Main thread:
// the recognizers' actions, the auto-scroll frames, the decision throttle and the animations.

#include "platform/core/EdgeInsets.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/IndexPath.h"
#include "platform/views/LayoutAttributes.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class CollectionView;
class DisplayLink;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class Timer;
class View;
} // namespace platform

class CollectionDeleteView;
class WQReorderableCollectionViewDataSource;
class WQReorderableCollectionViewDelegateFlowLayout;

class WQReorderableCollectionViewFlowLayout : public platform::FlowLayout,
                                              public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    using MaybeIndexPath = std::optional<platform::IndexPath>;

    // The display link's user-info key holding the auto-scroll direction.
    static constexpr char kScrollingDirectionKey[] = "WQScrollingDirection";
    enum ScrollingDirection : int {
        ScrollNone = 0,
        ScrollUp = 1,
        ScrollDown = 2,
        ScrollLeft = 3,
        ScrollRight = 4
    };
    // Where the dragged snapshot is: inside the collection, above its top edge, or out of it.
    enum MoveOutState : int { MoveOutInside = 0, MoveOutAboveTop = 1, MoveOutOutside = 2 };

    explicit WQReorderableCollectionViewFlowLayout(QObject* parent = nullptr);
    ~WQReorderableCollectionViewFlowLayout() override;

    // Points per second of auto-scrolling (300 by default).
    qreal scrollingSpeed() const { return scrollingSpeed_; }
    void setScrollingSpeed(qreal speed) { scrollingSpeed_ = speed; }
    // The band inside the visible bounds that starts auto-scrolling (50 on every side).
    platform::EdgeInsets scrollingTriggerEdgeInsets() const { return scrollingTriggerEdgeInsets_; }
    void setScrollingTriggerEdgeInsets(const platform::EdgeInsets& insets) {
        scrollingTriggerEdgeInsets_ = insets;
    }
    // The recognizers the layout installs on its collection view (null before that).
    platform::LongPressGestureRecognizer* longPressGestureRecognizer() const;
    platform::PanGestureRecognizer* panGestureRecognizer() const;
    // The collection view's own data source and delegate as the drag sees them; null when the
    // collection has none or they do not answer drags. Not stored.
    WQReorderableCollectionViewDataSource* dataSource() const;
    WQReorderableCollectionViewDelegateFlowLayout* delegate() const;
    // Puts the delete zone's top at its base y plus `offset`.
    void setDeleteOffset(qreal offset);

    // What a drag shows now, for the screens around it: the pressed item (kept from the
    // press's start to its end), the dragged snapshot and the delete zone (null when none).
    MaybeIndexPath selectedItemIndexPath() const { return selectedItemIndexPath_; }
    platform::View* currentView() const;
    CollectionDeleteView* deleteView() const;

    // The flow's attributes; the pressed item's cell is hidden behind the snapshot.
    std::vector<platform::LayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<platform::LayoutAttributes>
    layoutAttributesForItem(const platform::IndexPath& indexPath) const override;

    // ---- GestureRecognizerDelegate (of its own two recognizers) ----
    // The pan may begin only while an item is pressed.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    // The long press and the pan recognise together.
    bool
    gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer* recognizer,
                                                   platform::GestureRecognizer* other) override;

private:
    void setDefaults();
    void setupCollectionView();
    void removeRecognizers();
    void applyLayoutAttributes(platform::LayoutAttributes& attributes) const;

    // The press, the pan and the system cancelling the pan.
    void handleLongPressGesture(platform::LongPressGestureRecognizer* recognizer);
    void handlePanGesture(platform::PanGestureRecognizer* recognizer);
    void handleApplicationWillResignActive();
    void beginPress(const QPointF& location);
    void liftSnapshot(const MaybeIndexPath& indexPath);
    void endPress();

    // Auto-scrolling.
    void checkAutoScroll();
    void setupScrollTimerInDirection(ScrollingDirection direction);
    void handleScroll(platform::DisplayLink& link);
    void invalidatesScrollTimer();

    // The decision on each pan change.
    void invalidateLayoutIfNecessary();
    bool stepMoveOut(const platform::IndexPath& pressed);
    void changeStateTimerFire();
    void hoverSnapshot(bool shrunk);
    void setFoldTargetScale(const MaybeIndexPath& target, bool grown);

    // The delete zone.
    qreal deleteViewBaseY() const;
    void placeDeleteView();
    void dropDeleteView();

    QPointF snapshotCenter() const;
    MaybeIndexPath itemUnderSnapshot() const;

    // The data source's answers, with the defaults of an unanswered question.
    bool canMove(const MaybeIndexPath& indexPath) const;
    bool canMoveTo(const MaybeIndexPath& from, const MaybeIndexPath& to) const;
    bool canDelete(const MaybeIndexPath& indexPath) const;
    bool canFold(const MaybeIndexPath& from, const MaybeIndexPath& to) const;
    bool canMoveOut(const MaybeIndexPath& indexPath) const;

    qreal scrollingSpeed_ = 300;
    platform::EdgeInsets scrollingTriggerEdgeInsets_{50, 50, 50, 50};
    QPointer<platform::LongPressGestureRecognizer> longPressGestureRecognizer_;
    QPointer<platform::PanGestureRecognizer> panGestureRecognizer_;

    // Drag state.
    MaybeIndexPath selectedItemIndexPath_;
    QPointer<platform::View> currentView_;
    QPointF currentViewCenter_;
    QPointF panTranslationInCollectionView_;
    QPointer<platform::DisplayLink> displayLink_;
    QPointer<CollectionDeleteView> deleteView_;
    bool willInDelete_ = false;
    bool willInFolder_ = false;
    // The cell grown as fold target: its attributes keep the growth through layout passes.
    MaybeIndexPath foldTargetIndexPath_;
    bool panChangeState_ = false;
    std::shared_ptr<platform::Timer> panChangeTimer_;
    int cviewMoveState_ = MoveOutInside;
};
