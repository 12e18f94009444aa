// Bookmark and reading-position synchronisation against the store server's notes gateway:
// the request of a book, when a position is due, failures that change nothing, deletions
// that go or come back, replies of documents bound to nothing here, and two quick starts.

#include "src/notes/BookmarkManager.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadBookmark.h"
#include "src/data/UserPinProvider.h"
#include "src/notes/BookmarkSyncDAO.h"

#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace bookmarksynctest {

namespace {

// The value itself is not used; initialising it registers the reset before any test runs. SetUp()
// forces a network state on the shared object and TearDown() leaves it there, so this reset is
// what gives the real state back.
const bool registered = testsupport::addProcessReset(
    [] { platform::Reachability::shared().setOverride(std::nullopt); });

// The same name stands as a literal in the SQL that binds a document further down. Change both
// together, or that binding belongs to another user.
const QString kPin = QStringLiteral("alice");

// Makes the code under test see the same user as the saved rows and the server session. If these
// three differed, a sync would not find the rows.
class Pin : public UserPinProvider {
public:
    QString currentUserPin() const override { return kPin; }
};

// Turns the char constants of the classes into map keys and names. It reads Latin-1, so it suits
// plain ASCII only; Chinese text has to use QStringLiteral.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

RXDBManager& db() {
    return RXDBManager::sharedInstance();
}

qint64 seconds(const QDateTime& date) {
    return date.toSecsSinceEpoch();
}

// An empty order id stands for a book without one, and the request then leaves that field out. The
// user is not set here; a test that saves the book to the shelf has to set it first.
std::shared_ptr<BookModel> storeBook(qint64 bookID, const QString& orderID = QString()) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    book->setOrderID(orderID);
    book->setBookFormat(BookModel::FormatEPUB);
    return book;
}

// Saves a bookmark that the server does not know yet, so it counts as one to push. The row id is
// written back into the object, which lets a test address exactly this row. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
std::shared_ptr<ReadBookmark> localBookmark(qint64 bookID, const QString& itemRef, qint64 para) {
    auto bookmark = ReadBookmark::init();
    bookmark->setBookID(bookID);
    bookmark->setUserPin(kPin);
    bookmark->setChapterItemRef(itemRef);
    bookmark->setParaIdx(para);
    bookmark->setChapterTitle(QStringLiteral("第一章"));
    bookmark->setDigest(QStringLiteral("开头"));
    bookmark->setUpdatedAt(testsupport::testClock().now());
    bookmark->setBookmarkID(db().saveBookmarkToDB(*bookmark));
    EXPECT_GT(bookmark->bookmarkID(), 0u);
    return bookmark;
}

// The place is the same for every book, and only the time varies. A failed ASSERT leaves this
// helper but not the test that called it.
void saveProgress(qint64 bookID, const QDateTime& time) {
    EBookReadProgress progress;
    progress.setEbookID(bookID);
    progress.setUserPin(kPin);
    progress.setChapterItemRef(QStringLiteral("c3"));
    progress.setParaIdx(5);
    progress.setOffsetInPara(7);
    // A quarter has an exact binary form, so it survives the change from float to double and can
    // be compared for equality later.
    progress.setPercentInBook(0.25f);
    progress.setUpdateTime(time);
    ASSERT_TRUE(db().saveReadProgressToDatabase(progress));
}

// The condition is pasted into the statement, while values go in as bound arguments. Passing "1"
// counts the whole table, rows flagged as deleted included.
qint64 rows(const QString& where, const QVariantList& arguments = {}) {
    qint64 count = 0;
    db().dbQueue()->inDatabase([&](KQDatabase& database) {
        count = database.longForQuery(
            QStringLiteral("SELECT COUNT(*) FROM bookmark WHERE ") + where, arguments);
    });
    return count;
}

