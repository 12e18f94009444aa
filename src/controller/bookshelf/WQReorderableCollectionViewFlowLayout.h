#pragma once
// The layout of the shelf grid and of an open folder: a flow layout on which a long press
// lifts an item, a pan drags a snapshot of it (the items reorder live, the collection scrolls
// by itself near its edges) and the drop lands it at a new place, on another item to fold the
// two together, on a delete zone, or, in a folder, out of the collection. It owns no data: it
// asks the collection view's data source (WQReorderableCollectionViewDataSource) and tells it
// and the delegate (WQReorderableCollectionViewDelegateFlowLayout) what happens. Main thread.

#include "platform/core/EdgeInsets.h"
#include "platform/views/FlowLayout.h"

#include <QtCore/QPointer>

namespace platform {
class LongPressGestureRecognizer;
class PanGestureRecognizer;
} // namespace platform

class WQReorderableCollectionViewFlowLayout : public platform::FlowLayout {
    Q_OBJECT

public:
    // The display link's user-info key holding the auto-scroll direction.
    static constexpr char kScrollingDirectionKey[] = "WQScrollingDirection";
    enum ScrollingDirection : int {
        ScrollNone = 0,
        ScrollUp = 1,
        ScrollDown = 2,
        ScrollLeft = 3,
        ScrollRight = 4
    };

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
    // Puts the delete zone's top at its base y plus `offset`.
    void setDeleteOffset(qreal offset);

private:
    qreal scrollingSpeed_ = 300;
    platform::EdgeInsets scrollingTriggerEdgeInsets_{50, 50, 50, 50};
    QPointer<platform::LongPressGestureRecognizer> longPressGestureRecognizer_;
    QPointer<platform::PanGestureRecognizer> panGestureRecognizer_;
};
