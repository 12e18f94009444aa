// The cloud-disk lists against the store server on loopback and the real database: the seeded
// documents of two readers, the local path each record takes (also for names that would
// leave the folder or take another document's place), paging by "total", the device's own
// copy standing for a record, the search, and failures.

#include "src/library/YunPanDao.h"
#include "src/library/YunPanSearchDao.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "tests/store/StoreTestSupport.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace yunpanlistdaotest {

namespace {

using storetest::text;

// The search path does not end in this one, so calls(), which matches by suffix, counts list and
// search requests apart.
const QString kListPath = QStringLiteral("/user_document_files");
const QString kSearchPath = QStringLiteral("/user_document_files/search_mine");

// Stands in for the account: a fixed pin that reads as logged in, even after a test deletes the
// cookies. A DAO then still sees a reader while the server no longer does, which
// FailuresKeepTheRows relies on.
struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

class YunPanLists : public storetest::StoreServerTest {
protected:
    // The provider is installed process-wide, so it is taken out here; otherwise this test's
    // reader would still be current in the next one.
    void TearDown() override {
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    // Sets both halves of an identity: the pin the client code asks for and the session the server
    // checks. put() files its documents under reader_, so call this before put().
    void readAs(const QString& pin) {
        UserPinProvider::install(std::make_shared<Reader>(pin));
        signIn(pin);
        reader_ = pin;
    }
    // A document on the reader's disk; its server id.
    qint64 put(const QString& name, const QString& sign, const QString& type,
               testsupport::StoreServer::Fields extra = {}) {
        // The four fields sent with each document; a test adds size, count, hidden or binding
        // through extra, which is appended after them.
        testsupport::StoreServer::Fields fields{{QStringLiteral("user_name"), reader_},
                                                {QStringLiteral("name"), name},
                                                {QStringLiteral("sign"), sign},
                                                {QStringLiteral("type"), type}};
        fields.append(extra);
        const auto reply = server_.hook("POST", QStringLiteral("/cloud/documents"), fields);
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("document_id")).toLongLong();
    }
    // Starts again from page 1 and waits for one more report than there was. The count is taken
    // before the calls, so a report delivered inside fetchData() is not missed. True means only
    // that a report came, success or failure; callers look at reports_ for the outcome.
    bool load(YunPanDao& dao) {
        const std::size_t before = reports_.reports.size();
        dao.reloadData();
        dao.fetchData();
        return reports_.waitFor(before + 1);
    }
    // Same wait as load(), but for the next page: the rows and the page number are kept and built
    // upon.
    bool more(YunPanDao& dao) {
        const std::size_t before = reports_.reports.size();
        dao.fetchMoreData();
        return reports_.waitFor(before + 1);
    }
    // The decoded fields of the community calls to `path`, oldest first.
    QList<QVariantMap> calls(const QString& path) {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            // Compares the end of the path, so whatever prefix the server logs ahead of it does
            // not matter.
            if (map.value(QStringLiteral("path")).toString().endsWith(path)) {
                found.append(map.value(QStringLiteral("fields")).toMap());
            }
        }
        return found;
    }
    // Paths in row order, so a comparison checks the order of the list too.
    static QStringList paths(const YunPanDao& dao) {
        QStringList found;
        for (const auto& book : dao.books()) {
            found << book->doc()->filePath();
        }
        return found;
    }
    // Compares case-sensitively, so "Notes.epub" and "Notes.EPUB" are told apart. Gives the first
    // match, or null when no row has the name.
    static std::shared_ptr<Document> docNamed(const YunPanDao& dao, const QString& name) {
        for (const auto& book : dao.books()) {
            if (book->doc()->bookName() == name) {
                return book->doc();
            }
        }
        return nullptr;
    }

    // Collects reports from every DAO it is set on and is not emptied during a test, so waitFor()
    // takes a running total, not a number of new reports.
    storetest::Reports reports_;
    QString reader_;
};