// Runs the real manager against a local store server. SetUp() signs the user in and records the
// finished and failed notices; a test then prepares the database and the server, calls start(),
// waits with outcome(), and compares the notice, the logged request and the rows. A test that
// loops over cases must empty the recorded notices and the request log itself, or the next case
// reads the results of the last.
class BookmarkSync : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here keeps the test body from running, so a server that did not start
        // shows its own error instead of a row of timeouts.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        UserPinProvider::install(std::make_shared<Pin>());
        // Pretends there is a Wi-Fi connection, so the outcome does not depend on the network of
        // the machine running the tests.
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        // The cookie store is shared by the process. Emptying it first leaves the sign-in below as
        // the only session.
        platform::CookieStore::shared().deleteAllCookies();
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(server_.signIn(kPin));
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server_.httpsUrl());
        auto& center = platform::NotificationCenter::defaultCenter();
        // Failures are recorded as well as successes, so a failed sync ends the wait in outcome()
        // at once and can then be told apart by name.
        for (const char* name : {BookmarkManager::kBookmarkSyncFinishedNotification,
                                 BookmarkManager::kBookmarkSyncFailedNotification}) {
            tokens_.push_back(center.addObserver(key(name), nullptr, [this](const auto& posted) {
                posts_.push_back(
                    {posted.name,
                     posted.userInfo.value(key(BookmarkSyncDAO::kSyncTypeKey)).toInt()});
            }));
        }
    }
    void TearDown() override {
        // The callbacks write to the list of posts, which is destroyed before the tokens are.
        // Dropping the tokens here ends their use while that list still exists.
        tokens_.clear();
        platform::CookieStore::shared().deleteAllCookies();
    }

    void start(qint32 type, const std::shared_ptr<BookModel>& book) {
        BookmarkManager::sharedInstance().startSyncWithSyneType(type, book);
    }
    // Waits for the outcome of the synchronisation started last.
    bool outcome(std::size_t count = 1) {
        // Counts all notices since the list was last emptied, not only those of the latest start.
        // With an old notice left in it, the wait would end at once.
        return testsupport::waitUntil([&] { return posts_.size() >= count; }, 15000);
    }
    bool finished(qint32 type) const {
        // Demands exactly one notice, not at least one. A second outcome, even a good one, makes
        // this false, and the test of two quick starts depends on that.
        return posts_.size() == 1 &&
               posts_[0].first == key(BookmarkManager::kBookmarkSyncFinishedNotification) &&
               posts_[0].second == type;
    }
    // The bodies of "sendZoZurumark" the server saw, oldest first.
    QList<QVariantMap> sent() const {
        // The log is read from the server on every call, so the result grows as requests arrive
        // and starts afresh after the log is cleared.
        QList<QVariantMap> bodies;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                key(BookmarkSyncDAO::kFunctionId)) {
                bodies.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return bodies;
    }
    QVariantMap firstBook(const QVariantMap& body) const {
        // A missing list or an empty one gives an empty map instead of a crash, and the checks
        // that follow then fail with a readable difference.
        return body.value(QStringLiteral("bookList")).toList().value(0).toMap();
    }
    // Another device's bookmark on the server; its id.
    qint64 otherDeviceMark(const testsupport::StoreServer::Fields& fields) const {
        // The user comes first and the caller's fields are added to it, so a caller names only the
        // book and the place. A refused request is reported, but the function still returns, with
        // 0 if the reply holds no id.
        testsupport::StoreServer::Fields all{{QStringLiteral("user_name"), kPin}};
        all.append(fields);
        const auto reply = server_.hook("POST", QStringLiteral("/bookmark-sync/mark"), all);
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("id")).toLongLong();
    }

    // The test framework builds a new fixture for each test, so requests, marks and queued faults
    // cannot pass from one test to the next. Within one test they do carry over between cases.
    testsupport::StoreServer server_;
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens_;
    std::vector<std::pair<QString, int>> posts_;
};

} // namespace

