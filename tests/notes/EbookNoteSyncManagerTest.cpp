// The note synchroniser against the store server: the fetch addresses, paging, the conflict
// rules of received notes, the push body, the push replies and the notifications of each case.

#include "src/notes/EbookNoteSyncManager.h"

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestQueue.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <thread>

namespace {

// Serves as the signed-in user and as an author: when the author equals the current pin, the sync
// is one of the reader's own notes, which a push may follow.
const QString kPin = QStringLiteral("alice");
// Some other author, whose notes are fetched with a user_id parameter and whose fetch is followed
// by no push.
const QString kAuthor = QStringLiteral("1234");
// Store books are queued under their plain id. Documents use the negated one, so document 9 is
// found under -9.
constexpr qint64 kBook = 42;
const QString kFetchPath = QStringLiteral("/notes/user_book_notes.json");
const QString kPushPath = QStringLiteral("/notes/sync.json");
// 2015-03-01T08:30:00+08:00.
constexpr qint64 kMarch1 = 1425169800;

// A fixed identity for the code under test. Installing another instance changes who is signed in,
// which the table tests do once per case.
struct Reader : UserPinProvider {
    explicit Reader(QString pin, bool loggedIn = true)
        : pin(std::move(pin))
        , loggedIn(loggedIn) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return loggedIn; }
    QString pin;
    bool loggedIn;
};

// The manager's notification names and keys are plain character constants; the maps and the
// observer need them as QString.
QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// Builds the time in UTC from whole seconds, so the tests can write differences such as kMarch1 +
// 1 without regard to the local time zone.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// A server time as the community server writes it.
QString serverTime(qint64 seconds) {
    // The zone offset of 8 * 3600 seconds shifts the wall clock, and the literal +08:00 in the
    // format names that same offset; the two must change together. For 1425169800, which is 00:30
    // UTC, the result is 2015-03-01T08:30:00+08:00.
    QString text = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone(8 * 3600))
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+08:00"));
    return text;
}

// The chapter is fixed to ch2, which the chapter counts in the notices rely on; a test that needs
// another chapter overwrites the entry. The same time goes into updated_at, which decides
// conflicts, and written_at.
QVariantMap serverNote(qint64 id, qint64 updated, const QString& content = {}) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("updated_at"), serverTime(updated)},
            {QStringLiteral("book_id"), kBook},
            {QStringLiteral("qv_user_name"), kPin},
            {QStringLiteral("chapter_id"), 2},
            {QStringLiteral("chapter_itemref"), QStringLiteral("ch2")},
            {QStringLiteral("content"), content},
            {QStringLiteral("quote_text"), QStringLiteral("quoted")},
            {QStringLiteral("written_at"), serverTime(updated)}};
}

// A deletion carries no book, author or text, so the receiver has just the server id to find the
// local row by and the time to weigh against it.
QVariantMap deletedNote(qint64 id, qint64 updated) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("deleted"), true},
            {QStringLiteral("updated_at"), serverTime(updated)}};
}

// The total is given apart from the list because the synchroniser pages by it. One note with a
// total of 25 therefore stands for a full page and makes it ask again, without 25 notes having to
// be built.
QByteArray page(const QVariantList& notes, qint64 total) {
    return platform::Json::serialize(QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("notes"), notes},
                                                 {QStringLiteral("total"), total}})
        .value;
}

RXDBManager& db() {
    return RXDBManager::sharedInstance();
}

EbookNoteSyncManager& syncer() {
    return EbookNoteSyncManager::sharedInstance();
}

// The block writes into a local captured by reference, so this depends on inDatabase having run
// the block by the time it returns. The same holds for the two helpers below.
qint64 number(const QString& sql, const QVariantList& arguments = {}) {
    qint64 value = 0;
    db().dbQueue()->inDatabase([&](KQDatabase& d) { value = d.longForQuery(sql, arguments); });
    return value;
}

QString text(const QString& sql, const QVariantList& arguments = {}) {
    QString value;
    db().dbQueue()->inDatabase([&](KQDatabase& d) { value = d.stringForQuery(sql, arguments); });
    return value;
}

// Plain SQL goes round the manager's own save and delete, which lets a test set the server id and
// the modified and deleted marks directly, as an earlier sync would have left them.
bool exec(const QString& sql, const QVariantList& arguments = {}) {
    bool ok = false;
    db().dbQueue()->inDatabase([&](KQDatabase& d) { ok = d.executeUpdate(sql, arguments); });
    return ok;
}

// Builds a note without saving it. The four position values are all different, 1 to 4, so a mix-up
// between start and end or paragraph and offset shows in the push body. Without a server id, a
// saved copy of it is pushed as a create.
std::shared_ptr<BookNoteItem> ownNote(qint64 chapter, const QString& title = {}) {
    auto note = BookNoteItem::initWithEbookID(kBook, kPin);
    note->setChapterID(chapter);
    note->setChapterItemRef(QStringLiteral("ch%1").arg(chapter));
    note->setNaviTitle(title);
    note->setStartParaIdx(1);
    note->setStartOffsetInPara(2);
    note->setEndParaIdx(3);
    note->setEndOffsetInPara(4);
    note->setDigest(QStringLiteral("marked"));
    note->setUpdateDt(at(kMarch1));
    return note;
}

// A row as if received from the server once: its server id, not modified.
qint32 uploadedNote(qint64 serverID, const QDateTime& changed, bool deleted = false) {
    auto note = ownNote(2);
    note->setNoteContent(QStringLiteral("mine"));
    note->setUpdateDt(changed);
    EXPECT_TRUE(db().saveNoteToDatabase(*note));
    // The save has to come first, because it gives the row the id used here. Clearing the modified
    // mark makes the row look settled, so a test that wants an update pushed sets the mark again.
    // A deleted row is pushed as a destroy even with modified at 0.
    exec(QStringLiteral("UPDATE ebooknote SET server_id=?, modified=0, deleted=? WHERE id=?"),
         {serverID, deleted ? 1 : 0, note->noteID()});
    return note->noteID();
}

// Without a document the model counts as a store book, and its database id is the plain 42. A
// fresh model per call keeps one sync from sharing state with the next through the book.
std::shared_ptr<BookModel> storeBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBook);
    return book;
}

