#pragma once
// What the drag tests share: a collection of numbered 100 x 100 items (three to a row, 10
// apart) on the reorderable layout, whose data source and delegate answer as a test sets them
// and log what they are told; the collection sits in a container 100 points down its window,
// two views below the window's content, so a snapshot can leave it. Touches go through the
// window on the test clock.

#include "src/controller/bookshelf/WQReorderableCollectionViewDataSource.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDelegateFlowLayout.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "tests/support/TestEnvironment.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/EventInjector.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace reordertest {

using platform::CollectionView;
using platform::EventInjector;
using platform::IndexPath;
using platform::View;
using OptionalPath = std::optional<IndexPath>;

inline const QString kCell = QStringLiteral("cell");
// The collection's top in its window.
constexpr qreal kContainerTop = 100;
// The default press duration is 0.5 s; every animation of a drag takes 0.3 s.
constexpr qint64 kPressMs = 600;
constexpr qint64 kAnimationMs = 300;
constexpr qint64 kThrottleMs = 500;

// What a press on the item that ends in a plain drop logs at its end.
inline QStringList plainEnd(int item) {
    return {QStringLiteral("willEnd %1").arg(item), QStringLiteral("didEnd %1").arg(item)};
}

inline QString pathText(const OptionalPath& path) {
    return path ? QString::number(path->item()) : QStringLiteral("-");
}

// Numbered items; the drag's answers are set by the test, its reports logged.
class DragItems : public platform::CollectionViewDataSource,
                  public platform::CollectionViewDelegate,
                  public WQReorderableCollectionViewDataSource,
                  public WQReorderableCollectionViewDelegateFlowLayout {
public:
    std::vector<int> items;
    QStringList log;
    QStringList questions;
    bool movable = true;
    bool movableTo = true;
    bool deletable = false;
    bool foldable = false;
    bool movableOut = false;
    QPointer<View> movedOutView;

    int numberOfItems(CollectionView*, int) override { return int(items.size()); }
    platform::CollectionViewCell* cellForItem(CollectionView* view,
                                              const IndexPath& path) override {
        return view->dequeueReusableCell(kCell, path);
    }

    void itemAtIndexPathWillMoveToIndexPath(CollectionView*, const IndexPath& from,
                                            const IndexPath& to) override {
        log << QStringLiteral("willMove %1>%2").arg(from.item()).arg(to.item());
        const int item = items[from.item()];
        items.erase(items.begin() + from.item());
        items.insert(items.begin() + to.item(), item);
    }
    void itemAtIndexPathDidMoveToIndexPath(CollectionView*, const IndexPath& from,
                                           const IndexPath& to) override {
        log << QStringLiteral("didMove %1>%2").arg(from.item()).arg(to.item());
    }
    bool canMoveItemAtIndexPath(CollectionView*, const OptionalPath& path) override {
        questions << QStringLiteral("canMove ") + pathText(path);
        return movable;
    }
    bool canDeleteItemFromIndexPath(CollectionView*, const OptionalPath&) override {
        return deletable;
    }
    bool itemAtIndexPathCanMoveToIndexPath(CollectionView*, const OptionalPath&,
                                           const OptionalPath&) override {
        return movableTo;
    }
    // Like the shelf: only onto an item.
    bool itemAtIndexPathCanFolderToIndexPath(CollectionView*, const OptionalPath&,
                                             const OptionalPath& to) override {
        return foldable && to.has_value();
    }
    void willDeleteItemAtIndexPath(CollectionView*, const IndexPath& path) override {
        log << QStringLiteral("willDelete %1").arg(path.item());
    }
    void didDeleteItemAtIndexPath(CollectionView*, const IndexPath& path) override {
        log << QStringLiteral("didDelete %1").arg(path.item());
    }
    void itemAtIndexPathWillFolderToIndexPath(CollectionView*, const IndexPath& from,
                                              const IndexPath& to) override {
        log << QStringLiteral("willFold %1>%2").arg(from.item()).arg(to.item());
    }
    void itemAtIndexPathDidFolderToIndexPath(CollectionView*, const IndexPath& from,
                                             const IndexPath& to) override {
        log << QStringLiteral("didFold %1>%2").arg(from.item()).arg(to.item());
    }
    bool canMoveItemOutFromCollectionAtIndexPath(CollectionView*, const OptionalPath&) override {
        return movableOut;
    }
    void willMoveOutItemAtIndexPath(CollectionView*, const IndexPath& path) override {
        log << QStringLiteral("willMoveOut %1").arg(path.item());
    }
    void didMoveOutItemAtCurrentView(CollectionView*, View* view) override {
        log << QStringLiteral("didMoveOut");
        movedOutView = view;
    }

    void willBeginDraggingItemAtIndexPath(CollectionView*, platform::CollectionViewLayout*,
                                          const OptionalPath& path) override {
        log << QStringLiteral("willBegin ") + pathText(path);
    }
    void didBeginDraggingItemAtIndexPath(CollectionView*, platform::CollectionViewLayout*,
                                         const OptionalPath& path) override {
        log << QStringLiteral("didBegin ") + pathText(path);
    }
    void willEndDraggingItemAtIndexPath(CollectionView*, platform::CollectionViewLayout*,
                                        const OptionalPath& path) override {
        log << QStringLiteral("willEnd ") + pathText(path);
    }
    void didEndDraggingItemAtIndexPath(CollectionView*, platform::CollectionViewLayout*,
                                       const OptionalPath& path) override {
        log << QStringLiteral("didEnd ") + pathText(path);
    }
};