TEST_F(BookmarkSync, PushingAPositionSendsTheBookItsBookmarksAndThePosition) {
    const auto bookmark = localBookmark(42, QStringLiteral("c1"), 2);
    const QDateTime now = testsupport::testClock().now();
    saveProgress(42, now);

    start(BookmarkSyncDAO::kSyncPushProgress, storeBook(42, QStringLiteral("1001")));
    ASSERT_TRUE(outcome());
    EXPECT_TRUE(finished(BookmarkSyncDAO::kSyncPushProgress));

    const QList<QVariantMap> bodies = sent();
    // The bookmark and the position travel in a single request.
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0].value(QStringLiteral("userId")).toString(), kPin);
    EXPECT_FALSE(bodies[0].value(QStringLiteral("uuid")).toString().isEmpty());
    const QVariantMap book = firstBook(bodies[0]);
    EXPECT_EQ(book.value(QStringLiteral("ebookId")).toLongLong(), 42);
    EXPECT_EQ(book.value(QStringLiteral("orderId")).toLongLong(), 1001);
    EXPECT_EQ(book.value(QStringLiteral("ebookType")).toLongLong(), 1);
    // The version is the time of the last sync in seconds, and 0 for a book that has not been
    // synchronised before.
    EXPECT_EQ(book.value(QStringLiteral("version")).toLongLong(), 0);
    EXPECT_FALSE(book.contains(QStringLiteral("importBookId")));
    const QVariantList list = book.value(QStringLiteral("list")).toList();
    // Bookmarks come before the position, which is last in the list.
    ASSERT_EQ(list.size(), 2);
    const QVariantMap mark = list[0].toMap();
    // The whole map is compared, so an additional field fails too. In particular, a bookmark new
    // to the server must go without an id.
    EXPECT_EQ(mark, (QVariantMap{{key("dataType"), 1},
                                 {key("epubItem"), QStringLiteral("c1")},
                                 {key("x1"), 2},
                                 {key("y1"), 0},
                                 {key("epubChapterTitle"), QStringLiteral("第一章")},
                                 {key("note"), QStringLiteral("开头")},
                                 {key("deviceTime"), seconds(now)},
                                 {key("valid"), 1}}));
    const QVariantMap position = list[1].toMap();
    // A pushed position is sent with 2 here, a pulled one with 1. The type field tells the entries
    // apart: 1 for the bookmark above, 0 for the position.
    EXPECT_EQ(position.value(key("force")).toInt(), 2);
    EXPECT_EQ(position.value(key("dataType")).toInt(), 0);
    EXPECT_EQ(position.value(key("epubItem")).toString(), QStringLiteral("c3"));
    EXPECT_EQ(position.value(key("x1")).toInt(), 5);
    EXPECT_EQ(position.value(key("y1")).toInt(), 7);
    EXPECT_EQ(position.value(key("deviceTime")).toLongLong(), seconds(now));
    EXPECT_DOUBLE_EQ(position.value(key("percent")).toDouble(), 0.25);
    EXPECT_EQ(position.value(key("valid")).toInt(), 1);

    // The reply gave the new bookmark its server id and the book a sync time.
    EXPECT_EQ(rows(QStringLiteral("id=? AND server_id>0"), {qint64(bookmark->bookmarkID())}), 1);
    EXPECT_GT(db().lastEbookBookmarkUpdateDt(kPin, 42).toSecsSinceEpoch(), 0);
    // Having a server id and no later change, the bookmark must not be offered again at the next
    // sync.
    EXPECT_TRUE(db().allBookmarksNeedToPush(kPin, 42).empty());
}