TEST_F(YunPanLists, TwoSeededReadersListTheirDocuments) {
    readAs(QStringLiteral("plainuser"));
    YunPanDao dao;
    dao.setDelegate(&reports_);
    ASSERT_TRUE(load(dao));
    EXPECT_TRUE(reports_.reports.back().success);
    EXPECT_FALSE(dao.loadingData());
    EXPECT_FALSE(dao.hasMore());
    ASSERT_EQ(dao.books().size(), 3);
    // The type is added as an extension unless the name already ends in it, and the comparison
    // minds case: "report.pdf" stays as it is, while "Notes.EPUB" of type epub becomes
    // "Notes.EPUB.epub".
    EXPECT_EQ(paths(dao), (QStringList{text("Yun/论语.epub"), QStringLiteral("Yun/report.pdf"),
                                       QStringLiteral("Yun/Notes.EPUB.epub")}));

    const auto bound = dao.books()[0]->doc();
    EXPECT_EQ(bound->bind(), YunPanDao::BindBound);
    EXPECT_EQ(bound->bindBookTitle(), text("论语"));
    EXPECT_FALSE(bound->bindBookAuthor().isEmpty());
    EXPECT_TRUE(bound->bindBookCoverURL().startsWith(u"https://"));
    EXPECT_GT(bound->bookID(), 0);
    EXPECT_EQ(bound->yunFileSize(), 524'288u);
    // Two different unbound states: BindNoMatch for a document that was looked up without finding
    // a book, BindNone for the third row. Both differ from the bound first row, which has a book
    // id above 0.
    const auto noMatch = dao.books()[1]->doc();
    EXPECT_EQ(noMatch->bind(), YunPanDao::BindNoMatch);
    EXPECT_EQ(noMatch->bookID(), 0);
    EXPECT_EQ(dao.books()[2]->doc()->bind(), YunPanDao::BindNone);
    for (const auto& book : dao.books()) {
        EXPECT_GT(book->doc()->serverID(), 0);
        EXPECT_TRUE(book->doc()->uploadedToYun());
        EXPECT_EQ(book->doc()->userPin(), QStringLiteral("plainuser"));
        EXPECT_EQ(book->doc()->documentID(), 0) << "no copy on the device";
        EXPECT_EQ(book->doc()->opfMD5().size(), 32);
    }
    const QList<QVariantMap> sent = calls(kListPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(QStringLiteral("page")).toString(), QStringLiteral("1"));
    EXPECT_EQ(sent[0].value(QStringLiteral("count")).toString(), QStringLiteral("20"));

    // The session lives in the cookies, so the first reader's are dropped before the second signs
    // in. The same DAO is then reloaded, and its single path shows that the new reply replaces the
    // old three rows instead of adding to them.
    platform::CookieStore::shared().deleteAllCookies();
    readAs(QStringLiteral("phoneuser"));
    ASSERT_TRUE(load(dao));
    EXPECT_EQ(paths(dao), QStringList{text("Yun/旅行笔记.epub")});
}

// Puts one document per case, loads them in a single list and checks the path each row was given.
// The names cover separators, a bare "..", a line break, an unusable type, an overlong name and
// three kinds of collision.
TEST_F(YunPanLists, EachRecordTakesAPathOfItsOwnInsideTheFolder) {
    readAs(QStringLiteral("pathreader"));
    // A document on the device already holds "Yun/Taken.epub", and a file nobody registered
    // lies at "Yun/Stray.pdf".
    Document stored;
    stored.setFilePath(QStringLiteral("Yun/Taken.epub"));
    stored.setOpfMD5(QStringLiteral("aaaa"));
    stored.setBookName(QStringLiteral("Taken.epub"));
    // Registered for another reader on purpose: the path counts as taken whoever owns the
    // document.
    RXDBManager::sharedInstance().addYunDocument(stored, QStringLiteral("someone"));
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(QDir(platform::Paths::documents()).filePath(QStringLiteral("Yun")));
    QFile stray(QDir(platform::Paths::documents()).filePath(QStringLiteral("Yun/Stray.pdf")));
    // An empty file is enough, since the collision is about the name on disk and not the content.
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    struct Case {
        QString name;
        QString type;
        QString path; // "%1": the record's server id
    };
    // Separators and line breaks in a name become "_", so "../../escape.epub" turns into
    // ".._.._escape.epub". In a type they are dropped, "p/d\f" giving pdf, and a type of dots
    // alone falls back to epub. A name of just ".." is replaced by the server id. The long name is
    // cut by UTF-8 bytes: 83 characters of 3 bytes plus ".epub" make 254, and one more would make
    // 257, over 255.
    const Case cases[] = {
        {QStringLiteral("Notes.epub"), QStringLiteral("epub"), QStringLiteral("Yun/Notes.epub")},
        {QStringLiteral("Notes.EPUB"), QStringLiteral("epub"),
         QStringLiteral("Yun/Notes.EPUB.epub")},
        {QStringLiteral("report"), QStringLiteral("pdf"), QStringLiteral("Yun/report.pdf")},
        {QStringLiteral("../../escape.epub"), QStringLiteral("epub"),
         QStringLiteral("Yun/.._.._escape.epub")},
        {QStringLiteral("..\\x.pdf"), QStringLiteral("p/d\\f"), QStringLiteral("Yun/.._x.pdf")},
        {QStringLiteral(".."), QStringLiteral("../epub"), QStringLiteral("Yun/%1.epub")},
        {QStringLiteral("line\nbreak.epub"), QStringLiteral("epub"),
         QStringLiteral("Yun/line_break.epub")},
        {QStringLiteral("notype"), QStringLiteral("..."), QStringLiteral("Yun/notype.epub")},
        {QString(250, QChar(u'长')) + QStringLiteral(".epub"), QStringLiteral("epub"),
         QStringLiteral("Yun/") + QString(83, QChar(u'长')) + QStringLiteral(".epub")},
        // Another document has the path: on the device, as a stray file, earlier in the list.
        {QStringLiteral("Taken.epub"), QStringLiteral("epub"),
         QStringLiteral("Yun/Taken (%1).epub")},
        {QStringLiteral("Stray"), QStringLiteral("pdf"), QStringLiteral("Yun/Stray (%1).pdf")},
        {QStringLiteral("Notes"), QStringLiteral("epub"), QStringLiteral("Yun/Notes (%1).epub")},
    };
    // Keyed by the name as sent, so the names in the table must differ from one another.
    QHash<QString, QString> expected;
    int n = 0;
    for (const Case& c : cases) {
        // Each record gets its own sign. Records are matched to documents on the device by it, so
        // none of these may share one with another or with the stored "aaaa".
        const qint64 id = put(c.name, QStringLiteral("sign-%1").arg(++n), c.type);
        // The id is known only after the upload. arg() is kept to paths that hold the marker,
        // because Qt warns about a string without one.
        expected.insert(c.name, c.path.contains(u"%1") ? c.path.arg(id) : c.path);
    }
    YunPanDao dao;
    dao.setDelegate(&reports_);
    // A page of 50 holds all 12 records, so the collisions are settled within one reply.
    dao.setPageSize(50);
    ASSERT_TRUE(load(dao));
    ASSERT_EQ(dao.books().size(), std::size(cases));
    // The list answers the newest first: the earlier "Notes.epub" comes after "Notes".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto document = docNamed(dao, c.name);
        ASSERT_NE(document, nullptr);
        // The plain path goes to whichever record is read first. "Notes" was put last and so is
        // listed first, taking "Yun/Notes.epub"; the table gives it the numbered path, hence the
        // separate check.
        if (c.name == u"Notes") {
            EXPECT_EQ(document->filePath(), QStringLiteral("Yun/Notes.epub"));
            continue;
        }
        // The other half of the pair: it is read later, finds the path taken and gets its server
        // id in brackets.
        if (c.name == u"Notes.epub") {
            EXPECT_EQ(document->filePath(),
                      QStringLiteral("Yun/Notes (%1).epub").arg(document->serverID()));
            continue;
        }
        EXPECT_EQ(document->filePath(), expected.value(c.name));
        // 255 bytes is the usual limit for one file name, and it counts encoded bytes, not
        // characters.
        EXPECT_LE(QFileInfo(document->filePath()).fileName().toUtf8().size(), 255);
        EXPECT_FALSE(document->fileFullPath().isEmpty()) << "inside Documents";
    }
    // Only the path is adapted; the name shown to the reader stays as the server sent it.
    EXPECT_EQ(docNamed(dao, QStringLiteral("Notes.EPUB"))->bookName(),
              QStringLiteral("Notes.EPUB"));
}

