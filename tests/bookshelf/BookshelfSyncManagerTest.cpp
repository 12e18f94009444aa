// The shelf synchroniser's pieces the shelf calls: gift messages fetched and stored once per
// book and reader, the books bought today announced unless handled or subscription cards, and
// the handled-books file the shelf keeps up to date. Against the store server on loopback.

#include "src/controller/bookshelf/BookshelfSyncManager.h"

#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/KQResultSet.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/store/StoreListItems.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/net/HttpClient.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace bookshelfsyncmanagertest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

BookshelfSyncManager& manager() {
    return BookshelfSyncManager::sharedInstance();
}

// Keeps the pin and the login flag apart, so a test can have a reader who is logged out but still
// has the same pin; then the login state alone can explain a missing request.
struct Reader : UserPinProvider {
    explicit Reader(QString pin, bool loggedIn = true)
        : pin_(std::move(pin))
        , loggedIn_(loggedIn) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return loggedIn_; }
    QString pin_;
    bool loggedIn_;
};

// Builds a model with just the fields the tests depend on. withDocument attaches a blank Document,
// which is enough to keep a bought book out of the handled-books file.
std::shared_ptr<BookModel> book(qint64 id, qint32 source, bool withDocument = false) {
    auto model = std::make_shared<BookModel>();
    model->setBookID(id);
    model->setBookSource(source);
    if (withDocument) {
        model->setDoc(std::make_shared<Document>());
    }
    return model;
}

// The ids in the handled-books file; nothing while it is missing.
std::optional<QList<qint64>> handledIDs() {
    const QVariant stored =
        platform::PropertyList::readFile(BookshelfSyncManager::handledRBBookIDsSavedPath());
    // A missing file and one that holds no list both end here. A stored empty list does not: it
    // gives an engaged optional with no ids, so comparing with an empty list still proves that the
    // file was written.
    if (stored.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QList<qint64> ids;
    for (const QVariant& id : stored.toList()) {
        ids.append(id.toLongLong());
    }
    return ids;
}

void writeHandled(const QVariantList& ids) {
    const QString path = BookshelfSyncManager::handledRBBookIDsSavedPath();
    platform::Paths::ensureDirectory(QFileInfo(path).path());
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(platform::PropertyList::writeFile(ids, path));
}

class BookshelfSyncManagerTest : public ::testing::Test {
protected:
    // A server per case: the environment that points the app at it is put back after each.
    void SetUp() override {
        server_ = std::make_unique<testsupport::StoreServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
        // The test's own name serves as the pin, so each case has its own reader. Gifts are looked
        // up by book and pin, so one stored by another case is not found here.
        pin_ = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .toLower();
        // Goes in before the tests touch the manager, whose gift and purchase checks depend on the
        // installed reader being logged in.
        UserPinProvider::install(std::make_shared<Reader>(pin_));
        // Signs the reader in on the test server with a blocking call, so the session is settled
        // before a test starts. The log is cleared afterwards, which leaves only the requests the
        // test itself causes.
        platform::HttpRequest signIn(
            QUrl(server_->httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        signIn.addFormField(QStringLiteral("user_name"), pin_);
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode, 200);
        ASSERT_TRUE(server_->clearRequestLog());
        observe(text(BaseReadBookVC::kUserHasBookGiftMessageNotification));
        observe(text(BookshelfSyncManager::kUserHasRecentBoughtBooksNotification));
    }
    void TearDown() override { UserPinProvider::install(nullptr); }

    void observe(const QString& name) {
        // Both observed names feed the one posts_ list in order of arrival. A wait for a number of
        // posts therefore counts gift and purchase announcements together.
        tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const platform::Notification& note) { posts_.push_back(note); }));
    }
    // The ebook ids of the "getReceiveInfo" calls the server saw, oldest first.
    QList<qint64> giftRequests() const {
        QList<qint64> ids;
        for (const QVariant& entry : server_->requestLog()) {
            const QVariantMap map = entry.toMap();
            // The log holds the calls to other functions too, so it is filtered by functionId
            // before the book id is taken from the body.
            if (map.value(QStringLiteral("functionId")).toString() == u"getReceiveInfo") {
                ids.append(map.value(QStringLiteral("body"))
                               .toMap()
                               .value(QStringLiteral("ebookId"))
                               .toLongLong());
            }
        }
        return ids;
    }
    int countOf(const QString& name) const {
        return int(std::count_if(posts_.begin(), posts_.end(),
                                 [&](const platform::Notification& n) { return n.name == name; }));
    }
    bool waitForPosts(std::size_t count) {
        // Accepts more posts than asked for, since it only waits for enough of them. A test that
        // must rule out extra ones checks posts_.size() itself afterwards.
        return testsupport::waitUntil([&] { return posts_.size() >= count; }, 10000);
    }
    // The stored gift of a book for the reader: "message/sender", or "" when none.
    QString storedGift(qint64 bookId) const {
        QString stored;
        RXDBManager::query(QString::fromUtf8(RXDBManager::kGiftMessageQuery),
                           [&](KQResultSet& rows) {
                               // A stored row always yields at least the slash, so a gift with an
                               // empty sender reads as "message/" and stays distinct from no row,
                               // which gives the empty string.
                               if (rows.next()) {
                                   stored = rows.stringForColumn("message") + u'/' +
                                            rows.stringForColumn("from_user_name");
                               }
                           },
                           {bookId, pin_});
        return stored;
    }
    // The ids of the books the last announcement carried.
    QList<qint64> announcedIDs() const {
        // Reads posts_.back(), so at least one post must have arrived; the tests wait for it
        // first.
        QList<qint64> ids;
        for (const auto& model : storelist::itemsOf<BookModel>(
                 posts_.back()
                     .userInfo.value(text(BookshelfSyncManager::kRecentBoughtBooksKey))
                     .toList())) {
            ids.append(model->bookID());
        }
        return ids;
    }

    std::unique_ptr<testsupport::StoreServer> server_;
    QString pin_;
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens_;
    std::vector<platform::Notification> posts_;
};

