/*
 * Lets a test run a ShareNoteKitJob against a local store server and look at both ends of the
 * share. SetUp fixes the network state, signs the reader in locally and on the server, and clears
 * the shared messaging client, which TearDown clears again. A test then makes a book and a note in
 * the database, joins them to a NoteScreen with makeKit() and calls share() itself. The job asks
 * the screen for the passage and tells it when the share is done. Results are read from the
 * screen's counters, the messaging client's sent requests, and the server's hooks and request log.
 */
#pragma once
// What the note-sharing tests share: a store server with the reader signed in, a window for the
// HUD, books and notes in the real database, covers in the cover cache, a reading screen that
// hands the job its passage and counts what it hears, and the note sync's notification.

#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/epub/layout/NSAttributedStringHTML.h"
#include "src/notes/EbookNoteSyncManager.h"
#include "src/share/ShareNoteKitDelegate.h"
#include "src/share/ShareNoteKitJob.h"
#include "src/share/ZOZuruDelegate.h"

#include "platform/components/ImageCache.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/sdk/microblog/MicroblogSettings.h"
#include "platform/views/Image.h"
#include "platform/views/Window.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>

namespace sharenotekitsupport {

// One pin serves as the signed-in user, the user of the server session and the owner of the saved
// notes. The three must agree, or a note would not count as the reader's own.
inline const QString kPin = QStringLiteral("note-sharer");
// Store books go by their positive id, which keeps 42 apart from the imported documents, whose
// sync notifications carry a negated id such as "-32".
inline constexpr qint64 kBookID = 42;

// The pin is answered even when logged out, so a test of the logged-out state changes isLoggedIn()
// and nothing else.
struct Reader : UserPinProvider {
    explicit Reader(bool loggedIn)
        : loggedIn(loggedIn) {}
    QString currentUserPin() const override { return kPin; }
    bool isLoggedIn() const override { return loggedIn; }
    bool loggedIn;
};

// The reading screen as far as the job sees it: the passage in the engine's default style.
struct NoteScreen : ShareNoteKitDelegate {
    // Counting the calls shows how often the job set out to draw its pictures. The passage is
    // escaped before it goes into the markup, so "a<b" becomes "<p>a&lt;b</p>" and is laid out as
    // text instead of being read as a tag.
    std::optional<platform::AttributedString>
    digestAttriStr(const std::shared_ptr<BookNoteItem>& note) override {
        ++digestAsked;
        const QString html = QStringLiteral("<p>%1</p>").arg(note->digest().toHtmlEscaped());
        return NSAttributedStringHTML::initWithHTMLData(html.toUtf8());
    }
    // The pointer is kept only to be compared with the test's own job. It owns nothing and must
    // not be followed once that job is gone.
    void didShareNote(ShareNoteKit* kit) override {
        ++shared;
        sharedKit = kit;
    }
    int digestAsked = 0;
    int shared = 0;
    ShareNoteKit* sharedKit = nullptr;
};

// gtest builds a new fixture for each test, so the server, the window and the cover counter start
// afresh. The clients and managers reached through shared() and sharedInstance() live on between
// tests, so what they hold has to be set or cleared explicitly.
class ShareNoteKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported once with its reason and not as a row of timeouts.
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        // The override makes the network look reachable whatever the machine's real connection is.
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        signIn(true);
        // signIn() only changes what the app believes. This request opens the session for the same
        // pin on the server, through the shared HTTP client.
        platform::HttpRequest session(
            QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        session.addFormField(QStringLiteral("user_name"), kPin);
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(session)).statusCode, 200);
        window.makeKeyAndVisible();
        platform::MessagingPlatformClient::shared().reset();
    }
    // Takes back what SetUp put into the shared objects: recorded messages, the network override
    // and the installed provider. The microblog client is not touched, so a test that depends on
    // its authorisation sets that state itself.
    void TearDown() override {
        platform::MessagingPlatformClient::shared().reset();
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
    }

    // Replaces the installed provider and leaves the server session as it is, so signIn(false)
    // logs the reader out in the app only.
    static void signIn(bool loggedIn) {
        UserPinProvider::install(std::make_shared<Reader>(loggedIn));
    }

    // Needed again after each reset() of the client, because a reset also forgets that the app is
    // there. The tests of a phone without the app rely on that by leaving this call out.
    static void standInForMessagingApp() {
        platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
        client.registerApp(QStringLiteral("wxzozurutest"));
        client.setAppPresence(true, true);
    }

    // A store book; with a size, a cover of that size sits in the cover cache under its address.
    std::shared_ptr<BookModel> storeBook(const QSizeF& coverSize) {
        // The counter gives each book of a test its own address, 1.png and then 2.png, so a later
        // book without a cover does not find the one cached for an earlier book.
        auto book = std::make_shared<BookModel>();
        book->setBookID(kBookID);
        book->setTitle(QString::fromUtf8("边城"));
        book->setAuthor(QString::fromUtf8("沈从文"));
        book->setCoverURL(QStringLiteral("https://covers.test/%1.png").arg(++covers_));
        // A default QSizeF is -1 by -1 and thus invalid, which is how a test asks for a book whose
        // cover is not in the cache.
        if (coverSize.isValid() && !coverSize.isEmpty()) {
            // The cache key is read back from the book, so the address has to be set before this.
            BookShelfCoverImgView::bookcoverCache().storeImage(
                platform::Image::filled(QColor(30, 90, 160), coverSize, 1), book->coverURL());
        }
        return book;
    }

    // A book of an imported document, its server id 0 when the server does not know it.
    static std::shared_ptr<BookModel> documentBook(qint64 documentID, qint64 serverID) {
        // No cover address is set, and the book is known by its document alone. A note belongs to
        // it when savedDocumentNote() is given the same document id.
        auto document = Document::initWithDocumentID(documentID);
        document->setServerID(serverID);
        auto book = std::make_shared<BookModel>();
        book->setDoc(document);
        book->setTitle(QStringLiteral("Imported %1").arg(documentID));
        return book;
    }

    // A public note of the store book in the database; a server id above 0 marks it uploaded.
    static std::shared_ptr<BookNoteItem> savedNote(const QString& own, const QString& passage,
                                                   qint64 serverID) {
        // Pass -1 for a note that has not been uploaded: neither the row nor the object then gets
        // a server id, and a share that links or sends the note has to wait for one.
        return saved(BookNoteItem::initWithEbookID(kBookID, kPin), own, passage, serverID);
    }

    static std::shared_ptr<BookNoteItem> savedDocumentNote(qint64 documentID, const QString& own,
                                                           const QString& passage,
                                                           qint64 serverID) {
        return saved(BookNoteItem::initWithDocumentID(documentID, kPin), own, passage, serverID);
    }

    static std::shared_ptr<ShareNoteKitJob> makeKit(const std::shared_ptr<BookNoteItem>& note,
                                                    const std::shared_ptr<BookModel>& book,
                                                    qint64 channel, NoteScreen& screen) {
        // The delegate is passed as a bare address. The tests declare the screen before the job,
        // so that the job is destroyed first and never outlives the screen it reports to. Sharing
        // is left to the caller.
        auto kit = ShareNoteKitJob::initWithNote(note, book);
        kit->setChannel(channel);
        kit->setDelegate(&screen);
        return kit;
    }

    static qint64 noteServerID(qint32 noteID) {
        // Reads the row and not the note object, because an id that a sync brings is stored in the
        // database.
        return RXDBManager::sharedInstance().noteServerIDWithLocalID(noteID);
    }

    static void setNoteServerID(qint32 noteID, qint64 serverID) {
        // Changes the row only: a note object in memory keeps its old id and nobody is notified. A
        // test that wants a waiting job to notice calls postNoteSync() afterwards.
        RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
            db.executeUpdate(QStringLiteral("UPDATE ebooknote SET server_id=?, modified=0 "
                                            "WHERE id=?"),
                             {serverID, noteID});
        });
    }

    // Authorises the hub's microblog client as the seeded microblog user "weibo_reader" would
    // through the authorisation page: the page's answer, then the code exchanged for a token.
    // Answers the user's uid, or "" when the microblog refused.
    static QString authoriseMicroblog() {
        platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
        const platform::MicroblogSettings& settings = client.settings();
        platform::HttpRequest page(
            platform::MicroblogSettings::join(settings.authorizeHost,
                                              QString::fromLatin1(settings.kAuthorizePath)),
            platform::HttpMethod::Post);
        // The redirect itself is the answer wanted here, since its Location header carries the
        // code. Following it would lose that header.
        page.redirectRule = platform::RedirectRule::Deliver;
        for (const auto& [name, value] :
             {std::pair{"client_id", settings.appKey},
              std::pair{"redirect_uri", settings.redirectURI.toString()},
              std::pair{"state", QStringLiteral("notes")},
              std::pair{"action", QStringLiteral("allow")},
              std::pair{"userId", QStringLiteral("weibo_reader")},
              std::pair{"passwd", QStringLiteral("weibo123")}}) {
            page.addFormField(QString::fromLatin1(name), value);
        }
        const platform::HttpResponse answer =
            platform::HttpClient::shared().sendAndWait(std::move(page));
        // A refusal leaves no code in the address, so the code stays empty and the exchange below
        // cannot bring a token. For an address ending in "?state=notes&code=abc" the code is
        // "abc".
        const QUrl back(QString::fromUtf8(answer.headers.valueOr("Location")));
        const QString code = QUrlQuery(back).queryItemValue(QStringLiteral("code"));
        platform::HttpRequest exchange(
            platform::MicroblogSettings::join(settings.authorizeHost,
                                              QString::fromLatin1(settings.kAccessTokenPath)),
            platform::HttpMethod::Post);
        // The redirect address is sent a second time because the authorisation code flow ties the
        // code to the address it was issued for.
        for (const auto& [name, value] :
             {std::pair{"client_id", settings.appKey},
              std::pair{"client_secret", settings.appSecret},
              std::pair{"grant_type", QStringLiteral("authorization_code")},
              std::pair{"code", code},
              std::pair{"redirect_uri", settings.redirectURI.toString()}}) {
            exchange.addFormField(QString::fromLatin1(name), value);
        }
        const QVariantMap token =
            platform::Json::parseObject(
                platform::HttpClient::shared().sendAndWait(std::move(exchange)).body)
                .value;
        // The client is given whatever came back, even an empty token and uid, so callers assert
        // that the returned uid is not empty before they share.
        const QString uid = token.value(QStringLiteral("uid")).toString();
        client.setAccessToken(token.value(QStringLiteral("access_token")).toString());
        // expires_in is a number of seconds, counted from the test clock because the tests move
        // that clock and not the real one.
        client.setExpirationDate(testsupport::testClock().now().addSecs(
            token.value(QStringLiteral("expires_in")).toLongLong()));
        client.setUserID(uid);
        return uid;
    }

    // The statuses the microblog keeps for a user, oldest first.
    QVariantList microblogStatuses(const QString& uid) const {
        // Asks the server anew on each call, so it can be polled inside waitUntil() until a status
        // turns up.
        return server
            .hook("GET", QStringLiteral("/microblog/statuses"), {{QStringLiteral("uid"), uid}})
            .json.value(QStringLiteral("statuses"))
            .toList();
    }

    // The note sync's notification for a book entity id and an author.
    static void postNoteSync(const QString& ebookID, const QString& author) {
        // Posts what the sync manager would announce, under its own keys, without any request
        // being made. The book id is the database's entity id as text, negative for an imported
        // document: "-32" for document 32.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(EbookNoteSyncManager::kDidSyncEbookNotesNotification), {},
            {{QString::fromLatin1(EbookNoteSyncManager::kEbookIdKey), ebookID},
             {QString::fromLatin1(EbookNoteSyncManager::kAuthorUidKey), author}});
    }

    // Waits until the book's sync queue has run empty.
    static bool settle(qint64 ebookID) {
        // Call this before counting requests, or one still queued would be left out of the count.
        // False means the queue was not empty after 15 s.
        return testsupport::waitUntil(
            [&] { return EbookNoteSyncManager::sharedInstance().queuedRequests(ebookID).empty(); },
            15000);
    }

    // The requests the server saw at `path`.
    int logged(const QString& path) const {
        // Counts exact matches of the path since the log was last cleared, so a longer path that
        // merely begins the same way is not included.
        int count = 0;
        for (const QVariant& entry : server.requestLog()) {
            count += entry.toMap().value(QStringLiteral("path")).toString() == path ? 1 : 0;
        }
        return count;
    }

    testsupport::StoreServer server;
    platform::Window window;