TEST_F(YunPanLists, PagesUntilTheTotalAndAReloadKeepsTheRowsUntilItsReply) {
    readAs(QStringLiteral("pager"));
    // The count field makes the server answer with 45 documents from this one upload, enough for
    // two full pages of 20 and a third of 5.
    put(QStringLiteral("doc.epub"), QStringLiteral("s"), QStringLiteral("epub"),
        {{QStringLiteral("count"), QStringLiteral("45")}});
    YunPanDao dao;
    dao.setDelegate(&reports_);
    ASSERT_TRUE(load(dao));
    // After page 1, 20 is below 45. The check multiplies page number by page size, as the messages
    // below show, and does not count rows.
    EXPECT_TRUE(dao.hasMore());
    ASSERT_TRUE(more(dao));
    EXPECT_EQ(dao.currentPage(), 2);
    EXPECT_TRUE(dao.hasMore()) << "40 < 45";
    ASSERT_TRUE(more(dao));
    EXPECT_EQ(dao.currentPage(), 3);
    EXPECT_FALSE(dao.hasMore()) << "60 is not below 45";
    EXPECT_EQ(dao.books().size(), 45);
    const QList<QVariantMap> sent = calls(kListPath);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].value(QStringLiteral("page")).toString(), QStringLiteral("3"));

    // The rows stay until the reload's reply; an empty page still reports.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), kListPath},
                                    {QStringLiteral("kind"), QStringLiteral("body")},
                                    {QStringLiteral("body"), R"({"code":0,"documents":[]})"}}));
    // reloadData() and fetchData() are called apart here, unlike in load(), to look at the rows
    // after each: neither may clear them.
    dao.reloadData();
    EXPECT_EQ(dao.books().size(), 45);
    dao.fetchData();
    EXPECT_EQ(dao.books().size(), 45);
    // Three pages have reported already, so the reload's report is the fourth.
    ASSERT_TRUE(reports_.waitFor(4));
    EXPECT_TRUE(reports_.reports.back().success);
    EXPECT_TRUE(dao.books().isEmpty());
    EXPECT_FALSE(dao.hasMore()) << "no total";
}