// Runs the shared synchroniser against a local store server. A test scripts the server's replies,
// starts a sync, waits with settle, and then looks at three things: the rows in the database, the
// requests the server logged, and the notices collected in posted. The synchroniser, network state
// and user provider are process-wide, so they are set up anew here.
class EbookNoteSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fatal on purpose: the sign-in address below comes from the running server. When SetUp
        // fails this way, googletest skips the test body but still calls TearDown.
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        // Pins the network state so that the outcome does not depend on the machine's own
        // connection; a sync is refused when the network counts as unreachable.
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        UserPinProvider::install(std::make_shared<Reader>(kPin));
        platform::HttpRequest signIn(
            QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        signIn.addFormField(QStringLiteral("user_name"), kPin);
        // Waits for the answer, so the sign-in is over before the log is emptied at the end of
        // SetUp.
        const platform::HttpResponse signedIn =
            platform::HttpClient::shared().sendAndWait(std::move(signIn));
        ASSERT_EQ(signedIn.statusCode, 200) << qPrintable(signedIn.error.message);
        // Keeps the userInfo of the notices in the order they arrive, so comparing the whole
        // vector checks their number and order as well as their contents.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            key(EbookNoteSyncManager::kDidSyncEbookNotesNotification), nullptr,
            [this](const platform::Notification& n) { posted.push_back(n.userInfo); });
        // Drops the requests made during the set-up, so that a test's counts start from zero.
        server.clearRequestLog();
    }
    // The override sits on a shared object and would outlive the test; one test below ends with
    // the network set to unreachable.
    void TearDown() override { platform::Reachability::shared().setOverride(std::nullopt); }

    // Waits until the book's queue has run empty.
    bool settle(qint64 ebookID = kBook) {
        // One call covers a whole chain of pages and the push after it. That works as long as a
        // follow-up request is queued before the finished one leaves, since the wait ends at the
        // first moment the queue is seen empty. A book without a queue counts as settled at once,
        // and a time-out gives false.
        return testsupport::waitUntil([&] { return syncer().queuedRequests(ebookID).empty(); },
                                      15000);
    }

    // The requests the server saw at `path`, oldest first.
    QList<QVariantMap> logged(const QString& path) const {
        // Compares the bare path; the query values are not part of it and are read from the
        // entry's "fields" map instead.
        QList<QVariantMap> found;
        for (const QVariant& entry : server.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString() == path) {
                found.append(map);
            }
        }
        return found;
    }

    // Sets up one reply for one request to the path. Several calls are used up in the order they
    // were made, so a test scripts page one, then page two. The body passes through a QString and
    // must therefore be valid UTF-8.
    bool script(const QString& path, const QByteArray& body) {
        return server.queueFault({{QStringLiteral("path"), path},
                                  {QStringLiteral("kind"), QStringLiteral("body")},
                                  {QStringLiteral("body"), QString::fromUtf8(body)}});
    }

    // Declared first, so it is destroyed last, after the observer token and the collected notices.
    testsupport::StoreServer server;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> observer;
    std::vector<QVariantMap> posted;
};

// The book id is expected as the text "42", while a count passed in extra stays a number. The two
// fixed keys are inserted last and would replace entries of the same name in extra.
QVariantMap notice(const QString& author, const QVariantMap& extra = {}) {
    QVariantMap expected = extra;
    expected.insert(key(EbookNoteSyncManager::kEbookIdKey), QString::number(kBook));
    expected.insert(key(EbookNoteSyncManager::kAuthorUidKey), author);
    return expected;
}

} // namespace

// Notices print as their JSON text.
void PrintTo(const QVariantMap& map, std::ostream* out) {
    *out << platform::Json::serialize(map).value.toStdString();
}

