// Screenshot entries of dragging on the shelf grid in edit mode: a book lifted and held over
// another book, about to fold the two into a folder, and a book dragged between two items,
// the shelf making room for it. A finger presses, holds and moves on the grid as a user's
// would, on a clock the entry moves by hand; the picture is taken before the finger lifts.

#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ShelfStage.h"

#include "platform/core/Clock.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace shelfdraggingentry {

namespace {

// Long enough for the long press, and for the hover over a target to count.
constexpr qint64 kPressMs = 800;
constexpr qint64 kHoverMs = 700;
constexpr qint64 kStepMs = 16;
constexpr int kMoveSteps = 20;
// The rows of the sample shelf's books: the dragged one and where it goes.
constexpr int kDraggedRow = 2;
constexpr int kTargetRow = 4;

enum class Drop { OntoItem, BetweenItems };

void runClock(platform::ManualClock& clock, qint64 ms) {
    for (qint64 done = 0; done < ms; done += kStepMs) {
        QCoreApplication::processEvents();
        clock.advance(kStepMs);
    }
    QCoreApplication::processEvents();
}

// The centre of the shelf cell in window coordinates; null without the cell.
std::optional<QPointF> cellCentre(LocalBooksVC& shelf, int row) {
    platform::CollectionView* grid = shelf.collectionView();
    platform::CollectionViewCell* cell = grid->cellForItem(platform::IndexPath(1, row));
    if (!cell) {
        return std::nullopt;
    }
    return cell->convertRectToView(cell->bounds(), nullptr).center();
}

void drag(LocalBooksVC& shelf, Drop drop) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::install(clock);
    shelf.onEditPressed();
    runClock(*clock, 500);
    shelf.collectionView()->layoutIfNeeded();
    const auto from = cellCentre(shelf, kDraggedRow);
    const auto onto = cellCentre(shelf, kTargetRow);
    const auto next = cellCentre(shelf, kTargetRow + 1);
    auto* window = qobject_cast<platform::Window*>(shelf.view()->window());
    if (from && onto && next && window) {
        // Over the target's centre it folds; at the edge of two items it moves between them.
        const QPointF to = drop == Drop::OntoItem ? *onto : (*onto + *next) / 2;
        platform::EventInjector fingers(window);
        const int touch = fingers.touchDown(*from);
        runClock(*clock, kPressMs);
        for (int step = 1; step <= kMoveSteps; ++step) {
            fingers.touchMove(touch, *from + (to - *from) * step / kMoveSteps);
            runClock(*clock, kStepMs);
        }
        runClock(*clock, kHoverMs);
    }
    platform::Clock::install(nullptr);
}

QImage overFoldTarget() {
    return shelfstage::shelfPage(shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode,
                                 [](LocalBooksVC& shelf) { drag(shelf, Drop::OntoItem); });
}

QImage betweenItems() {
    return shelfstage::shelfPage(shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode,
                                 [](LocalBooksVC& shelf) { drag(shelf, Drop::BetweenItems); });
}

const bool kRegistered = screenshot::addInBothEditions({
    {"shelf-drag-fold", "A book held over another book in edit mode, about to make a folder",
     overFoldTarget},
    {"shelf-drag-between", "A book dragged between two items in edit mode, the shelf making room",
     betweenItems},
});

} // namespace

} // namespace shelfdraggingentry