// The local document's MD5 equals the record's sign, and that alone ties them together; their
// names differ. The row must then be the local document, with its own path and id, refreshed with
// the server's values.
TEST_F(YunPanLists, TheDevicesCopyOfTheSameContentStandsForTheRecord) {
    readAs(QStringLiteral("copyreader"));
    Document local;
    local.setFilePath(QStringLiteral("mine/local copy.epub"));
    local.setOpfMD5(QStringLiteral("feedface"));
    local.setBookName(QStringLiteral("local copy.epub"));
    // Starts out bound, so that either expected value below can only come from the reply.
    local.setBind(YunPanDao::BindBound);
    RXDBManager::sharedInstance().addYunDocument(local, QStringLiteral("copyreader"));
    struct Case {
        const char* what;
        testsupport::StoreServer::Fields fields;
        qint32 bind;
    };
    const Case cases[] = {
        {"bound on the server: the local copy still reads unbound",
         {{QStringLiteral("book_id"), QStringLiteral("1")}, {QStringLiteral("need_bind"), "1"}},
         YunPanDao::BindNone},
        {"no matching book",
         {{QStringLiteral("need_bind"), QStringLiteral("-1")}},
         YunPanDao::BindNoMatch},
    };
    YunPanDao dao;
    dao.setDelegate(&reports_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::StoreServer::Fields fields{{QStringLiteral("size"), QStringLiteral("4096")},
                                                {QStringLiteral("hidden"), QStringLiteral("1")}};
        fields.append(c.fields);
        // Both cases upload the same sign for the same reader, and the list must still show one
        // row after the second.
        put(QStringLiteral("cloud name.epub"), QStringLiteral("feedface"), QStringLiteral("epub"),
            fields);
        ASSERT_TRUE(load(dao));
        ASSERT_EQ(dao.books().size(), 1);
        const auto document = dao.books()[0]->doc();
        // Above 0 means the row is a document stored on the device; records without a local copy
        // have 0, as in the first test.
        EXPECT_GT(document->documentID(), 0);
        // No path is built from "cloud name.epub": the file already lies elsewhere and must still
        // be found there.
        EXPECT_EQ(document->filePath(), QStringLiteral("mine/local copy.epub"));
        EXPECT_EQ(document->bind(), c.bind);
        EXPECT_EQ(document->hidden(), 1);
        EXPECT_EQ(document->yunFileSize(), 4096u);
    }
}