TEST_F(BookmarkSync, APositionIsSentOnlyASecondOrMoreAfterTheLastSync) {
    struct Case {
        const char* name;
        qint64 msAfterSync;
        qint32 type;
        int force; // 0: not sent
    };
    const Case cases[] = {
        {"HalfASecondPush", 500, BookmarkSyncDAO::kSyncPushProgress, 0},
        {"HalfASecondPull", 999, BookmarkSyncDAO::kSyncPullProgress, 0},
        {"OneSecondPush", 1000, BookmarkSyncDAO::kSyncPushProgress, 2},
        {"OneSecondPull", 1000, BookmarkSyncDAO::kSyncPullProgress, 1},
    };
    // Cuts the time down to a whole second, so that the offsets in the cases mean what they say.
    // From 12.7 seconds, for example, half a second more would give 13.2 and already fall into the
    // next second.
    const QDateTime synced = QDateTime::fromSecsSinceEpoch(seconds(testsupport::testClock().now()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posts_.clear();
        ASSERT_TRUE(server_.clearRequestLog());
        // Set again for each case, because the sync of the case before may have stored a time of
        // its own.
        ASSERT_TRUE(db().saveEbookBookmarkSyncUpdateDt(kPin, 42, synced));
        saveProgress(42, synced.addMSecs(c.msAfterSync));

        start(c.type, storeBook(42));
        ASSERT_TRUE(outcome());
        EXPECT_TRUE(finished(c.type));
        const QList<QVariantMap> bodies = sent();
        // A request goes out even when the position is not due, since other devices' changes still
        // have to be fetched.
        ASSERT_EQ(bodies.size(), 1);
        const QVariantMap book = firstBook(bodies[0]);
        EXPECT_EQ(book.value(QStringLiteral("version")).toLongLong(), seconds(synced));
        // A store book without an order id sends none.
        EXPECT_FALSE(book.contains(QStringLiteral("orderId")));
        const QVariantList list = book.value(QStringLiteral("list")).toList();
        if (c.force == 0) {
            // With nothing to send, the field itself is missing; an empty list would not pass.
            EXPECT_FALSE(book.contains(QStringLiteral("list")));
        } else {
            ASSERT_EQ(list.size(), 1);
            EXPECT_EQ(list[0].toMap().value(key("force")).toInt(), c.force);
        }
    }
}

TEST_F(BookmarkSync, AReplyCodeOtherThanZeroFailsAndChangesNothing) {
    const auto kept = localBookmark(42, QStringLiteral("c1"), 2);
    // The server id is stored before the deletion. A bookmark the server knows is only flagged
    // when it is deleted, and the id is needed to tell the server which one went.
    ASSERT_TRUE(db().saveBookmarkServerIDToDB(kept->bookmarkID(), 700));
    ASSERT_TRUE(db().deleteBookmarkWithID(kept->bookmarkID()));
    // Makes the second kind of pending change, a bookmark that has not been sent at all. The
    // failure must preserve both kinds.
    const auto fresh = localBookmark(42, QStringLiteral("c2"), 4);
    // Queued before the start, so that it is the reply to this sync that carries the code 9.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), key(BookmarkSyncDAO::kFunctionId)},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("9")}}));

    start(BookmarkSyncDAO::kSyncPushProgress, storeBook(42));
    ASSERT_TRUE(outcome());
    ASSERT_EQ(posts_.size(), 1u);
    EXPECT_EQ(posts_[0].first, key(BookmarkManager::kBookmarkSyncFailedNotification));
    EXPECT_EQ(posts_[0].second, BookmarkSyncDAO::kSyncPushProgress);
    // The deletion stays flagged to be sent again, the new bookmark unsent, the time unset.
    EXPECT_EQ(rows(QStringLiteral("id=? AND deleted=1"), {qint64(kept->bookmarkID())}), 1);
    EXPECT_EQ(rows(QStringLiteral("id=? AND server_id=0"), {qint64(fresh->bookmarkID())}), 1);
    // A time of 0 means no sync so far. Had the failure stored one, the next request would ask
    // only for changes after it and could miss some.
    EXPECT_EQ(db().lastEbookBookmarkUpdateDt(kPin, 42).toSecsSinceEpoch(), 0);
    // The flagged deletion and the unsent bookmark are both still waiting.
    EXPECT_EQ(db().allBookmarksNeedToPush(kPin, 42).size(), 2u);
}

TEST_F(BookmarkSync, ADeletionGoesOnceSentUnlessTheReplyRevivesIt) {
    struct Case {
        const char* name;
        // Device time of another device's last change of the bookmark, from now.
        qint64 otherChangeSeconds;
        bool revived;
        // Both cases run against the same server, so each uses a chapter of its own and cannot
        // meet the mark left by the other.
        const char* itemRef;
    };
    // The local bookmark is dated now. A change 100 seconds earlier on the other device loses to
    // the deletion, while one 100 seconds later wins and brings the bookmark back.
    const Case cases[] = {{"DeletionIsNewer", -100, false, "c1"},
                          {"OtherDeviceIsNewer", 100, true, "c5"}};
    const QDateTime now = testsupport::testClock().now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posts_.clear();
        ASSERT_TRUE(server_.clearRequestLog());
        // The mark is made on the server first because its id is needed to tie the local row to
        // it.
        const qint64 serverID =
            otherDeviceMark({{QStringLiteral("ebook_id"), QStringLiteral("42")},
                             {QStringLiteral("epub_item"), key(c.itemRef)},
                             {QStringLiteral("x1"), QStringLiteral("2")},
                             {QStringLiteral("device_time"),
                              QString::number(seconds(now) + c.otherChangeSeconds)}});
        ASSERT_GT(serverID, 0);
        const auto bookmark = localBookmark(42, key(c.itemRef), 2);
        ASSERT_TRUE(db().saveBookmarkServerIDToDB(bookmark->bookmarkID(), quint64(serverID)));
        ASSERT_TRUE(db().deleteBookmarkWithID(bookmark->bookmarkID()));

        start(BookmarkSyncDAO::kSyncPushProgress, storeBook(42));
        ASSERT_TRUE(outcome());
        EXPECT_TRUE(finished(BookmarkSyncDAO::kSyncPushProgress));
        const QVariantList list = firstBook(sent().value(0)).value(QStringLiteral("list")).toList();
        // The deletion is sent as one entry with the server's id and a valid of 0, and no position
        // goes along because none was saved.
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].toMap().value(key("id")).toLongLong(), serverID);
        EXPECT_EQ(list[0].toMap().value(key("valid")).toInt(), 0);

        if (c.revived) {
            // The same local row has to come back, with its row id and server id kept and the flag
            // taken off, not a new row beside the flagged one.
            EXPECT_EQ(rows(QStringLiteral("id=? AND deleted=0 AND server_id=?"),
                           {qint64(bookmark->bookmarkID()), serverID}),
                      1);
        } else {
            // Counting the whole table shows that the row is really gone once the server has
            // accepted the deletion, and not merely flagged.
            EXPECT_EQ(rows(QStringLiteral("1")), 0);
        }
        // Leaves an empty table behind whichever way the case went, since the count above takes in
        // every row and not just this bookmark's.
        db().forceDeleteBookmarksWithIDs({qint64(bookmark->bookmarkID())});
    }
}