private:
    // Fills in a complete note, saves it and, for an id above 0, marks it as uploaded. The range
    // agrees with the passage: it lies in paragraph 1 from offset 0 to the passage's length, so a
    // passage of four characters ends at offset 4.
    static std::shared_ptr<BookNoteItem> saved(std::shared_ptr<BookNoteItem> note,
                                               const QString& own, const QString& passage,
                                               qint64 serverID) {
        note->setChapterID(2);
        note->setChapterItemRef(QStringLiteral("ch2"));
        note->setNaviTitle(QString::fromUtf8("第二章"));
        note->setStartParaIdx(1);
        note->setStartOffsetInPara(0);
        note->setEndParaIdx(1);
        note->setEndOffsetInPara(passage.size());
        note->setDigest(passage);
        note->setNoteContent(own);
        note->setAllowedToShare(true);
        note->setUpdateDt(testsupport::testClock().now());
        // EXPECT and not ASSERT, since a function that returns a value cannot use gtest's fatal
        // checks.
        EXPECT_TRUE(RXDBManager::sharedInstance().saveNoteToDatabase(*note));
        // The note must be saved first, because the update finds the row by its local id. Row and
        // object both get the server id, so they agree whichever of them the job reads.
        if (serverID > 0) {
            setNoteServerID(note->noteID(), serverID);
            note->setNoteServerID(serverID);
        }
        return note;
    }

    int covers_ = 0;
};

} // namespace sharenotekitsupport
