#pragma once
// What the shelf screen tests share: a logged-in reader, store books and imported documents
// put in the database and in Documents, and the shelf screen on a window, loaded on the test
// clock.

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"

#include "platform/core/Paths.h"
#include "platform/views/CollectionView.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <memory>

namespace shelftest {

inline constexpr char kReader[] = "reader";

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void logIn(const QString& pin = QString::fromLatin1(kReader)) {
    auto user = std::make_shared<QVUserModel>();
    user->setUserPin(pin);
    UserManager::sharedUserManager().setCurrentLoginUser(user);
    datatest::setCurrentUserPin(pin);
}

// A store book of the reader, not yet stored.
inline std::shared_ptr<BookModel> storeBook(qint64 id, const QString& title = {},
                                            qint32 source = BookModel::SourceBought) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setBookSource(source);
    book->setUserPin(QString::fromLatin1(kReader));
    book->setOrderID(QStringLiteral("order-%1").arg(id));
    book->setTitle(title.isEmpty() ? QStringLiteral("Book %1").arg(id) : title);
    book->setBookFormat(BookModel::FormatEPUB);
    return book;
}

// Puts a file into Documents; the shelf registers it as a document when it looks.
inline void putDocumentFile(const QString& name, const QByteArray& bytes = "not read here") {
    QDir().mkpath(platform::Paths::documents());
    QFile file(QDir(platform::Paths::documents()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The shelf screen in the window's root, its view loaded.
struct ShownShelf {
    ShownShelf() {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
        shelf = new LocalBooksVC(&root);
        root.addChildViewController(shelf);
        shelf->view()->setFrame(window.bounds());
        root.view()->addSubview(shelf->view());
        shelf->didMoveToParentViewController(&root);
        testsupport::processEvents();
    }
    ~ShownShelf() {
        delete shelf;
        window.setRootViewController(nullptr);
    }
    // Loads the shelf as its first appearance does and lets the background fill land.
    void load() {
        shelf->setupBooksData();
        EXPECT_TRUE(testsupport::waitUntil([this] { return detailsFilled(); }));
        settle(300);
    }
    // Looks for new files in Documents until the shelf holds `count` items (the load's own
    // look may be the one that finds them).
    bool findDocuments(std::size_t count) {
        shelf->findLocalDocuments();
        return testsupport::waitUntil([&] {
            testsupport::processEvents();
            if (shelf->allItems().size() < count &&
                !RXDBManager::sharedInstance().isIteratingDocuments()) {
                shelf->findLocalDocuments();
            }
            return shelf->allItems().size() >= count;
        });
    }
    bool detailsFilled() const {
        for (const auto& item : shelf->allItems()) {
            if (!item->book() && !item->dirObj()) {
                return false;
            }
        }
        return true;
    }
    static void settle(qint64 ms = 0) {
        testsupport::processEvents();
        if (ms > 0) {
            testsupport::testClock().advance(ms);
        }
        testsupport::processEvents();
    }
    platform::Window window;
    platform::ViewController root;
    QPointer<LocalBooksVC> shelf;
};

} // namespace shelftest