TEST_F(BookmarkSync, AReplyOfADocumentBoundToNothingHereIsSkipped) {
    struct Case {
        const char* name;
        bool bound;
    };
    const Case cases[] = {{"Unbound", false}, {"Bound", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posts_.clear();
        // Bindings, bookmarks and sync times all go, so each case starts as a first sync with no
        // document bound.
        db().dbQueue()->inDatabase([](KQDatabase& database) {
            database.executeUpdate(QStringLiteral("DELETE FROM docbind"));
            database.executeUpdate(QStringLiteral("DELETE FROM bookmark"));
            database.executeUpdate(QStringLiteral("DELETE FROM bookmarksync"));
        });
        if (c.bound) {
            db().dbQueue()->inDatabase([](KQDatabase& database) {
                database.executeUpdate(QStringLiteral(
                    "INSERT INTO docbind (doc_id, user_pin, server_id) VALUES (5, 'alice', 77)"));
            });
        }
        otherDeviceMark({{QStringLiteral("import_book_id"), QStringLiteral("77")},
                         {QStringLiteral("epub_item"), QStringLiteral("c9")},
                         {QStringLiteral("device_time"), QStringLiteral("1000")}});
        // The object carries the server id 77 in both cases, so the request can be made either
        // way. Only the database row above tells whether a reply for 77 can be traced back to the
        // local document 5.
        auto document = std::make_shared<Document>(5);
        document->setServerID(77);
        auto book = BookModel::initWithDocument(document);
        book->setBookFormat(BookModel::FormatEPUB);

        start(BookmarkSyncDAO::kSyncPullProgress, book);
        ASSERT_TRUE(outcome());
        // Passing over the unknown document does not count as a failure: the sync still reports
        // that it finished.
        EXPECT_TRUE(finished(BookmarkSyncDAO::kSyncPullProgress));
        const QVariantMap sentBook = firstBook(sent().value(0));
        EXPECT_EQ(sentBook.value(QStringLiteral("importBookId")).toLongLong(), 77);
        // For a document the server id fills the order field too, and the field for store books is
        // absent.
        EXPECT_EQ(sentBook.value(QStringLiteral("orderId")).toLongLong(), 77);
        EXPECT_FALSE(sentBook.contains(QStringLiteral("ebookId")));
        EXPECT_EQ(rows(QStringLiteral("1")), c.bound ? 1 : 0);
        EXPECT_EQ(rows(QStringLiteral("docid=5 AND chapter_itemref='c9'")), c.bound ? 1 : 0);
        // The sync time of a document is kept under its negated local id, here -5. An unbound
        // document must get no time, or marks skipped now would be taken as already fetched.
        EXPECT_EQ(db().lastEbookBookmarkUpdateDt(kPin, -5).toSecsSinceEpoch() > 0, c.bound);
        // A lookup that failed could leave an id of 0. Nothing may be stored under that key in
        // either case.
        EXPECT_EQ(db().lastEbookBookmarkUpdateDt(kPin, 0).toSecsSinceEpoch(), 0);
        ASSERT_TRUE(server_.clearRequestLog());
    }
}

TEST_F(BookmarkSync, OfTwoQuickStartsOnlyTheSecondReplyIsApplied) {
    // Both books get a mark and a position on the server. A reply for 42 applied by mistake would
    // therefore leave traces in the rows, the sync time and the pulled positions.
    for (const char* book : {"42", "43"}) {
        otherDeviceMark({{QStringLiteral("ebook_id"), key(book)},
                         {QStringLiteral("epub_item"), QStringLiteral("c1")},
                         {QStringLiteral("device_time"), QStringLiteral("1000")}});
        const auto reply = server_.hook("POST", QStringLiteral("/bookmark-sync/position"),
                                        {{QStringLiteral("user_name"), kPin},
                                         {QStringLiteral("ebook_id"), key(book)},
                                         {QStringLiteral("epub_item"), QStringLiteral("c2")},
                                         {QStringLiteral("x1"), QStringLiteral("3")},
                                         {QStringLiteral("percent"), QStringLiteral("0.5")},
                                         {QStringLiteral("device_time"), QStringLiteral("2000")}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // The first request waits at the server until the second has been answered.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), key(BookmarkSyncDAO::kFunctionId)},
                                    {QStringLiteral("kind"), QStringLiteral("hold")},
                                    {QStringLiteral("times"), QStringLiteral("1")}}));
    // Asks the server how many requests it is holding back at this moment.
    const auto held = [&] {
        return server_.hook("GET", QStringLiteral("/held"))
            .json.value(QStringLiteral("held"))
            .toInt();
    };
    start(BookmarkSyncDAO::kSyncPullProgress, storeBook(42));
    // The second start has to wait for this. Otherwise its request might reach the server first
    // and be the one held, which would turn the case round.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held() == 1; }, 10000));
    start(BookmarkSyncDAO::kSyncPullProgress, storeBook(43));
    ASSERT_TRUE(outcome());
    EXPECT_EQ(server_.releaseHeld(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent().size() == 2; }, 10000));
    // Something that must not happen cannot be waited for. These turns of the event loop give the
    // late reply its chance to arrive and be applied before the checks.
    for (int turn = 0; turn < 20; ++turn) {
        testsupport::processEvents();
    }

    // Exactly one notice may have been posted, so the overtaken sync reports neither success nor
    // failure.
    EXPECT_TRUE(finished(BookmarkSyncDAO::kSyncPullProgress));
    EXPECT_EQ(rows(QStringLiteral("book_id=43 AND server_id>0")), 1);
    EXPECT_EQ(rows(QStringLiteral("book_id=42")), 0);
    EXPECT_EQ(db().lastEbookBookmarkUpdateDt(kPin, 42).toSecsSinceEpoch(), 0);
    auto& manager = BookmarkManager::sharedInstance();
    // The pulled position of the first book must not be offered to the reader either.
    EXPECT_FALSE(manager.remoteProgressForKey(42));
    const auto pulled = manager.remoteProgressForKey(43);
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->chapterItemRef(), QStringLiteral("c2"));
    EXPECT_EQ(pulled->paraIdx(), 3);
    EXPECT_EQ(pulled->updateTime().toSecsSinceEpoch(), 2000);
    // The manager is shared by the process, so a position left in it would still be there for
    // later tests. The check after it makes sure the removal works.
    manager.deleteRemoteProgressForKey(43);
    EXPECT_FALSE(manager.remoteProgressForKey(43));
}