TEST_F(EbookNoteSyncTest, FetchAddressesEscapeTheirValuesAndAskFromTheStoredTime) {
    auto author = RXUser::initWithUserID(1234);
    author->setUserPin(QStringLiteral("bob"));
    // The stored times prepare two outcomes: author 1234 gets March 1, which has to turn up as
    // since_updated_at, while the reader's own notes get second 1000, which has to be left out of
    // the address.
    ASSERT_TRUE(db().saveImportNoteWithUserPin(kPin, author, kBook));
    const QDateTime march1 =
        QDateTime::fromString(QStringLiteral("2015-03-01T08:30:00+08:00"), Qt::ISODate);
    // Ties the constant to the written date, so the number 1425169800 expected in the address
    // below can be trusted to mean this moment.
    ASSERT_EQ(march1.toSecsSinceEpoch(), kMarch1);
    ASSERT_TRUE(db().saveEbookNoteSyncUpdateDt(kPin, QStringLiteral("1234"), kBook, march1));
    // Within 1000 s of 1970 counts as nothing stored.
    ASSERT_TRUE(db().saveEbookNoteSyncUpdateDt(kPin, kPin, kBook, at(1000)));

    const QString base = ServerAddresses::community() + kFetchPath;
    struct Case {
        const char* name;
        QString pin;
        QString author;
        QString expected;
    };
    // Own notes have no user_id, another author has one, and count=25 is the page size. The
    // doubled && is part of the expected text. In the last case a&b=c must become a%26b%3Dc;
    // unescaped, it would add a parameter of its own to the query.
    const Case cases[] = {
        {"own notes", kPin, kPin,
         base + QStringLiteral("?qv_user_name=alice&&book_id=42&&count=25&")},
        {"imported author since a time", kPin, QStringLiteral("1234"),
         base + QStringLiteral("?qv_user_name=alice&&book_id=42&&user_id=1234&&since_updated_at="
                               "1425169800&&count=25&")},
        {"pin and author that would split the query", QStringLiteral("a&b=c"),
         QStringLiteral("x&y"),
         base + QStringLiteral("?qv_user_name=a%26b%3Dc&&book_id=42&&user_id=x%26y&&count=25&")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address takes the pin from the current user and not from an argument, so each case
        // installs its own.
        UserPinProvider::install(std::make_shared<Reader>(c.pin));
        syncer().syncImportNotesAuthorUID(*storeBook(), c.author);
        const auto requests = syncer().queuedRequests(kBook);
        ASSERT_EQ(requests.size(), 1u);
        // The fully encoded form keeps the escapes visible, which is what this comparison is
        // about.
        const QString url = requests.front()->request.url.toString(QUrl::FullyEncoded);
        EXPECT_TRUE(url.startsWith(c.expected)) << url.toStdString();
        // The device parameters follow.
        EXPECT_TRUE(url.contains(QStringLiteral("&uuid="))) << url.toStdString();
        EXPECT_EQ(requests.front()->request.method, platform::HttpMethod::Get);
        EXPECT_EQ(requests.front()->request.timeoutSeconds, 60);
        // The request was inspected while still queued. Cancelling it leaves an empty queue, which
        // the next case's check for exactly one request needs.
        syncer().cancelSyncEbookNotes(kBook);
        EXPECT_TRUE(syncer().queuedRequests(kBook).empty());
    }
}

TEST_F(EbookNoteSyncTest, WhoMaySync) {
    auto withServerID = std::make_shared<Document>(7);
    // Having a server id is what counts for a document, not its local id: 7 is known to the server
    // as 70, while 8 has none and may not sync.
    withServerID->setServerID(70);
    auto withoutServerID = std::make_shared<Document>(8);
    struct Case {
        const char* name;
        bool loggedIn;
        platform::Reachability::Status network;
        std::shared_ptr<Document> document;
        bool expected;
    };
    using Status = platform::Reachability::Status;
    // Two rows differ from the first in a single respect, login or network, so a failure points at
    // that rule. Mobile data is as good as WiFi here.
    const Case cases[] = {
        {"store book", true, Status::ReachableViaWWAN, nullptr, true},
        {"logged out", false, Status::ReachableViaWiFi, nullptr, false},
        {"no network", true, Status::NotReachable, nullptr, false},
        {"document the server knows", true, Status::ReachableViaWiFi, withServerID, true},
        {"document without server id", true, Status::ReachableViaWiFi, withoutServerID, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserPinProvider::install(std::make_shared<Reader>(kPin, c.loggedIn));
        platform::Reachability::shared().setOverride(c.network);
        const auto book = storeBook();
        // A null document leaves the model a store book, for which the server id rule does not
        // apply.
        book->setDoc(c.document);
        EXPECT_EQ(syncer().canSyncNotes(*book), c.expected);
        // A book that may not sync is left alone: no queue, no request, no notice.
        syncer().syncEbookNotes(*book, true);
        // Looks under the model's own database id, since the document cases are queued under a
        // negative id and not under 42.
        EXPECT_EQ(!syncer().queuedRequests(book->ebookIDForDB()).empty(), c.expected);
        syncer().cancelSyncEbookNotes(book->ebookIDForDB());
    }
    // Covers the refused cases and the cancelled ones together: neither kind may post a notice.
    EXPECT_TRUE(posted.empty());
}

TEST_F(EbookNoteSyncTest, ADocumentModelThatKnowsItsServerIdReplacesOneThatDoesNot) {
    auto document = std::make_shared<Document>(9);
    BookModel unknown;
    // Each model gets its own copy of the document, so giving one a server id does not change the
    // others through a shared object.
    unknown.setDoc(document->copy());
    BookModel known;
    known.setDoc(document->copy());
    known.doc()->setServerID(900);
    BookModel other;
    other.setDoc(document->copy());
    other.doc()->setServerID(901);

    syncer().setupNetworkQueueWithBook(unknown);
    // The registry is keyed by the negated document id, and a server id of 0 means that none is
    // known yet.
    EXPECT_EQ(syncer().registeredBook(-9)->doc()->serverID(), 0);
    syncer().setupNetworkQueueWithBook(known);
    EXPECT_EQ(syncer().registeredBook(-9)->doc()->serverID(), 900);
    // Once one with a server id is registered, it stays.
    syncer().setupNetworkQueueWithBook(other);
    // Two ways to lose the known id are tried, a different id (901) and none at all; the
    // registered 900 must survive both.
    syncer().setupNetworkQueueWithBook(unknown);
    EXPECT_EQ(syncer().registeredBook(-9)->doc()->serverID(), 900);
}

TEST_F(EbookNoteSyncTest, TheOpeningSyncFromAnotherThreadRunsOnTheMainThread) {
    // The worker is joined before the main thread turns its event loop, so the check for an empty
    // queue below is no race: the call has returned, and what it handed over cannot have run yet.
    std::thread worker([] { syncer().syncEbookNotes(*storeBook(), true); });
    worker.join();
    // Nothing happened on the worker: the call waits for the main thread's next turn.
    EXPECT_TRUE(syncer().queuedRequests(kBook).empty());
    // Waiting lets the main thread process its events, which is when the handed-over call starts
    // the sync.
    ASSERT_TRUE(testsupport::waitUntil([] { return !syncer().queuedRequests(kBook).empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(logged(kFetchPath).size(), 1);
}

TEST_F(EbookNoteSyncTest, PushBodyNamesTheBookAndEscapesTexts) {
    // Registers the book first, because a push for a book without a queue is refused.
    syncer().setupNetworkQueueWithBook(*storeBook());
    auto titled = ownNote(1, QStringLiteral("第一章"));
    titled->setNoteContent(QStringLiteral("a-b"));
    titled->setAllowedToShare(true);
    ASSERT_TRUE(db().saveNoteToDatabase(*titled));
    auto untitled = ownNote(3);
    ASSERT_TRUE(db().saveNoteToDatabase(*untitled));
    // Chapter 0 with an empty itemref and a page number makes this a PDF note, which is placed by
    // page and offsets instead of by paragraphs.
    auto pdf = ownNote(0);
    pdf->setChapterItemRef(QString());
    pdf->setPdfPage(5);
    pdf->setXOffset(0.25);
    pdf->setYOffset(0.5);
    ASSERT_TRUE(db().saveNoteToDatabase(*pdf));
    // With this row and the next the push holds five actions: three creates without a server id,
    // one update of 77 that is marked modified, and one destroy of 78 that is marked deleted.
    const qint32 changed = uploadedNote(77, at(kMarch1));
    exec(QStringLiteral("UPDATE ebooknote SET modified=1 WHERE id=?"), {changed});
    const qint32 removed = uploadedNote(78, at(kMarch1), true);

    ASSERT_TRUE(syncer().syncLocalNotes(kBook));
    const auto requests = syncer().queuedRequests(kBook);
    ASSERT_EQ(requests.size(), 1u);
    const platform::HttpRequest& push = requests.front()->request;
    EXPECT_EQ(push.method, platform::HttpMethod::Post);
    EXPECT_TRUE(push.url.toString().startsWith(ServerAddresses::community() + kPushPath +
                                               QStringLiteral("?qv_user_name=alice&")));
    // The push is a form with one field. The prefix "notes=" is six characters long, hence the
    // mid(6) before the JSON is parsed.
    const QByteArray body = push.encodeBody()->data;
    ASSERT_TRUE(body.startsWith("notes=")) << body.constData();
    const QVariantList actions =
        platform::Json::parseObject(body.mid(6)).value.value(QStringLiteral("notes")).toList();
    ASSERT_EQ(actions.size(), 5);
    QMap<QString, QVariantMap> byNote;
    // The request keeps the local row ids in the same order as its actions. They are needed for
    // the match, as a create carries no id and an update or destroy carries the server's.
    const QVariantList ids = requests.front()->userInfo.value(QStringLiteral("noteIDs")).toList();
    ASSERT_EQ(ids.size(), 5);
    for (int i = 0; i < 5; ++i) {
        byNote.insert(ids.at(i).toString(), actions.at(i).toMap());
    }

    const QVariantMap create = byNote.value(QString::number(titled->noteID()));
    EXPECT_EQ(create.value(QStringLiteral("action")), QStringLiteral("create"));
    EXPECT_EQ(create.value(QStringLiteral("book_id")), QStringLiteral("42"));
    // The title goes out percent-escaped as UTF-8, three bytes for each of its three characters.
    EXPECT_EQ(create.value(QStringLiteral("chapter_name")),
              QStringLiteral("%E7%AC%AC%E4%B8%80%E7%AB%A0"));
    EXPECT_EQ(create.value(QStringLiteral("chapter_id")), QStringLiteral("1"));
    EXPECT_EQ(create.value(QStringLiteral("chapter_playorder")), QStringLiteral("1"));
    EXPECT_EQ(create.value(QStringLiteral("chapter_itemref")), QStringLiteral("ch1"));
    EXPECT_EQ(create.value(QStringLiteral("written_at")), QStringLiteral("1425169800"));
    EXPECT_EQ(create.value(QStringLiteral("from_para_index")), QStringLiteral("1"));
    EXPECT_EQ(create.value(QStringLiteral("from_offset_in_para")), QStringLiteral("2"));
    EXPECT_EQ(create.value(QStringLiteral("to_para_index")), QStringLiteral("3"));
    EXPECT_EQ(create.value(QStringLiteral("to_offset_in_para")), QStringLiteral("4"));
    // Backslash-escaped, then percent-escaped.
    EXPECT_EQ(create.value(QStringLiteral("content")), QStringLiteral("a%5C-b"));
    EXPECT_EQ(create.value(QStringLiteral("quote_text")), QStringLiteral("marked"));
    // The flag is the reverse of the sharing permission: allowed gives "0" here, and the note that
    // was left at its default gives "1" below.
    EXPECT_EQ(create.value(QStringLiteral("is_private")), QStringLiteral("0"));

    const QVariantMap fallback = byNote.value(QString::number(untitled->noteID()));
    // Without a title the name is made from the chapter id, here 3, and it goes out unescaped,
    // unlike a title taken from the note.
    EXPECT_EQ(fallback.value(QStringLiteral("chapter_name")), QStringLiteral("第3章"));
    EXPECT_EQ(fallback.value(QStringLiteral("content")), QStringLiteral(""));
    EXPECT_EQ(fallback.value(QStringLiteral("is_private")), QStringLiteral("1"));

    const QVariantMap page = byNote.value(QString::number(pdf->noteID()));
    EXPECT_FALSE(page.contains(QStringLiteral("chapter_name")));
    EXPECT_FALSE(page.contains(QStringLiteral("from_para_index")));
    // The PDF values are sent as JSON numbers, whereas the ids and positions of a create are
    // texts. The type is checked on its own because toInt would also accept a text.
    EXPECT_EQ(page.value(QStringLiteral("pdf_page")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(page.value(QStringLiteral("pdf_page")).toInt(), 5);
    EXPECT_DOUBLE_EQ(page.value(QStringLiteral("pdf_offset_x")).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(page.value(QStringLiteral("pdf_offset_y")).toDouble(), 0.5);

    const QVariantMap update = byNote.value(QString::number(changed));
    EXPECT_EQ(update.value(QStringLiteral("action")), QStringLiteral("update"));
    EXPECT_EQ(update.value(QStringLiteral("id")), QStringLiteral("77"));
    // An update names the note by its server id alone; what ties a create to its book and chapter
    // number is left out, and just the itemref stays.
    for (const char* absent : {"book_id", "document_id", "chapter_name", "chapter_id"}) {
        EXPECT_FALSE(update.contains(key(absent))) << absent;
    }
    EXPECT_EQ(update.value(QStringLiteral("chapter_itemref")), QStringLiteral("ch2"));

    // Compares the whole map, so an extra field in a destroy would fail as well.
    EXPECT_EQ(byNote.value(QString::number(removed)),
              (QVariantMap{{QStringLiteral("action"), QStringLiteral("destroy")},
                           {QStringLiteral("id"), QStringLiteral("78")}}));
    // The destroys come last.
    EXPECT_EQ(ids.last().toInt(), removed);
    // The push was inspected in the queue and is dropped here instead of being sent.
    syncer().cancelSyncEbookNotes(kBook);
}

TEST_F(EbookNoteSyncTest, NothingToPushOrAnUnknownDocumentQueuesNothing) {
    syncer().setupNetworkQueueWithBook(*storeBook());
    EXPECT_FALSE(syncer().syncLocalNotes(kBook));
    // A book without a queue pushes nothing either.
    EXPECT_FALSE(syncer().syncLocalNotes(43));

    BookModel document;
    // Document 5 has no server id. A note is saved for it below, so the refusal comes from the
    // missing id and not from a lack of changes.
    document.setDoc(std::make_shared<Document>(5));
    syncer().setupNetworkQueueWithBook(document);
    auto note = BookNoteItem::initWithDocumentID(5, kPin);
    ASSERT_TRUE(db().saveNoteToDatabase(*note));
    EXPECT_FALSE(syncer().syncLocalNotes(-5));
    EXPECT_TRUE(syncer().queuedRequests(-5).empty());
}

TEST_F(EbookNoteSyncTest, AFullPageAsksAgainAfterItsLastNoteAndAShortOneEnds) {
    // "total" decides, whatever the number of note objects.
    ASSERT_TRUE(script(kFetchPath, page({serverNote(11, kMarch1, QStringLiteral("one"))}, 25)));
    // A total of 24 is one below the page size, so this page is the last. The page before it has
    // 25 and leads to one more request, although both hold a single note.
    ASSERT_TRUE(script(kFetchPath, page({serverNote(12, kMarch1 + 1, QStringLiteral("two"))}, 24)));
    syncer().syncEbookNotes(*storeBook(), true);
    ASSERT_TRUE(settle());

    const QList<QVariantMap> fetches = logged(kFetchPath);
    ASSERT_EQ(fetches.size(), 2);
    const QVariantMap first = fetches.at(0).value(QStringLiteral("fields")).toMap();
    // With no stored time the first request asks from the beginning; the second carries a cursor
    // made of the last received note's time and its id, 11.
    EXPECT_FALSE(first.contains(QStringLiteral("since_updated_at")));
    const QVariantMap second = fetches.at(1).value(QStringLiteral("fields")).toMap();
    EXPECT_EQ(second.value(QStringLiteral("since_updated_at")).toString(),
              QString::number(kMarch1));
    EXPECT_EQ(second.value(QStringLiteral("since_id")).toString(), QStringLiteral("11"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE book_id=42 AND "
                                    "server_id IN (11,12) AND modified=0")),
              2);
    // The stored time is that of the last note on the last page, and the next sync will ask from
    // there.
    EXPECT_EQ(db().lastEbookNoteUpdateDt(kPin, kPin, kBook).toSecsSinceEpoch(), kMarch1 + 1);
    // Own notes, last page, nothing to push: one notice without a count.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front(), notice(kPin));
    // The running count is cleared once the fetch has ended, so a later sync starts from 0.
    EXPECT_EQ(syncer().fectedNotesCount(kBook, kPin), 0);
}

TEST_F(EbookNoteSyncTest, AFullPageWithNothingPastItsCursorEndsTheFetch) {
    // A server that ignores "since_id" sends the same full page again.
    const QByteArray same = page({serverNote(11, kMarch1)}, 25);
    ASSERT_TRUE(script(kFetchPath, same));
    ASSERT_TRUE(script(kFetchPath, same));
    // A third copy is ready although two requests are expected. If the fetch went on, it would
    // find another full page and the count below would show it.
    ASSERT_TRUE(script(kFetchPath, same));
    syncer().syncEbookNotes(*storeBook(), true);
    ASSERT_TRUE(settle());
    // The second page ends on the same time and id that were asked for, so there is no progress
    // and the fetch stops in spite of the total of 25.
    EXPECT_EQ(logged(kFetchPath).size(), 2);
}

TEST_F(EbookNoteSyncTest, ReceivedNotesAgainstLocalCopies) {
    struct Case {
        const char* name;
        qint64 serverID;
        // Local copy: its change time and whether the user deleted it; none for 0.
        qint64 localChanged;
        bool localDeleted;
        QVariantMap received;
        // What is left: rows with that server id, their content, deleted and modified marks.
        int rows;
        const char* content;
        int deleted;
        int modified;
    };
    const qint64 t = kMarch1;
    // The later change wins, and at equal seconds the server does. A winning local copy keeps its
    // text and its modified mark, so it is still pushed; a losing one takes the received text and
    // has the mark cleared. Deletions follow the same rule, except that a row already deleted
    // locally goes whatever its time. In the last case the text is taken over, but the row stays
    // deleted.
    const Case cases[] = {
        {"local newer by a second wins", 501, t + 1, false,
         serverNote(501, t, QStringLiteral("theirs")), 1, "mine", 0, 1},
        {"local newer by less than a second loses", 502, t, false,
         serverNote(502, t, QStringLiteral("theirs")), 1, "theirs", 0, 0},
        {"new note", 503, 0, false, serverNote(503, t, QStringLiteral("theirs")), 1, "theirs", 0,
         0},
        {"deletion loses to a newer local copy", 504, t + 5, false, deletedNote(504, t), 1, "mine",
         0, 1},
        {"deletion removes an older local copy", 505, t - 5, false, deletedNote(505, t), 0, "", 0,
         0},
        {"deletion removes a locally deleted row", 506, t + 5, true, deletedNote(506, t), 0, "", 0,
         0},
        {"a note held only by a locally deleted row stays deleted", 507, t - 5, true,
         serverNote(507, t, QStringLiteral("theirs")), 1, "theirs", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.localChanged != 0) {
            const qint32 id = uploadedNote(c.serverID, at(c.localChanged), c.localDeleted);
            // A local change waiting for the push.
            if (!c.localDeleted) {
                // The helper clears the mark, so it is set again here. The modified column then
                // tells which side won: 1 when the local change stands, 0 when the received note
                // replaced it.
                exec(QStringLiteral("UPDATE ebooknote SET modified=1 WHERE id=?"), {id});
            }
        }
        // A total of 1 makes this a last page, so one scripted reply per case is enough.
        ASSERT_TRUE(script(kFetchPath, page({c.received}, 1)));
        // The rules hold for any author; another author's fetch is followed by no push.
        syncer().syncImportNotesAuthorUID(*storeBook(), kAuthor);
        ASSERT_TRUE(settle());
        const QVariantList where{c.serverID};
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE server_id=?"), where),
                  c.rows);
        // Where the row should be gone, there is no content or mark to read.
        if (c.rows > 0) {
            EXPECT_EQ(
                text(QStringLiteral("SELECT content FROM ebooknote WHERE server_id=?"), where),
                QString::fromUtf8(c.content));
            EXPECT_EQ(
                number(QStringLiteral("SELECT deleted FROM ebooknote WHERE server_id=?"), where),
                c.deleted);
            EXPECT_EQ(
                number(QStringLiteral("SELECT modified FROM ebooknote WHERE server_id=?"), where),
                c.modified);
        }
        // Leaves no rows behind for the next case. The author's stored time may remain, as the
        // replies are scripted and do not depend on it.
        exec(QStringLiteral("DELETE FROM ebooknote"));
    }
}

TEST_F(EbookNoteSyncTest, ALocallyDeletedNoteReceivedAgainIsDestroyedByThePush) {
    // The received note is newer and refreshes the row, but the user's deletion stands. The push
    // that follows the fetch sends it as a destroy, and the good reply then removes the row.
    uploadedNote(507, at(kMarch1 - 5), true);
    ASSERT_TRUE(script(kFetchPath, page({serverNote(507, kMarch1, QStringLiteral("theirs"))}, 1)));
    // The reply needs one entry per pushed action, here the single destroy; a list of another
    // length is treated as an error.
    ASSERT_TRUE(script(kPushPath, "[{\"code\":0}]"));
    syncer().syncEbookNotes(*storeBook(), true);
    ASSERT_TRUE(settle());
    const QList<QVariantMap> pushes = logged(kPushPath);
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE server_id=507")), 0);
    // The fetch leaves the reporting to the push, so the two steps together give one notice.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front(), notice(kPin));
}

TEST_F(EbookNoteSyncTest, AnObjectWithoutServerIdTouchesNoLocalNote) {
    auto local = ownNote(1);
    // A note that was not yet uploaded has -1 as its server id. A deletion with that id, or with
    // none, could match it in a plain lookup and wipe out a note the server has not seen.
    ASSERT_TRUE(db().saveNoteToDatabase(*local));
    QVariantMap noID = deletedNote(0, kMarch1);
    noID.remove(QStringLiteral("id"));
    QVariantMap minusOne = deletedNote(-1, kMarch1);
    ASSERT_TRUE(script(kFetchPath, page({noID, minusOne}, 2)));
    syncer().syncImportNotesAuthorUID(*storeBook(), kAuthor);
    ASSERT_TRUE(settle());
    ASSERT_EQ(logged(kFetchPath).size(), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE server_id=-1")), 1);
}

TEST_F(EbookNoteSyncTest, PushResultsAndTheirNotices) {
    struct Case {
        const char* name;
        QByteArray reply; // empty: HTTP status 500
        // Afterwards: the create's server id, the update's modified mark, the destroy's row,
        // how many of the three rows are left.
        qint64 createdID;
        int updateModified;
        int destroyRows;
        int rows;
        bool toast;
        bool notice;
    };
    // Entries answer the create, the update and the destroy by position. A code may be a number or
    // a text, and an empty entry counts as done. In "all done" the create gets 900, the update
    // loses its mark and the destroyed row goes, leaving 2 rows. A create confirmed without a
    // usable id stays at -1. Code 1 removes the local row whatever the action was. Replies that
    // cannot be matched change no row and show the toast; of these, just the HTTP error also posts
    // a notice.
    const Case cases[] = {
        {"all done", R"([{"code":0,"id":900},{"code":"0"},{}])", 900, 0, 0, 2, false, true},
        {"success true", R"([{"success":true,"id":"901"},{"success":1},{"success":"yes"}])", 901, 0,
         0, 2, false, true},
        {"success false", R"([{"success":false,"id":902},{"success":false},{"success":false}])", -1,
         1, 1, 3, false, true},
        {"success with another code",
         R"([{"code":2,"success":true,"id":903},{"code":5},{"code":-1}])", -1, 1, 1, 3, false,
         true},
        {"create without an id", R"([{"code":0},{"code":0,"id":0},{"code":0}])", -1, 0, 0, 2, false,
         true},
        {"code 1 removes", R"([{"code":1},{"code":"1"},{"code":1}])", 0, 0, 0, 0, false, true},
        {"wrong count", R"([{"code":0,"id":904},{"code":0}])", -1, 1, 1, 3, true, false},
        {"not a list", R"({"code":"0"})", -1, 1, 1, 3, true, false},
        {"status 500", "", -1, 1, 1, 3, true, true},
    };
    // The error toast needs a window to show over.
    platform::Window window;
    window.makeKeyAndVisible();
    syncer().setupNetworkQueueWithBook(*storeBook());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ebooknote"));
        // The three rows are made in the order of the reply entries: create, update, destroy.
        auto created = ownNote(1, QStringLiteral("第一章"));
        ASSERT_TRUE(db().saveNoteToDatabase(*created));
        const qint32 updated = uploadedNote(77, at(kMarch1));
        exec(QStringLiteral("UPDATE ebooknote SET modified=1 WHERE id=?"), {updated});
        const qint32 destroyed = uploadedNote(78, at(kMarch1), true);
        if (c.reply.isEmpty()) {
            ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), kPushPath},
                                           {QStringLiteral("kind"), QStringLiteral("status")},
                                           {QStringLiteral("status"), QStringLiteral("500")}}));
        } else {
            ASSERT_TRUE(script(kPushPath, c.reply));
        }
        // Clears the text left by an earlier case. The toast check needs both the error mode and
        // the text, so a stale mode alone does not count.
        platform::ProgressHud::sharedView()->setStatus(QString());
        posted.clear();
        ASSERT_TRUE(syncer().syncLocalNotes(kBook));
        ASSERT_TRUE(settle());

        const qint64 createdRows = number(
            QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE id=?"), {created->noteID()});
        // An expected id of 0 marks the case where the create's row is removed as well; the total
        // row count below covers it.
        if (c.createdID != 0) {
            ASSERT_EQ(createdRows, 1);
            EXPECT_EQ(number(QStringLiteral("SELECT server_id FROM ebooknote WHERE id=?"),
                             {created->noteID()}),
                      c.createdID);
        }
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE id=? AND modified=1"),
                         {updated}),
                  c.updateModified);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE id=?"), {destroyed}),
                  c.destroyRows);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote")), c.rows);
        const bool toast =
            platform::ProgressHud::sharedView()->mode() == platform::ProgressHud::Mode::Error &&
            platform::ProgressHud::sharedView()->status() ==
                QString::fromUtf8(EbookNoteSyncManager::kSyncNotesErrorText);
        EXPECT_EQ(toast, c.toast);
        EXPECT_EQ(posted,
                  c.notice ? std::vector<QVariantMap>{notice(kPin)} : std::vector<QVariantMap>{});
    }
}