TEST_F(BookshelfSyncManagerTest, GiftMessagesAreStoredWithDefaultsForWhatTheGiverLeftOut) {
    struct Case {
        const char* name;
        std::optional<QString> message;
        std::optional<QString> sender;
        QString storedMessage;
        QString storedSender;
    };
    const QString fallback = text(BookshelfSyncManager::kDefaultGiftMessage);
    // A missing value and an empty one are different inputs. For the message both lead to the
    // default, while for the sender only a missing one becomes "-_-" and an empty one is stored as
    // empty.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, fallback, text("-_-")},
        {"empty message, no sender", QString(), std::nullopt, fallback, text("-_-")},
        {"empty sender", text("赠你一本"), QString(), text("赠你一本"), QString()},
        {"both", text("读书快乐"), text("老友"), text("读书快乐"), text("老友")},
    };
    // Spells the default out once, because the cases compare with the constant itself and would
    // not notice a change of its text.
    ASSERT_EQ(fallback, text("养心莫若寡欲\n至乐无如读书"));
    // Raised before use, so the four cases get books 701 to 704. Each needs a book of its own:
    // once a gift is stored, the manager does not ask for it again.
    qint64 bookId = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++bookId;
        ASSERT_TRUE(server_->setGiftMessage(pin_, bookId, c.message, c.sender));
        // Without this the wait below would be met at once by the previous case's post, and
        // posts_.front() would be the wrong one.
        posts_.clear();
        manager().ensureGiftMessageOfBook(bookId);
        ASSERT_TRUE(waitForPosts(1));
        EXPECT_EQ(storedGift(bookId), c.storedMessage + u'/' + c.storedSender);
        const platform::Notification& note = posts_.front();
        EXPECT_EQ(note.name, text(BaseReadBookVC::kUserHasBookGiftMessageNotification));
        EXPECT_EQ(note.userInfo.value(text(BaseReadBookVC::kGiftBookIDKey)).toLongLong(), bookId);
        EXPECT_EQ(note.userInfo.value(text(BaseReadBookVC::kGiftMessageKey)).toString(),
                  c.storedMessage);
        EXPECT_EQ(note.userInfo.value(text(BaseReadBookVC::kGiftSenderKey)).toString(),
                  c.storedSender);
    }
}

