// The check for newer book files: the reader's complete store books go to "ebookFileUpdate" a
// hundred at a time, one request after the other; each reply that lists updates marks those
// books and announces them. Against the store server on loopback and the real database.

#include "tests/bookshelf/BookshelfSyncSupport.h"

#include "src/controller/bookshelf/FindEbookFileUpdateDao.h"
#include "src/data/BookModel.h"
#include "src/data/KQResultSet.h"
#include "src/util/ZODOdevUtils.h"

namespace bookshelfsyncfileupdatetest {

namespace {

using namespace synctest;

constexpr qint64 kFirst = 700001;
constexpr char kFunction[] = "ebookFileUpdate";

QString joined(qint64 first, qint64 count) {
    QStringList ids;
    for (qint64 id = first; id < first + count; ++id) {
        ids.append(QString::number(id));
    }
    return ids.join(u',');
}

class BookshelfSyncFileUpdateTest : public SyncServerTest {
protected:
    void SetUp() override {
        SyncServerTest::SetUp();
        observe(BookshelfSyncManager::kBookFilesHasUpdatesNotification);
    }
    // The "ids" of every request, oldest first.
    QStringList askedIds() const {
        QStringList asked;
        for (const QVariantMap& body : bodiesOf(kFunction)) {
            asked.append(body.value(QStringLiteral("ids")).toString());
        }
        return asked;
    }
    QStringList announced() const {
        QStringList ids;
        for (const platform::Notification& note : posts) {
            ids.append(note.userInfo.value(text(BookshelfSyncManager::kBookIDsKey)).toString());
        }
        return ids;
    }
    QList<qint64> markedBooks() const {
        QList<qint64> marked;
        RXDBManager::query(
            QStringLiteral("SELECT book_id FROM ebook WHERE need_update=1 ORDER BY book_id"),
            [&](KQResultSet& rows) {
                while (rows.next()) {
                    marked.append(rows.longLongIntForColumnIndex(0));
                }
            });
        return marked;
    }
};

TEST_F(BookshelfSyncFileUpdateTest, BatchesOfAHundredGoOneAfterAnotherEachAnnouncingItsUpdates) {
    storeBooks(kFirst, 250);
    ASSERT_TRUE(server.setBookFilesUpdated({kFirst + 4, kFirst + 9, kFirst + 229}));

    manager().checkEbooksFileState();
    ASSERT_TRUE(settle([&] { return bodiesOf(kFunction).size() >= 3; }));

    EXPECT_EQ(askedIds(), (QStringList{joined(kFirst, 100), joined(kFirst + 100, 100),
                                       joined(kFirst + 200, 50)}));
    EXPECT_EQ(bodiesOf(kFunction).front().value(QStringLiteral("uuid")).toString(),
              ZODOdevUtils::uuid());
    EXPECT_EQ(announced(), (QStringList{QStringLiteral("%1,%2").arg(kFirst + 4).arg(kFirst + 9),
                                        QString::number(kFirst + 229)}));
    EXPECT_EQ(posts.front().object.identity(), &manager());
    EXPECT_EQ(markedBooks(), (QList<qint64>{kFirst + 4, kFirst + 9, kFirst + 229}));
    // The last batch had a successor of none: the check is over.
    EXPECT_EQ(manager().checkFileStateDao(), nullptr);

    // Books marked for an update and trials are not asked about again.
    storeBooks(kFirst + 1000, 1, BookModel::SourceTrial);
    ASSERT_TRUE(server.clearRequestLog());
    manager().checkEbooksFileState();
    ASSERT_TRUE(settle([&] { return bodiesOf(kFunction).size() >= 3; }));
    EXPECT_FALSE(askedIds().join(u',').contains(QString::number(kFirst + 4)));
    EXPECT_FALSE(askedIds().join(u',').contains(QString::number(kFirst + 1000)));
    EXPECT_EQ(askedIds().join(u',').split(u',').size(), 247);
}

TEST_F(BookshelfSyncFileUpdateTest, AHundredIdsMakeOneRequestAndOneMoreMakesTwo) {
    struct Case {
        const char* name;
        qint64 count;
        QStringList asked;
    };
    const Case cases[] = {
        {"none", 0, {}},
        {"a hundred", 100, {joined(kFirst, 100)}},
        {"a hundred and one", 101, {joined(kFirst, 100), QString::number(kFirst + 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(datatest::exec(QStringLiteral("DELETE FROM ebook")));
        storeBooks(kFirst, c.count);
        ASSERT_TRUE(server.clearRequestLog());
        manager().checkEbooksFileState();
        ASSERT_TRUE(settle([&] { return bodiesOf(kFunction).size() >= c.asked.size(); }));
        EXPECT_EQ(askedIds(), c.asked);
        EXPECT_TRUE(posts.empty());
    }
    // With nothing to ask about, the check stays until the next one replaces it.
    ASSERT_TRUE(datatest::exec(QStringLiteral("DELETE FROM ebook")));
    manager().checkEbooksFileState();
    ASSERT_NE(manager().checkFileStateDao(), nullptr);
    EXPECT_FALSE(manager().checkFileStateDao()->hasMore());

    // The batch split itself.
    FindEbookFileUpdateDao dao;
    QList<qint64> ids;
    for (qint64 id = 1; id <= 100; ++id) {
        ids.append(id);
    }
    dao.findEbookFileUpdateRequest(ids);
    EXPECT_FALSE(dao.hasMore());
    EXPECT_TRUE(dao.nextRunBookIds().isEmpty());
    ids.append(101);
    dao.findEbookFileUpdateRequest(ids);
    EXPECT_TRUE(dao.hasMore());
    EXPECT_EQ(dao.nextRunBookIds(), QList<qint64>{101});
}

TEST_F(BookshelfSyncFileUpdateTest, ARefusalStopsTheBatchesAndAFailureGoesOn) {
    struct Case {
        const char* name;
        testsupport::StoreServer::Fields fault;
        int requests;
        QStringList announced;
    };
    const QString updated = QString::number(kFirst + 150);
    const auto body = [](const char* json) {
        return testsupport::StoreServer::Fields{{QStringLiteral("kind"), QStringLiteral("body")},
                                                {QStringLiteral("body"), text(json)}};
    };
    const Case cases[] = {
        {"a non-zero code",
         {{QStringLiteral("kind"), QStringLiteral("code")},
          {QStringLiteral("code"), QStringLiteral("2")}},
         1,
         {}},
        {"a reply that is not JSON", {{QStringLiteral("kind"), QStringLiteral("nonjson")}}, 1, {}},
        {"no results", body(R"({"code":"0","resultList":[]})"), 3, {updated}},
        {"no update in the batch",
         body(R"({"code":"0","resultList":[{"ebookId":700001,"needUpdate":false}]})"),
         3,
         {updated}},
        // Ids are integers; anything else is dropped before it reaches the database.
        {"ids of every kind",
         body(R"({"code":"0","resultList":[{"ebookId":"700002","needUpdate":true},)"
              R"({"ebookId":"700003) OR 1=1 --","needUpdate":true},)"
              R"({"ebookId":700004.5,"needUpdate":true},{"needUpdate":true},)"
              R"({"ebookId":700005,"needUpdate":false},{"ebookId":700006,"needUpdate":1}]})"),
         3,
         {QStringLiteral("700002,700006"), updated}},
    };
    storeBooks(kFirst, 250);
    // The first batch's update is never heard of: every case's fault answers that batch.
    ASSERT_TRUE(server.setBookFilesUpdated({kFirst + 50, kFirst + 150}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(datatest::exec(QStringLiteral("UPDATE ebook SET need_update=0")));
        ASSERT_TRUE(server.clearRequestLog());
        posts.clear();
        testsupport::StoreServer::Fields fault = c.fault;
        fault.append({QStringLiteral("function"), text(kFunction)});
        ASSERT_TRUE(server.queueFault(fault));
        manager().checkEbooksFileState();
        ASSERT_TRUE(settle([&] { return bodiesOf(kFunction).size() >= c.requests; }));
        EXPECT_EQ(bodiesOf(kFunction).size(), c.requests);
        EXPECT_EQ(announced(), c.announced);
    }

    // Connections that keep dropping: the channel tries each batch three times (the network
    // layer may try a dropped connection once more of its own, so a batch makes 3 to 6
    // requests), and after each failed batch the next one is still asked: at least 9 requests.
    ASSERT_TRUE(datatest::exec(QStringLiteral("UPDATE ebook SET need_update=0")));
    ASSERT_TRUE(server.clearRequestLog());
    posts.clear();
    ASSERT_TRUE(server.queueFault({{QStringLiteral("function"), text(kFunction)},
                                   {QStringLiteral("kind"), QStringLiteral("drop")},
                                   {QStringLiteral("times"), QStringLiteral("30")}}));
    manager().checkEbooksFileState();
    ASSERT_TRUE(settle([&] { return bodiesOf(kFunction).size() >= 9; }));
    EXPECT_LE(bodiesOf(kFunction).size(), 18);
    EXPECT_TRUE(posts.empty());
}

} // namespace

} // namespace bookshelfsyncfileupdatetest