TEST_F(EbookNoteSyncTest, AnotherAuthorsPagesReportChaptersAndCounts) {
    struct Case {
        const char* name;
        std::vector<QByteArray> pages; // an empty page text: no answer within the time-out
        std::vector<QVariantMap> notices;
    };
    // Counts as full through its total, yet holds one note of chapter ch2. The expected counts
    // after a full page go back to that one note.
    const QByteArray full = page({serverNote(21, kMarch1)}, 25);
    const QVariantMap two = serverNote(22, kMarch1 + 1);
    // Built in a lambda called on the spot, so that the note can be changed to chapter ch3 and
    // still be a constant.
    const QVariantMap three = [] {
        QVariantMap note = serverNote(23, kMarch1 + 2);
        note.insert(QStringLiteral("chapter_itemref"), QStringLiteral("ch3"));
        return note;
    }();
    const QVariantMap chapters{{QStringLiteral("ch2"), 1}, {QStringLiteral("ch3"), 1}};
    const QString count = key(EbookNoteSyncManager::kUpdateCountKey);
    const QString changed = key(EbookNoteSyncManager::kChangedChapterItemrefsKey);
    // With a last page that has notes, the count is that page's total, 3 in the first case
    // although two notes are listed, and the chapters are those of this page alone: after a full
    // page with ch2, just ch3 is named. An empty last page reports the 1 note received before it,
    // without chapters, or is silent if there was none. A failed fetch posts a plain notice first
    // and then the count, if there is one.
    const Case cases[] = {
        {"one last page",
         {page({two, three}, 3)},
         {notice(kAuthor, {{changed, chapters}, {count, 3}})}},
        {"a full page then the last",
         {full, page({three}, 1)},
         {notice(kAuthor, {{changed, QVariantMap{{QStringLiteral("ch3"), 1}}}, {count, 1}})}},
        {"an empty page after full pages", {full, page({}, 0)}, {notice(kAuthor, {{count, 1}})}},
        {"an empty page alone", {page({}, 0)}, {}},
        {"an error object counts as an empty page",
         {full, R"({"code":"-1"})"},
         {notice(kAuthor, {{count, 1}})}},
        {"no answer after full pages",
         {full, QByteArray()},
         {notice(kAuthor), notice(kAuthor, {{count, 1}})}},
        {"no answer at once", {QByteArray()}, {notice(kAuthor)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray& text : c.pages) {
            if (text.isEmpty()) {
                // Holding the request leaves it without an answer; the time-out is then brought
                // about by moving the test clock.
                ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), kFetchPath},
                                               {QStringLiteral("kind"), QStringLiteral("hold")}}));
            } else {
                ASSERT_TRUE(script(kFetchPath, text));
            }
        }
        posted.clear();
        syncer().syncImportNotesAuthorUID(*storeBook(), kAuthor);
        // The state is kept per author, so a running fetch of someone else's notes does not make
        // the reader's own look busy.
        EXPECT_TRUE(syncer().isSynchronizingEbookID(kBook, kAuthor));
        EXPECT_FALSE(syncer().isSynchronizingEbookID(kBook, kPin));
        // A held page can only be handled in last position, since the wait below looks at the last
        // entry alone.
        if (c.pages.back().isEmpty()) {
            // The held request times out on the clock.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return server.hook("GET", QStringLiteral("/held"))
                           .json.value(QStringLiteral("held"))
                           .toInt() > 0;
            }));
            // Matches the request's time-out of 60 seconds.
            testsupport::testClock().advance(60000);
            // Lets go of the held request after the client has given up on it, so that it is not
            // still waiting when the next case counts held requests.
            server.releaseHeld();
        }
        ASSERT_TRUE(settle());
        EXPECT_FALSE(syncer().isSynchronizingEbookID(kBook, kAuthor));
        EXPECT_EQ(posted, c.notices);
        // A count left over here would be added to the notices of the next case.
        EXPECT_EQ(syncer().fectedNotesCount(kBook, kAuthor), 0);
    }
}