TEST_F(BookshelfSyncManagerTest, GiftMessagesAreAskedForOnlyWhenMissingAndDue) {
    const qint64 stored = 801;
    const qint64 notAGift = 802;
    const qint64 due = 803;
    // Put straight into the database, with no server involved, so that the later call for this
    // book finds a message and sends no request.
    RXDBManager::sharedInstance().saveGiftMessage(text("早已存下"), stored, text("甲"), pin_);
    ASSERT_TRUE(server_->setGiftMessage(pin_, due, text("到了"), text("乙")));

    manager().ensureGiftMessageOfBook(0);
    manager().ensureGiftMessageOfBook(-5);
    manager().ensureGiftMessageOfBook(stored);
    // Same pin, logged out: the call for the due book must send nothing. The same call after the
    // login is restored does send, so 803 appears once in the log and not twice.
    UserPinProvider::install(std::make_shared<Reader>(pin_, false));
    manager().ensureGiftMessageOfBook(due);
    UserPinProvider::install(std::make_shared<Reader>(pin_));
    // The server refuses a book that was not given: nothing is stored or announced.
    manager().ensureGiftMessageOfBook(notAGift);
    manager().ensureGiftMessageOfBook(due);
    ASSERT_TRUE(waitForPosts(1));

    // The two asks go side by side: the server may hear them in either order.
    ASSERT_TRUE(testsupport::waitUntil([&] { return giftRequests().size() >= 2; }));
    QList<qint64> asked = giftRequests();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<qint64>{notAGift, due}));
    // Two requests but one post: the refused book 802 announces nothing.
    EXPECT_EQ(posts_.size(), 1u);
    EXPECT_EQ(storedGift(notAGift), QString());
    EXPECT_EQ(storedGift(stored), text("早已存下/甲"));
    EXPECT_EQ(storedGift(due), text("到了/乙"));
}

TEST_F(BookshelfSyncManagerTest, BooksBoughtTodayAreAnnouncedUnlessHandledOrCards) {
    const QString boughtName = text("今日之书");
    const qint64 bought = 9001;
    const qint64 handled = 9002;
    const qint64 gift = 9003;
    const qint64 yesterday = 9004;
    const QString author = text("某人");
    ASSERT_GT(server_->addOrder({pin_, bought, boughtName, author}), 0);
    // Ordered today and absent from the handled file, yet it must not be announced: this is the
    // subscription card of the test's name.
    ASSERT_GT(server_->addOrder({pin_, 30104683, text("畅读卡"), author}), 0);
    ASSERT_GT(server_->addOrder({pin_, handled, text("已上架"), author}), 0);
    // Carries a fifth field that the bought book lacks, and comes back as SourceGift.
    ASSERT_GT(server_->addOrder({pin_, gift, text("赠书"), author, text("老友")}), 0);
    ASSERT_GT(server_->addOrder({pin_, yesterday, text("昨日之书"), author, {}, 1}), 0);
    // Written before the check, which leaves out the ids it finds in this file.
    writeHandled({handled});

    manager().checkRecentBoughtBooks();
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_EQ(announcedIDs(), (QList<qint64>{bought, gift}));
    const auto books = storelist::itemsOf<BookModel>(
        posts_.front().userInfo.value(text(BookshelfSyncManager::kRecentBoughtBooksKey)).toList());
    EXPECT_EQ(books.front()->title(), boughtName);
    EXPECT_EQ(books.front()->bookSource(), BookModel::SourceBought);
    EXPECT_EQ(books.back()->bookSource(), BookModel::SourceGift);

    // Once the shelf took them in, only the gift comes again: only bought books are recorded.
    manager().markBooksAddedToBookshelf({books.begin(), books.end()});
    // Polls, as the file need not be written when the call returns. The new id goes behind the one
    // already there: 9002, then 9001.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return handledIDs() == QList<qint64>{handled, bought};
    }));
    posts_.clear();
    manager().checkRecentBoughtBooks();
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_EQ(announcedIDs(), QList<qint64>{gift});
}