struct DragStage {
    explicit DragStage(int count = 60) {
        for (int i = 0; i < count; ++i) {
            data.items.push_back(i);
        }
        window.makeKeyAndVisible();
        outer = new View(window.bounds());
        window.addSubview(outer);
        auto* host = new View(window.bounds());
        outer->addSubview(host);
        container = new View(QRectF(0, kContainerTop, 320, 480));
        host->addSubview(container);
        layout = new WQReorderableCollectionViewFlowLayout();
        layout->setItemSize(QSizeF(100, 100));
        view = new CollectionView(QRectF(0, 0, 320, 480), layout);
        view->registerClass(kCell, [] {
            auto* cell = new platform::CollectionViewCell(QRectF());
            cell->setBackgroundColor(Qt::darkCyan);
            return cell;
        });
        view->setDataSource(&data);
        view->setDelegate(&data);
        container->addSubview(view);
        view->layoutIfNeeded();
        injector = EventInjector(&window);
    }
    ~DragStage() {
        view->setDataSource(nullptr);
        view->setDelegate(nullptr);
    }

    static void advance(qint64 ms) {
        EventInjector::advance(ms);
        testsupport::processEvents();
    }
    // The item's centre in window coordinates.
    QPointF centerOf(int item) const {
        const auto attributes = view->layoutAttributesForItem(IndexPath(0, item));
        return view->convertPointToView(attributes ? attributes->center() : QPointF(), nullptr);
    }
    // Holds a finger at `point` until the long press has begun.
    void press(const QPointF& point) {
        start = point;
        touch = injector.touchDown(point);
        advance(kPressMs);
    }
    // Presses the item and lets the lift animation end.
    void lift(int item) {
        press(centerOf(item));
        advance(kAnimationMs);
    }
    // Moves the finger to `translation` from where it came down.
    void dragTo(const QPointF& translation) { injector.touchMove(touch, start + translation); }
    void release() { injector.touchUp(touch); }
    // Lets go and lets the drop animation end; what was logged after the lift.
    QStringList drop() {
        release();
        advance(kAnimationMs);
        return data.log.mid(2);
    }
    platform::CollectionViewCell* cell(int item) const {
        return view->cellForItem(IndexPath(0, item));
    }

    DragItems data;
    platform::Window window;
    EventInjector injector;
    QPointer<View> outer;
    QPointer<View> container;
    QPointer<WQReorderableCollectionViewFlowLayout> layout;
    QPointer<CollectionView> view;
    QPointF start;
    int touch = -1;
};

} // namespace reordertest