TEST_F(EbookNoteSyncTest, OwnNotesEndWithThePushOrOneNotice) {
    struct Case {
        const char* name;
        QByteArray page;
        bool localChange;
        int pushes;
        size_t notices;
    };
    // A fetch that is followed by a push leaves the notice to the push, so the last case has one
    // notice and not two. An empty page with nothing to push has no news and posts none.
    const Case cases[] = {
        {"empty page, nothing to push: silence", page({}, 0), false, 0, 0},
        {"last page, nothing to push: one notice", page({serverNote(31, kMarch1)}, 1), false, 0, 1},
        {"empty page, a change: the push's notice", page({}, 0), true, 1, 1},
        {"last page, a change: the push's notice only", page({serverNote(32, kMarch1)}, 1), true, 1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ebooknote"));
        if (c.localChange) {
            auto note = ownNote(1);
            ASSERT_TRUE(db().saveNoteToDatabase(*note));
            // Scripted just for the cases that push; otherwise the unused reply would wait and
            // answer a later case.
            ASSERT_TRUE(script(kPushPath, R"([{"code":0,"id":950}])"));
        }
        ASSERT_TRUE(script(kFetchPath, c.page));
        // The log is emptied per case, so the number of pushes is that of this case alone.
        server.clearRequestLog();
        posted.clear();
        syncer().syncEbookNotes(*storeBook(), true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(logged(kPushPath).size(), c.pushes);
        EXPECT_EQ(posted.size(), c.notices);
        for (const QVariantMap& userInfo : posted) {
            EXPECT_EQ(userInfo, notice(kPin));
        }
    }
}

TEST_F(EbookNoteSyncTest, ANewSyncCancelsWhatTheBookStillHadQueued) {
    auto author = RXUser::initWithUserID(1234);
    // The imported author makes the opening sync queue a second fetch beside that of the reader's
    // own notes.
    ASSERT_TRUE(db().saveImportNoteWithUserPin(kPin, author, kBook));
    syncer().syncEbookNotes(*storeBook(), true);
    // Own notes, then the imported author.
    ASSERT_EQ(syncer().queuedRequests(kBook).size(), 2u);
    // With false the sync skips the fetches and goes straight to the push. As no local note
    // exists, the empty queue shows that both earlier requests were cancelled and not replaced.
    syncer().syncEbookNotes(*storeBook(), false);
    // Nothing to push: the queue is empty and nothing is reported for the cancelled ones.
    EXPECT_TRUE(syncer().queuedRequests(kBook).empty());
    // Gives a late notice from the cancelled requests the chance to arrive before the check.
    testsupport::processEvents();
    EXPECT_TRUE(posted.empty());
}

TEST_F(EbookNoteSyncTest, ASharedNoteIsReportedThreeSecondsLaterByItsServerId) {
    const qint32 uploaded = uploadedNote(321, at(kMarch1));
    // This second note was not uploaded and has no server id the report could name, so its share
    // must not reach the server.
    auto local = ownNote(1);
    ASSERT_TRUE(db().saveNoteToDatabase(*local));
    syncer().syncNoteShareState(uploaded);
    syncer().syncNoteShareState(local->noteID());
    // One millisecond short of the three seconds; the single step further down completes them.
    testsupport::testClock().advance(2999);
    testsupport::processEvents();
    // Asks the server afresh on each call, which lets it serve as the condition of the wait.
    const auto shares = [&] {
        return server.hook("GET", QStringLiteral("/shares"))
            .json.value(QStringLiteral("shares"))
            .toList();
    };
    EXPECT_TRUE(shares().isEmpty());
    testsupport::testClock().advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shares().isEmpty(); }));
    // One more turn of the event loop, so that a wrong report for the local note would be there to
    // be counted.
    testsupport::processEvents();
    const QVariantList recorded = shares();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.front().toMap().value(QStringLiteral("source_type")),
              QStringLiteral("Note"));
    EXPECT_EQ(recorded.front().toMap().value(QStringLiteral("source_id")).toString(),
              QStringLiteral("321"));
}