TEST_F(BookshelfSyncManagerTest, NothingIsAskedOrAnnouncedWithoutALoginOrRecords) {
    // Gives a check something to find, so that silence while logged out is not merely due to an
    // empty order list.
    ASSERT_GT(server_->addOrder({pin_, 9101, text("书"), text("人")}), 0);
    UserPinProvider::install(std::make_shared<Reader>(pin_, false));
    manager().checkRecentBoughtBooks();
    UserPinProvider::install(std::make_shared<Reader>(pin_));
    for (const QVariant& empty : {QVariant(), QVariant(QVariantList()), QVariant(QVariantMap()),
                                  QVariant(QStringLiteral("x"))}) {
        manager().handleRecentBoughtBooks(empty);
    }
    // Records that are all cards or not records at all announce nothing either.
    manager().handleRecentBoughtBooks(
        QVariantList{QVariantMap{{QStringLiteral("bookId"), 30120439}}, QStringLiteral("x")});
    // The one valid record comes last: its post ends the wait, and a total of one then shows that
    // the inputs before it announced nothing.
    manager().handleRecentBoughtBooks(QVariantList{QVariantMap{{QStringLiteral("bookId"), 9102}}});
    ASSERT_TRUE(waitForPosts(1));
    testsupport::processEvents();
    EXPECT_EQ(posts_.size(), 1u);
    EXPECT_EQ(announcedIDs(), QList<qint64>{9102});
    // Looks at the server's side as well: without a login the order list must not even be
    // requested, which the absence of a post alone would not prove.
    for (const QVariant& entry : server_->requestLog()) {
        EXPECT_NE(entry.toMap().value(QStringLiteral("functionId")).toString(),
                  QStringLiteral("todayBuyedEbookOrderList"));
    }
}

TEST_F(BookshelfSyncManagerTest, TheHandledFileMovesBoughtBooksToTheEnd) {
    struct Case {
        const char* name;
        std::optional<QByteArray> before; // nothing: no file
        std::vector<std::shared_ptr<BookModel>> books;
        QList<qint64> after;
    };
    // Laid out unlike the writer's output, so that a rewrite shows even when the ids stay.
    const QByteArray sevenThenThree = platform::PropertyList::write(QVariantList{7, 3}) + "\n\n";
    // In the second case the file holds 7, 3 and the books are 5, 7. The 7 leaves its old place
    // and both are appended in the order given, so the result is 3, 5, 7; leaving known ids where
    // they were would give 7, 3, 5.
    const Case cases[] = {
        {"no file, nothing bought", std::nullopt, {book(4, BookModel::SourceGift)}, {}},
        {"moved and appended",
         sevenThenThree,
         {book(5, BookModel::SourceBought), book(7, BookModel::SourceBought)},
         {3, 5, 7}},
        {"documents, gifts and trials are not recorded",
         sevenThenThree,
         {book(8, BookModel::SourceBought, true), book(9, BookModel::SourceGift),
          book(10, BookModel::SourceTrial)},
         {7, 3}},
        {"an unreadable file counts as empty",
         QByteArray("not a property list"),
         {book(11, BookModel::SourceBought)},
         {11}},
    };
    const QString path = BookshelfSyncManager::handledRBBookIDsSavedPath();
    EXPECT_TRUE(path.endsWith(u"/Library/Application Support/Root/Books/recentBought.data"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote, so that the case without a file really starts
        // without one.
        QFile::remove(path);
        if (c.before) {
            platform::Paths::ensureDirectory(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.before);
        }
        manager().markBooksAddedToBookshelf(c.books);
        // The file is written whole each time, also when nothing changed.
        QVariantList after;
        for (const qint64 id : c.after) {
            after.append(id);
        }
        // Compares bytes and not just ids. In the third case the ids stay 7, 3, but the two
        // trailing newlines of the input must be gone, which shows that the file was written
        // again.
        const QByteArray expected = platform::PropertyList::write(after);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && file.readAll() == expected;
        }));
        EXPECT_EQ(handledIDs(), c.after);
    }
}

} // namespace

} // namespace bookshelfsyncmanagertest
