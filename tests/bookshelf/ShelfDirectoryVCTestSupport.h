#pragma once
// What the folder screen tests share: a folder of store books stored for the user nobody
// logged in as (pin ""), a shelf stand-in that records what the folder screen tells it, and
// the folder screen over a tab screen on a window, opened on the test clock.

#include "tests/bookshelf/ShelfEditSupport.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"

#include "platform/views/CollectionView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dirtest {

using Item = ShelfDirectoryVC::Item;
using Items = ShelfDirectoryVC::Items;

inline void advance(qint64 ms) {
    testsupport::processEvents();
    platform::EventInjector::advance(ms);
    testsupport::processEvents();
}

// Folder `dirID` named `name` on the shelf of pin "", holding store books (id, order key);
// its bookItems are all its entries, highest key first, as the shelf fills them.
inline std::shared_ptr<BookshelfDirItem>
storedFolder(quint64 dirID, const QString& name,
             const std::vector<std::pair<qint64, double>>& books) {
    shelfedit::shelveDirectory(qint64(dirID), 1000, name);
    for (const auto& [bookID, key] : books) {
        shelfedit::shelveBook(bookID, key, qint64(dirID));
    }
    RXDBManager& database = RXDBManager::sharedInstance();
    auto dir = database.dirWithID(dirID);
    if (dir) {
        dir->setBookItems(database.bookshelfItemsUnderDir(dirID, 0, shelfedit::kPin));
    }
    return dir;
}

// The stored order key of the store book's entry.
inline double storedKey(qint64 bookID) {
    return datatest::real(
        QStringLiteral("SELECT seq FROM bookshelf WHERE item_type=0 AND item_id=? AND user_pin=''"),
        {bookID});
}

inline QString storedDirName(quint64 dirID) {
    return datatest::text(QStringLiteral("SELECT dirname FROM shelfdir WHERE id=?"), {dirID});
}

inline std::vector<qint64> idsOf(const Items& items) {
    std::vector<qint64> ids;
    for (const Item& item : items) {
        ids.push_back(item->itemID());
    }
    return ids;
}

// The shelf's side of the folder screen: every message in order, with what came with it.
class RecordingShelf : public QObject,
                       public DirectoryFullscreenDelegate,
                       public BookShelfCellDelegate {
public:
    QStringList log;
    Items lastSelection;
    Item movedOutItem;
    QPointer<platform::View> movedOutView;
    Item openedItem;
    BookAtShelfGridCell* openedCell = nullptr;
    std::shared_ptr<BookModel> checkedBook;
    // Runs when the folder says it will close (to see what was stored by then).
    std::function<void()> onWillDismiss;
    // Runs at an item's move out, as the shelf takes it onto the top level.
    std::function<void(const Item&)> onWillMoveOut;
    bool continueOpening = true;

    void checkPreviousErrorsInOpenBookProcess(const std::shared_ptr<BookModel>& book,
                                              const std::function<void()>& continueBlock) override {
        log << QStringLiteral("checkPreviousErrors");
        checkedBook = book;
        if (continueOpening && continueBlock) {
            continueBlock();
        }
    }
    void onEditPressed() override { log << QStringLiteral("onEditPressed"); }
    void willShowDirDetailView(ShelfDirectoryVC*) override { log << QStringLiteral("willShow"); }
    void willDismissDirDetailView(ShelfDirectoryVC*) override {
        log << QStringLiteral("willDismiss");
        if (onWillDismiss) {
            onWillDismiss();
        }
    }
    void didDismissDirView(ShelfDirectoryVC*) override { log << QStringLiteral("didDismiss"); }
    void willOpenDirBookToRead(ShelfDirectoryVC*, BookAtShelfGridCell* cell,
                               const Item& item) override {
        log << QStringLiteral("willOpen");
        openedCell = cell;
        openedItem = item;
    }
    void didSelectItemsInDir(ShelfDirectoryVC*, const Items& selectedItems) override {
        log << QStringLiteral("didSelect");
        lastSelection = selectedItems;
    }
    void willMoveOutDirDetailView(ShelfDirectoryVC*, const Item& item) override {
        log << QStringLiteral("willMoveOut");
        movedOutItem = item;
        if (onWillMoveOut) {
            onWillMoveOut(item);
        }
    }
    void didMoveOutDirDetailView(ShelfDirectoryVC*, platform::View* currentView) override {
        log << QStringLiteral("didMoveOut");
        movedOutView = currentView;
    }
    void didChangePositionInDir(ShelfDirectoryVC*,
                                const std::shared_ptr<BookshelfDirItem>&) override {
        log << QStringLiteral("didChangePosition");
    }
    void didClickShelfCellWithItem(const Item&) override {}
};

// The folder screen over a tab screen filling the window, as the shelf shows it.
struct FolderStage {
    explicit FolderStage(std::shared_ptr<BookshelfDirItem> dir, Items selected = {},
                         bool editing = false) {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        root.view()->setBackgroundColor(QColor(200, 180, 160));
        window.addSubview(root.view());
        screen = new ShelfDirectoryVC(std::move(dir), std::move(selected), &root);
        screen->setDelegate(&shelf);
        screen->setIsEditing(editing);
        root.view()->addSubview(screen->view());
        testsupport::processEvents();
    }
    ~FolderStage() {
        delete screen;
        window.setRootViewController(nullptr);
    }
    FolderStage(const FolderStage&) = delete;
    FolderStage& operator=(const FolderStage&) = delete;

    // Opens the folder and lets the opening and the header's build end.
    void open() {
        screen->showInView(root.view());
        advance(ShelfDirectoryVC::kHeaderDelayMs);
        advance(100);
    }
    platform::CollectionView* grid() const { return screen->collectionView(); }
    Item itemAt(int row) const { return screen->dirItem()->bookItems()->at(std::size_t(row)); }
    static platform::IndexPath path(int row) { return platform::IndexPath::forItem(row, 0); }

    RecordingShelf shelf;
    platform::Window window;
    platform::ViewController root;
    QPointer<ShelfDirectoryVC> screen;
};

} // namespace dirtest