TEST_F(EbookNoteSyncTest, EveryBookWithUnsyncedNotesSyncsHalfASecondLater) {
    // With no unsynced note there is nothing to schedule, and the answer is false.
    EXPECT_FALSE(syncer().syncLocalModifedNotesByCurrentUser());
    auto note = ownNote(1);
    ASSERT_TRUE(db().saveNoteToDatabase(*note));
    EXPECT_TRUE(syncer().syncLocalModifedNotesByCurrentUser());
    // 499 ms is just short of the delay, and the step of 1 ms after it reaches the 500.
    testsupport::testClock().advance(499);
    EXPECT_TRUE(syncer().queuedRequests(kBook).empty());
    testsupport::testClock().advance(1);
    testsupport::processEvents();
    EXPECT_FALSE(syncer().queuedRequests(kBook).empty());
    ASSERT_TRUE(settle());
    // Without a network it answers NO, and the scheduled sync is then ignored.
    exec(QStringLiteral("UPDATE ebooknote SET modified=1"));
    // The row is marked modified again before this, so the refusal comes from the network and not
    // from a lack of changes.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    EXPECT_FALSE(syncer().syncLocalModifedNotesByCurrentUser());
}

TEST_F(EbookNoteSyncTest, SixtyNotesOfOneSecondAreFetchedOnceEach) {
    // The 60 notes share one second, so a cursor made of the time alone could not get past the
    // first page: it would skip the rest or fetch them again. The id in the cursor has to carry
    // the fetch on.
    const auto seeded = server.hook("POST", QStringLiteral("/notes/seed"),
                                    {{QStringLiteral("user_name"), kPin},
                                     {QStringLiteral("book_id"), QString::number(kBook)},
                                     {QStringLiteral("count"), QStringLiteral("60")},
                                     {QStringLiteral("first_updated_at"), QString::number(kMarch1)},
                                     {QStringLiteral("per_second"), QStringLiteral("60")}});
    ASSERT_TRUE(seeded.ok()) << seeded.body.constData();
    syncer().syncEbookNotes(*storeBook(), true);
    ASSERT_TRUE(settle());
    // 25 + 25 + 10: three pages, the later two after the last note's time and id.
    const QList<QVariantMap> fetches = logged(kFetchPath);
    ASSERT_EQ(fetches.size(), 3);
    // Even the third request still asks from the same second; what moved on is the id.
    EXPECT_EQ(fetches.at(2)
                  .value(QStringLiteral("fields"))
                  .toMap()
                  .value(QStringLiteral("since_updated_at")),
              QString::number(kMarch1));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE book_id=42")), 60);
    // The plain count shows that none is missing, the distinct one that none came twice.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT server_id) FROM ebooknote")), 60);
    // Received notes are stored unmodified. With the mark set they would be sent straight back,
    // and the push log below would not be empty.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE modified=1")), 0);
    EXPECT_TRUE(logged(kPushPath).isEmpty());
    EXPECT_EQ(posted, std::vector<QVariantMap>{notice(kPin)});
}

