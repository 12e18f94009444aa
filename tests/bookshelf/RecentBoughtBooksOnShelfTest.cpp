// Books the reader bought today on another device arrive on the shelf once the synchroniser
// announces them, and are recorded as taken in.

#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/data/BookshelfItem.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/PropertyList.h"
#include "platform/net/HttpClient.h"

#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace recentboughtbooksonshelftest {

namespace {

// The sign-in, the order and the installed provider must all use this one name, or the order would
// belong to another reader than the shelf's.
const QString kReader = QStringLiteral("today-buyer");

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

// This reads the saved file and not the manager's memory, so it turns true only after the id has
// been written to disk.
bool handled(qint64 bookID) {
    const QVariantList ids =
        platform::PropertyList::readFile(BookshelfSyncManager::handledRBBookIDsSavedPath())
            .toList();
    return ids.contains(QVariant(bookID));
}

TEST(RecentBoughtBooksOnShelf, BooksBoughtTodayArriveOnTheShelf) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    platform::HttpRequest signIn(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
        platform::HttpMethod::Post);
    signIn.addFormField(QStringLiteral("user_name"), kReader);
    ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode, 200);
    const qint64 bought = 9301;
    // The order is on the server before the shelf is loaded and the check is made.
    ASSERT_GT(server.addOrder(
                  {kReader, bought, QString::fromUtf8("今日新书"), QString::fromUtf8("某人")}),
              0);

    shelftest::logIn(kReader);
    UserPinProvider::install(std::make_shared<Reader>());
    shelftest::ShownShelf shown;
    shown.load();
    LocalBooksVC* shelf = shown.shelf;
    BookshelfSyncManager::sharedInstance().checkRecentBoughtBooks();
    // The check answers later, over the network, so the shelf is polled for up to ten seconds.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return LocalBooksVC::idxOfEbookWithID(bought, shelf->allItems()) !=
                   LocalBooksVC::kNotFound;
        },
        10000));
    // The position is looked up afresh, as it may change while the shelf is being filled.
    const auto& item = shelf->allItems()[LocalBooksVC::idxOfEbookWithID(bought, shelf->allItems())];
    EXPECT_EQ(item->itemType(), BookshelfItem::TypeBook);
    // Arrival on the shelf does not prove that the id has been saved, so the record gets a wait of
    // its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled(bought); }, 10000));

    // The provider is installed for the whole process and is taken out so that later cases do not
    // run as this reader.
    UserPinProvider::install(nullptr);
}

} // namespace

} // namespace recentboughtbooksonshelftest