TEST_F(YunPanLists, TheSearchFindsNamesInAnyCaseThroughOneRequest) {
    readAs(QStringLiteral("plainuser"));
    YunPanSearchDao dao;
    dao.setDelegate(&reports_);
    // Taken before any search, to compare with the object in use afterwards.
    const std::shared_ptr<RXRequest> request = dao.request();
    EXPECT_EQ(request->resource(), kSearchPath);
    // Lower case on purpose: the only document it can match is "Notes.EPUB".
    dao.setSearchKey(QStringLiteral("notes"));
    ASSERT_TRUE(load(dao));
    ASSERT_EQ(dao.books().size(), 1);
    EXPECT_EQ(dao.books()[0]->doc()->filePath(), QStringLiteral("Yun/Notes.EPUB.epub"));
    EXPECT_TRUE(request->isNeedLogin());
    EXPECT_EQ(dao.request(), request) << "one request for every search";

    dao.setSearchKey(text("论语"));
    dao.setPageSize(20);
    ASSERT_TRUE(load(dao));
    ASSERT_EQ(dao.books().size(), 1);
    EXPECT_EQ(dao.books()[0]->doc()->bind(), YunPanDao::BindBound);
    // Two searches through one request object make two entries, and the second must carry the new
    // key and page 1, with nothing left from the first.
    const QList<QVariantMap> sent = calls(kSearchPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].value(QStringLiteral("q")).toString(), text("论语"));
    EXPECT_EQ(sent[1].value(QStringLiteral("page")).toString(), QStringLiteral("1"));
    EXPECT_EQ(sent[1].value(QStringLiteral("count")).toString(), QStringLiteral("20"));

    dao.setSearchKey(QStringLiteral("nothing like it"));
    ASSERT_TRUE(load(dao));
    EXPECT_TRUE(dao.books().isEmpty());
    EXPECT_FALSE(dao.hasMore());
}

// Runs both DAOs through success, then refusal, and compares what they keep and report. Only the
// list passes on the server's code; the search reports a failure with empty userInfo.
TEST_F(YunPanLists, FailuresKeepTheRows) {
    readAs(QStringLiteral("plainuser"));
    YunPanDao list;
    YunPanSearchDao search;
    list.setDelegate(&reports_);
    search.setDelegate(&reports_);
    search.setSearchKey(QStringLiteral("pdf"));
    ASSERT_TRUE(load(list));
    ASSERT_TRUE(load(search));
    ASSERT_EQ(list.books().size(), 3);
    ASSERT_EQ(search.books().size(), 1);

    // Without the session cookie the server refuses the calls, while the installed Reader still
    // says logged in.
    platform::CookieStore::shared().deleteAllCookies();
    ASSERT_TRUE(load(list));
    EXPECT_FALSE(reports_.reports.back().success);
    EXPECT_EQ(reports_.reports.back().userInfo.value(QStringLiteral("code")).toLongLong(), 3);
    EXPECT_FALSE(list.loadingData());
    EXPECT_EQ(list.books().size(), 3);
    // Still marked as due for a refresh, so a failed load is not mistaken for a finished one.
    EXPECT_TRUE(list.refresh());

    ASSERT_TRUE(load(search));
    EXPECT_FALSE(reports_.reports.back().success);
    EXPECT_TRUE(reports_.reports.back().userInfo.isEmpty());
    EXPECT_FALSE(search.loadingData());
    EXPECT_EQ(search.books().size(), 1);

    // A cancelled search answers nothing.
    signIn(QStringLiteral("plainuser"));
    // reloadData() right after fetchData() drops the request under way. Its answer must not arrive
    // later as a report, neither a success nor a failure.
    const std::size_t before = reports_.reports.size();
    search.fetchData();
    search.reloadData();
    // Gives queued deliveries a chance to run before the timed wait below, which passes by running
    // out its 500 ms without a new report.
    for (int i = 0; i < 20; ++i) {
        testsupport::processEvents();
    }
    EXPECT_FALSE(testsupport::waitUntil([&] { return reports_.reports.size() > before; }, 500));
}

} // namespace

} // namespace yunpanlistdaotest