TEST_F(EbookNoteSyncTest, AChangeMadeWhileItsPushIsOnTheWayGoesWithTheNextPush) {
    enum class During { Edit, Delete, Nothing };
    struct Case {
        const char* name;
        bool uploadedBefore; // the push in flight is an update, else a create
        During during;
        const char* nextAction; // of the next push; null when nothing is left to push
    };
    // An edit during a create must come next as an update, since the server knows the note by
    // then; a second create would double it there. A deletion during an update becomes a destroy.
    // Where nothing happened on the way, the reply settles the row.
    const Case cases[] = {
        {"create, edited on the way", false, During::Edit, "update"},
        {"create, nothing changed", false, During::Nothing, nullptr},
        {"update, edited on the way", true, During::Edit, "update"},
        {"update, deleted on the way", true, During::Delete, "destroy"},
        {"update, nothing changed", true, During::Nothing, nullptr},
    };
    syncer().setupNetworkQueueWithBook(*storeBook());
    // Raised before each save, so that successive versions of a note differ by at least a whole
    // second.
    qint64 seconds = kMarch1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ebooknote"));
        auto note = ownNote(1, QStringLiteral("第一章"));
        note->setNoteContent(QStringLiteral("first"));
        note->setUpdateDt(at(++seconds));
        ASSERT_TRUE(db().saveNoteToDatabase(*note));
        if (c.uploadedBefore) {
            // Not scripted, so the server itself answers and hands out a real id. The edit after
            // it then turns the push under test into an update.
            ASSERT_TRUE(syncer().syncLocalNotes(kBook));
            ASSERT_TRUE(settle());
            ASSERT_GT(number(QStringLiteral("SELECT server_id FROM ebooknote WHERE id=?"),
                             {note->noteID()}),
                      0);
            note->setNoteContent(QStringLiteral("second"));
            note->setUpdateDt(at(++seconds));
            ASSERT_TRUE(db().saveNoteToDatabase(*note));
        }

        // Queued after the preparing push has finished; earlier, it would have caught that one
        // instead.
        ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), kPushPath},
                                       {QStringLiteral("kind"), QStringLiteral("hold")}}));
        ASSERT_TRUE(syncer().syncLocalNotes(kBook));
        // Once the server holds the push, its body is fixed. The change below therefore surely
        // falls between sending and reply.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return server.hook("GET", QStringLiteral("/held"))
                           .json.value(QStringLiteral("held"))
                           .toInt() == 1;
            },
            15000));
        if (c.during == During::Edit) {
            note->setNoteContent(QStringLiteral("edited on the way"));
            note->setUpdateDt(at(++seconds));
            ASSERT_TRUE(db().saveNoteToDatabase(*note));
        } else if (c.during == During::Delete) {
            ASSERT_TRUE(db().deleteNoteFromDatabase(note->noteID()));
        }
        // Exactly one request must have been held; the reply now meets a row that is newer than
        // what was pushed.
        ASSERT_EQ(server.releaseHeld(), 1);
        ASSERT_TRUE(settle());

        // The row has to remain even after a local deletion, because the server has not been told
        // of it and the destroy is made from this row.
        ASSERT_EQ(
            number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE id=?"), {note->noteID()}),
            1);
        // In the create cases the id arrives with this reply, after the edit was saved. It must be
        // stored all the same, or the next push would create the note a second time.
        EXPECT_GT(
            number(QStringLiteral("SELECT server_id FROM ebooknote WHERE id=?"), {note->noteID()}),
            0);
        if (c.during == During::Edit) {
            EXPECT_EQ(
                text(QStringLiteral("SELECT content FROM ebooknote WHERE id=?"), {note->noteID()}),
                QStringLiteral("edited on the way"));
        }
        // A null action stands for a reply that settled everything, so a further push finds no
        // work.
        if (!c.nextAction) {
            EXPECT_FALSE(syncer().syncLocalNotes(kBook));
            continue;
        }
        ASSERT_TRUE(syncer().syncLocalNotes(kBook));
        const auto requests = syncer().queuedRequests(kBook);
        ASSERT_EQ(requests.size(), 1u);
        // Read from the queued request, before it is sent; mid(6) cuts off the "notes=" of the
        // form body.
        const QVariantList actions =
            platform::Json::parseObject(requests.front()->request.encodeBody()->data.mid(6))
                .value.value(QStringLiteral("notes"))
                .toList();
        ASSERT_EQ(actions.size(), 1);
        const QVariantMap action = actions.front().toMap();
        EXPECT_EQ(action.value(QStringLiteral("action")).toString(), key(c.nextAction));
        if (c.during == During::Edit) {
            // The next push must carry the new text and not the one already sent. Its spaces go
            // out as %20.
            EXPECT_EQ(action.value(QStringLiteral("content")).toString(),
                      QStringLiteral("edited%20on%20the%20way"));
        }
        ASSERT_TRUE(settle());
        // That push settles it.
        EXPECT_FALSE(syncer().syncLocalNotes(kBook));
    }
}