TEST_F(BookmarkSync, SyncingAllBookmarksBringsOtherDevicesMarksOfTheBooksReadHere) {
    // Read here, nothing to push: book 51. Read here with a bookmark to push: book 52.
    // On the shelf but never read here: book 53.
    for (const qint64 id : {51, 52, 53}) {
        auto book = storeBook(id);
        book->setUserPin(kPin);
        // The book goes on the shelf under the signed-in user, which storeBook() does not set.
        db().saveBook(book, false);
    }
    // A saved position is what makes a book count as read here. Book 53 gets none and so stays out
    // of the request.
    saveProgress(51, testsupport::testClock().now());
    saveProgress(52, testsupport::testClock().now());
    localBookmark(52, QStringLiteral("c1"), 2);
    // Book 53 has a mark on the server as well, so its absence at the end comes from not being
    // asked for.
    for (const qint64 id : {51, 53}) {
        otherDeviceMark({{QStringLiteral("ebook_id"), QString::number(id)},
                         {QStringLiteral("epub_item"), QStringLiteral("c2")},
                         {QStringLiteral("x1"), QStringLiteral("4")},
                         {QStringLiteral("device_time"), QStringLiteral("1000")}});
    }

    BookmarkManager::sharedInstance().startSyncAllBookmark();
    ASSERT_TRUE(outcome());
    // A single notice closes the whole run, however many books it took in.
    EXPECT_TRUE(finished(BookmarkSyncDAO::kSyncAllBookmarks));
    const QList<QVariantMap> bodies = sent();
    ASSERT_EQ(bodies.size(), 1);
    QList<qint64> ids;
    for (const QVariant& book : bodies[0].value(QStringLiteral("bookList")).toList()) {
        ids.append(book.toMap().value(QStringLiteral("ebookId")).toLongLong());
    }
    // 51 was saved first, so neither the order of saving nor that of the ids would give this
    // result. The unsent bookmark of 52 puts it in front.
    EXPECT_EQ(ids, (QList<qint64>{52, 51})) << "the book to push first, then those read here";
    EXPECT_EQ(
        rows(QStringLiteral("book_id=51 AND user_pin=? AND server_id>0 AND deleted=0"), {kPin}), 1)
        << "the other device's bookmark arrived";
    EXPECT_EQ(rows(QStringLiteral("book_id=52 AND server_id>0")), 1) << "pushed, with its id";
    EXPECT_EQ(rows(QStringLiteral("book_id=53")), 0) << "comes when the book is opened";
}

} // namespace bookmarksynctest
