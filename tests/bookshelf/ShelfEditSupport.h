#pragma once
// A shelf screen over a seeded database, shown in a tab of a tab bar the way the app shows it,
// for the tests of editing, deleting and the download and unpacking events. Nobody ever logged
// in on the test device, so the shelf is the one of pin "".

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/views/ViewControllerTestSupport.h"

#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/download/EpubUnZipperManager.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TabBarController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace shelfedit {

inline const QString kPin = QStringLiteral("");
inline const QString kOtherPin = QStringLiteral("bob");

// A store book of `pin` (its row only).
inline void addBook(qint64 bookID, const QString& pin = kPin, qint32 format = BookModel::FormatEPUB,
                    const QString& coverURL = QString(), qint32 source = BookModel::SourceBought) {
    ASSERT_TRUE(datatest::exec(
        QStringLiteral("INSERT INTO ebook (book_id, user_pin, title, book_format, book_source, "
                       "cover_url) VALUES (?, ?, ?, ?, ?, ?)"),
        {bookID, pin, QStringLiteral("Book %1").arg(bookID), format, source, coverURL}));
}

// A shelf entry of the user: a higher `seq` shows first; `dirID` 0 is the top level.
inline void addEntry(qint64 type, qint64 id, double seq, qint64 dirID = 0,
                     const QVariant& accessTime = QVariant(), const QString& pin = kPin) {
    ASSERT_TRUE(datatest::exec(
        QStringLiteral("INSERT INTO bookshelf (item_type, item_id, seq, dirid, user_pin, "
                       "access_time) VALUES (?, ?, ?, ?, ?, ?)"),
        {type, id, seq, dirID, pin, accessTime}));
}

// A store book on the shelf.
inline void shelveBook(qint64 bookID, double seq, qint64 dirID = 0,
                       qint32 format = BookModel::FormatEPUB) {
    addBook(bookID, kPin, format);
    addEntry(BookshelfItem::TypeBook, bookID, seq, dirID);
}

// A folder on the shelf with its entry.
inline void shelveDirectory(qint64 dirID, double seq, const QString& name = QStringLiteral("F")) {
    ASSERT_TRUE(datatest::exec(
        QStringLiteral(
            "INSERT INTO shelfdir (id, dirname, create_dt, user_pin) VALUES (?, ?, 0, ?)"),
        {dirID, name, kPin}));
    addEntry(BookshelfItem::TypeDirectory, dirID, seq);
}

// An imported file under Documents, registered as a document; its id.
inline qint64 importDocument(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(platform::Paths::documents());
    const QString path = platform::Paths::documents() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return 0;
    }
    file.close();
    const qint64 documentID = datatest::manager().addDocumentToShelf(QUrl::fromLocalFile(path));
    datatest::manager().updateUserDocument(documentID, kPin);
    return documentID;
}

// Counts the posts of a notification and keeps the last one while it lives.
class PostRecorder {
public:
    explicit PostRecorder(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromUtf8(name), nullptr, [this](const platform::Notification& posted) {
                  ++count;
                  last = posted;
              })) {}
    int count = 0;
    platform::Notification last;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// The shelf screen in the first tab of a tab bar, loaded.
struct Shelf {
    platform::TabBarController* tabs = new platform::TabBarController();
    QPointer<LocalBooksVC> screen = new LocalBooksVC();
    std::unique_ptr<platform::Window> window;

    Shelf() {
        tabs->setViewControllers({new platform::NavigationController(screen)});
        window = controllertest::showWindow(tabs);
        screen->setupBooksData();
        // The detail fill runs in the background and hands its results to the main queue.
        testsupport::waitUntil([&] {
            return std::all_of(screen->allItems().begin(), screen->allItems().end(),
                               [](const LocalBooksVC::Item& item) {
                                   return item->book() != nullptr || item->dirObj() != nullptr;
                               });
        });
        settle();
    }
    ~Shelf() {
        // Work left on other threads writes to this case's database: it ends first.
        EpubUnZipperManager::sharedInstance().unzippedQueue().waitUntilAllOperationsAreFinished();
        // The look for new documents of an empty shelf runs on the background queue: a block
        // queued after it starts after it.
        auto started = std::make_shared<std::atomic<bool>>(false);
        platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)
            ->async([started] { *started = true; });
        testsupport::waitUntil([&] { return started->load(); });
        testsupport::waitUntil([] { return !datatest::manager().isIteratingDocuments(); });
        testsupport::processEvents();
        window->setRootViewController(nullptr);
        delete tabs;
        testsupport::processEvents();
    }
    Shelf(const Shelf&) = delete;
    Shelf& operator=(const Shelf&) = delete;

    static void settle(qint64 ms = 1000) { controllertest::settle(ms); }

    platform::CollectionView* collection() const { return screen->collectionView(); }

    // The entry of the store book or document on the shelf, or null.
    LocalBooksVC::Item book(qint64 bookID) const {
        return entry(LocalBooksVC::idxOfEbookWithID(bookID, screen->allItems()));
    }
    LocalBooksVC::Item document(qint64 documentID) const {
        return entry(LocalBooksVC::idxOfDocumentWithID(documentID, screen->allItems()));
    }

    // Selects grid rows in edit mode as taps do.
    void select(std::initializer_list<int> rows) {
        for (const int row : rows) {
            collection()->selectItem(platform::IndexPath::forItem(row, 1), false, 0);
        }
        screen->refreshBatchDelView();
    }

    // The phone's batch bar delete and move buttons, or null.
    platform::Button* batchDeleteButton() const { return buttonTitled(tabs->view(), "删除"); }
    platform::Button* batchMoveButton() const { return buttonTitled(tabs->view(), "移动到"); }

    // The title of the edit bar's select-all item; "" without one.
    QString selectAllTitle() const {
        platform::ViewController* parent = screen->parentViewController();
        const auto items = parent->navigationItem()->leftBarButtonItems();
        if (items.empty()) {
            return QString();
        }
        auto* button = qobject_cast<platform::Button*>(items.back()->customView());
        return button != nullptr ? button->currentTitle() : QString();
    }

    // The dialog shown last, or null.
    QVOptionalToastView* shownDialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }

private:
    // The first button titled `title` in the tree of `view`, depth first.
    static platform::Button* buttonTitled(platform::View* view, const char* title) {
        if (auto* button = qobject_cast<platform::Button*>(view);
            button != nullptr && button->currentTitle() == QString::fromUtf8(title)) {
            return button;
        }
        for (platform::View* subview : view->subviews()) {
            if (platform::Button* found = buttonTitled(subview, title)) {
                return found;
            }
        }
        return nullptr;
    }

    LocalBooksVC::Item entry(qint64 index) const {
        return index == LocalBooksVC::kNotFound ? nullptr : screen->allItems()[size_t(index)];
    }
};

} // namespace shelfedit
