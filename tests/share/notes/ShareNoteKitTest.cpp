// The note-sharing job against the store server: what reaches the messaging platform for a note
// of a store book and of an imported document, the community channel, the channels that are not
// ready, and the wait for the note's server id through the note sync (completed, failed by a
// sync of the user's own notes, never failed by another author's or another book's, and
// failed after 60 s).

#include "tests/share/notes/ShareNoteKitSupport.h"

#include "src/data/Document.h"
#include "src/net/ServerReply.h"
#include "src/notes/EbookNoteSyncManager.h"
#include "src/share/ShareNotePicture.h"
#include "src/share/StoreMobileSite.h"
#include "src/share/ZOZuruDelegate.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/views/ViewController.h"

#include <gtest/gtest.h>

namespace sharenotekittest {

using sharenotekitsupport::kPin;
using sharenotekitsupport::NoteScreen;
using sharenotekitsupport::ShareNoteKitTest;

namespace {

using Messaging = platform::MessagingPlatformClient;

// The two requests of a note sync, fetching the user's notes and pushing local ones. The tests
// count them in the server's log to see how a sync was started and that a note went up once.
const QString kFetchPath = QStringLiteral("/notes/user_book_notes.json");
const QString kPushPath = QStringLiteral("/notes/sync.json");

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Read afresh at each use, so it shows the messages since the last reset() and can be checked
// again within a loop.
const std::vector<Messaging::SendMessageRequest>& sent() {
    return Messaging::shared().sentRequests();
}

// The HUD view is shared and keeps its last text, so a test that compares it must know what was
// there before.
QString hudStatus() {
    return platform::ProgressHud::sharedView()->status();
}

} // namespace

// The note already has server id 55, so the share goes straight out with no wait for a sync. The
// cases vary the channel, which decides the scene, and the cached cover, which decides the
// thumbnail.
TEST_F(ShareNoteKitTest, AnUploadedNoteOfAStoreBookLinksItsPageOnTheMobileSite) {
    struct Case {
        const char* name;
        qint64 channel;
        qint32 scene;
        bool cover;
    };
    const Case cases[] = {
        {"chat", ShareNoteKit::kChannelWeChatChat, Messaging::kSceneSession, true},
        {"moments", ShareNoteKit::kChannelWeChatMoments, Messaging::kSceneTimeline, true},
        {"no cached cover, no thumbnail", ShareNoteKit::kChannelWeChatChat,
         Messaging::kSceneSession, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset drops the message of the previous case, without which the count of one below
        // would fail, and also the app's presence, which is why that is set up again next.
        Messaging::shared().reset();
        standInForMessagingApp();
        const auto book = storeBook(c.cover ? QSizeF(40, 60) : QSizeF());
        const auto note = savedNote(utf8("心得"), utf8("山的那边"), 55);
        NoteScreen screen;
        const auto kit = makeKit(note, book, c.channel, screen);
        kit->share();
        // The screen hears of the share only after share() has returned to the event loop, so the
        // test waits for the count and not for the call.
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 10000));
        EXPECT_FALSE(kit->waitServerID());
        ASSERT_EQ(sent().size(), 1u);
        const Messaging::SendMessageRequest& request = sent().front();
        EXPECT_FALSE(request.bText);
        EXPECT_EQ(request.title, book->title());
        // The reader's own words come first and the quoted passage second, each under its label on
        // a line of its own.
        EXPECT_EQ(request.description, utf8("【笔记】心得\n【原文】山的那边"));
        EXPECT_EQ(request.webpageUrl, StoreMobileSite::notePage(55));
        // The message is a link, so it carries a page address and no picture. A note of an
        // imported document is the reverse.
        EXPECT_TRUE(request.imageData.isEmpty());
        EXPECT_EQ(request.scene, c.scene);
        EXPECT_EQ(request.thumbData.isEmpty(), !c.cover);
        // The thumbnail is kept to at most 32000 bytes, for a cover and for a drawn picture alike.
        EXPECT_LE(request.thumbData.size(), 32000);
        EXPECT_EQ(kit->coverImg().isNull(), !c.cover);
        // A HUD with the outcome may still be showing. What must be gone is the spinner, hence the
        // check of visibility and mode together.
        EXPECT_FALSE(platform::ProgressHud::isVisible() &&
                     platform::ProgressHud::sharedView()->mode() ==
                         platform::ProgressHud::Mode::Indeterminate);
    }
}

// An imported document has no page on the store's mobile site to link to, so the note goes out as
// a drawn picture. Both ids are given, 9001 for the document and 66 for the note, so nothing
// waits.
TEST_F(ShareNoteKitTest, ANoteOfAnImportedDocumentSendsItsPicture) {
    standInForMessagingApp();
    const auto book = documentBook(31, 9001);
    const auto note = savedDocumentNote(31, utf8("心得"), utf8("山的那边"), 66);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelWeChatMoments, screen);
    kit->share();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 10000));
    ASSERT_EQ(sent().size(), 1u);
    const Messaging::SendMessageRequest& request = sent().front();
    EXPECT_TRUE(request.webpageUrl.isEmpty());
    EXPECT_TRUE(request.description.isEmpty());
    EXPECT_EQ(request.scene, Messaging::kSceneTimeline);
    // Decoding the bytes proves that a whole PNG was sent. Its width is in pixels, the layout
    // width times the scale.
    const QImage picture = QImage::fromData(request.imageData, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), int(ShareNotePicture::kWidth * ShareNotePicture::kScale));
    // The book has no cover, yet the message is expected to carry a thumbnail.
    EXPECT_FALSE(request.thumbData.isEmpty());
    EXPECT_LE(request.thumbData.size(), 32000);
}

// This channel publishes in the community alone, so success shows as the screen being told while
// the messaging client stays empty. The passage is still asked for once, as on the other channels.
TEST_F(ShareNoteKitTest, TheCommunityChannelSendsNothingAndReportsTheShareOnceTheNoteIsUp) {
    standInForMessagingApp();
    const auto book = storeBook(QSizeF());
    const auto note = savedNote(QString(), utf8("山的那边"), 12);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelAfterMadePublic, screen);
    kit->share();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 10000));
    // The screen is handed the very job that was started, which lets it tell whose share has
    // ended.
    EXPECT_EQ(screen.sharedKit, kit.get());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(screen.digestAsked, 1);
}

// Each case fails a check made before any drawing starts. The expected text and login count show
// which check it was, and the zero counts show that the share stopped there.
TEST_F(ShareNoteKitTest, AChannelThatIsNotReadySharesNothing) {
    struct Case {
        const char* name;
        qint64 channel;
        bool messagingApp;
        bool loggedIn;
        QString hud;
        int loginAsked;
    };
    const Case cases[] = {
        {"chat without the app", ShareNoteKit::kChannelWeChatChat, false, true, utf8("未安装微信"),
         0},
        {"moments without the app", ShareNoteKit::kChannelWeChatMoments, false, true,
         utf8("未安装微信"), 0},
        {"community logged out", ShareNoteKit::kChannelAfterMadePublic, true, false,
         utf8("请先登录Quiva阅读账号"), 1},
        {"an unknown channel", 9, true, true, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After this the client knows of no messaging app, which is all that the first two cases
        // need.
        Messaging::shared().reset();
        if (c.messagingApp) {
            standInForMessagingApp();
        }
        // Set in each case, because the logged-out provider of one case would otherwise stay
        // installed for the next.
        signIn(c.loggedIn);
        // The text of the previous case would remain in the shared HUD. The unknown channel
        // expects an empty text, so it has to start from one.
        platform::ProgressHud::sharedView()->setStatus(QString());
        int loginAsked = 0;
        // Counts the requests to log in. Only the community channel with nobody signed in is
        // expected to post one.
        const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
            [&](const platform::Notification&) { ++loginAsked; });
        const auto note = savedNote(QString(), utf8("山的那边"), 12);
        NoteScreen screen;
        const auto kit = makeKit(note, storeBook(QSizeF()), c.channel, screen);
        kit->share();
        // Runs whatever share() may have queued, so that the zeros below also cover work that
        // would have begun later.
        testsupport::processEvents();
        EXPECT_EQ(hudStatus(), c.hud);
        EXPECT_EQ(loginAsked, c.loginAsked);
        EXPECT_EQ(screen.digestAsked, 0);
        EXPECT_EQ(screen.shared, 0);
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(ShareNoteKitTest, AShareWaitingForTheServerIdGoesOutAfterTheSyncThatUploadsTheNote) {
    struct Case {
        const char* name;
        // The reading screen made the note public and started the push itself.
        bool screenStartedSync;
    };
    const Case cases[] = {
        {"the sync of making the note public", true},
        {"a note public already: the job asks for the sync", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messaging::shared().reset();
        standInForMessagingApp();
        // The request counts at the end are for one case, so the log starts empty in each.
        server.clearRequestLog();
        const auto book = storeBook(QSizeF());
        // With -1 the note has no server id, and a link cannot be made until a sync brings one.
        const auto note = savedNote(utf8("心得"), utf8("山的那边"), -1);
        if (c.screenStartedSync) {
            // Started before the job exists, so the job meets a sync already under way and has to
            // wait for that one instead of asking for its own.
            EbookNoteSyncManager::sharedInstance().syncEbookNotes(*book, false);
        }
        NoteScreen screen;
        const auto kit = makeKit(note, book, ShareNoteKit::kChannelWeChatChat, screen);
        kit->share();
        // The wait does not begin inside share(), so the test polls for it. Checking the flag
        // straight after the call would be too early.
        ASSERT_TRUE(testsupport::waitUntil([&] { return kit->waitServerID(); }, 10000));
        EXPECT_TRUE(platform::ProgressHud::isVisible());
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 15000));
        // The sync writes the new id to the database, so it is read from there. The link is then
        // compared with the id the server really gave.
        const qint64 serverID = noteServerID(note->noteID());
        ASSERT_GT(serverID, 0);
        ASSERT_EQ(sent().size(), 1u);
        EXPECT_EQ(sent().front().webpageUrl, StoreMobileSite::notePage(serverID));
        // The pictures were made anew for the share that went out.
        EXPECT_EQ(screen.digestAsked, 2);
        // The note went up once: the job never has it pushed a second time.
        ASSERT_TRUE(settle(book->ebookIDForDB()));
        EXPECT_EQ(logged(kPushPath), 1);
        // Who started the sync shows in the fetches. The sync the screen started only pushes,
        // while the one the job asks for fetches the user's notes once as well.
        EXPECT_EQ(logged(kFetchPath), c.screenStartedSync ? 0 : 1);
    }
}

// The sync runs to its end but brings no id. As it was a sync of the user's own notes, the job
// takes that as final and does not go on waiting for the time limit.
TEST_F(ShareNoteKitTest, ASyncOfTheUsersNotesThatBringsNoIdFailsTheShare) {
    standInForMessagingApp();
    // The push is taken but gives the note no id.
    ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), kPushPath},
                                   {QStringLiteral("kind"), QStringLiteral("body")},
                                   {QStringLiteral("body"), QStringLiteral("[{\"code\":0}]")}}));
    const auto book = storeBook(QSizeF());
    const auto note = savedNote(QString(), utf8("山的那边"), -1);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelWeChatChat, screen);
    kit->share();
    // Both parts are needed: the wait flag is also false before the wait begins, so only the
    // failure text shows that the share has ended.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !kit->waitServerID() && hudStatus() == utf8("分享失败"); }, 15000));
    EXPECT_EQ(platform::ProgressHud::sharedView()->mode(), platform::ProgressHud::Mode::Error);
    EXPECT_EQ(screen.shared, 0);
    EXPECT_TRUE(sent().empty());
}

// One waiting job goes through all the cases, with nothing reset in between. The notification that
// ends the wait therefore has to stay last in the table.
TEST_F(ShareNoteKitTest, OnlyASyncOfTheUsersOwnNotesOfThisBookFailsAWaitingShare) {
    standInForMessagingApp();
    // A document the server does not know: no sync can run, the notifications below are all.
    const auto book = documentBook(32, 0);
    const auto note = savedDocumentNote(32, QString(), utf8("山的那边"), -1);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelWeChatChat, screen);
    kit->share();
    ASSERT_TRUE(testsupport::waitUntil([&] { return kit->waitServerID(); }, 10000));
    struct Case {
        const char* name;
        QString author;
        QString ebookID;
        bool stillWaiting;
    };
    // The first two cases each change one thing, the author or the book, from the one that ends
    // the wait. "-32" is document 32 and "42" a store book.
    const Case cases[] = {
        {"another author's notes", QStringLiteral("someone-else"), QStringLiteral("-32"), true},
        {"the user's notes of another book", kPin, QStringLiteral("42"), true},
        {"the user's notes of this book", kPin, QStringLiteral("-32"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The note still has no id when this is posted. The job reacts within the call, so the
        // checks follow without another wait.
        postNoteSync(c.ebookID, c.author);
        EXPECT_EQ(kit->waitServerID(), c.stillWaiting);
        EXPECT_EQ(hudStatus() == utf8("分享失败"), !c.stillWaiting);
    }
    EXPECT_EQ(screen.shared, 0);
    EXPECT_TRUE(sent().empty());
}

// The counterpart of the test before: what counts first is whether the note now has an id,
// whoever's notes were synced. The author matters only when there is none.
TEST_F(ShareNoteKitTest, AnotherAuthorsSyncCanCompleteAWaitingShare) {
    standInForMessagingApp();
    const auto book = documentBook(33, 0);
    const auto note = savedDocumentNote(33, QString(), utf8("山的那边"), -1);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelWeChatChat, screen);
    kit->share();
    ASSERT_TRUE(testsupport::waitUntil([&] { return kit->waitServerID(); }, 10000));
    // The id must be in the row before the notification is posted, because the notification is
    // what makes the job look for it.
    setNoteServerID(note->noteID(), 808);
    postNoteSync(QStringLiteral("-33"), QStringLiteral("someone-else"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 10000));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_FALSE(sent().front().imageData.isEmpty());
}

// Document 34 has server id 0, so no sync can end the wait early and only the time limit is left.
TEST_F(ShareNoteKitTest, AShareWithoutAnIdFailsAfterSixtySeconds) {
    standInForMessagingApp();
    const auto book = documentBook(34, 0);
    const auto note = savedDocumentNote(34, QString(), utf8("山的那边"), -1);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelWeChatChat, screen);
    kit->share();
    ASSERT_TRUE(testsupport::waitUntil([&] { return kit->waitServerID(); }, 10000));
    // Waiting for the flag first makes sure the limit is already running on the test clock. One
    // millisecond short of it the share must still be waiting, and the next millisecond ends it.
    testsupport::testClock().advance(ShareNoteKitJob::kServerIDWaitMs - 1);
    EXPECT_TRUE(kit->waitServerID());
    EXPECT_NE(hudStatus(), utf8("分享失败"));
    testsupport::testClock().advance(1);
    EXPECT_FALSE(kit->waitServerID());
    EXPECT_EQ(hudStatus(), utf8("分享失败"));
    // An id that comes later sends nothing: the share is over.
    setNoteServerID(note->noteID(), 809);
    // The same notification, with an id in place, would complete a job that was still waiting.
    // Here it must find no one listening.
    postNoteSync(QStringLiteral("-34"), kPin);
    testsupport::processEvents();
    EXPECT_EQ(screen.shared, 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ShareNoteKitTest, AJobDroppedWhileWaitingHearsNothingMore) {
    standInForMessagingApp();
    const auto book = documentBook(35, 0);
    const auto note = savedDocumentNote(35, QString(), utf8("山的那边"), -1);
    NoteScreen screen;
    // Not const like the jobs of the other tests, as this one is let go halfway through.
    std::shared_ptr<ShareNoteKitJob> kit =
        makeKit(note, book, ShareNoteKit::kChannelWeChatChat, screen);
    kit->share();
    ASSERT_TRUE(testsupport::waitUntil([&] { return kit->waitServerID(); }, 10000));
    ASSERT_TRUE(platform::ProgressHud::isVisible());
    // Drops the test's reference while the wait, its time limit and the progress HUD are all
    // active. The rest of the test tries each thing that could still reach the job.
    kit.reset();
    // Its progress HUD went with it.
    testsupport::testClock().advance(1000);
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    setNoteServerID(note->noteID(), 810);
    // The id is in the row and the user's own sync is announced, which would send the message if
    // the job still listened. The clock then passes the full limit, which would report a failure
    // if its timer still ran.
    postNoteSync(QStringLiteral("-35"), kPin);
    testsupport::testClock().advance(ShareNoteKitJob::kServerIDWaitMs);
    testsupport::processEvents();
    EXPECT_EQ(screen.shared, 0);
    EXPECT_TRUE(sent().empty());
}

// The path through the microblog in place of the messaging app: the drawn picture is uploaded
// together with a status text, and the messaging client sees nothing.
TEST_F(ShareNoteKitTest, AMicroblogShareUploadsThePictureWithTheStatus) {
    const QString uid = authoriseMicroblog();
    ASSERT_FALSE(uid.isEmpty());
    const auto book = storeBook(QSizeF(120, 160));
    // 131 characters are more than a status keeps of the reader's own words. The expected text has
    // the first 100 of them, an ellipsis, the app's mention and the book's title.
    const auto note = savedNote(QString(131, QChar(0x5b57)), utf8("山的那边"), -1);
    NoteScreen screen;
    const auto kit = makeKit(note, book, ShareNoteKit::kChannelSinaWeibo, screen);
    kit->share();
    // The microblog needs no server id: the status goes out at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.shared == 1; }, 10000));
    EXPECT_FALSE(kit->waitServerID());
    // The screen's count speaks for the app's side only. The server is polled separately until it
    // has the status.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !microblogStatuses(uid).isEmpty(); }, 10000));
    const QVariantList statuses = microblogStatuses(uid);
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_EQ(statuses.size(), 1);
    const QVariantMap status = statuses.front().toMap();
    EXPECT_EQ(status.value(QStringLiteral("text")).toString(),
              QString(100, QChar(0x5b57)) + utf8("…@Quiva阅读 《边城》"));
    // The path shows that the request with a picture was used, and the width below that the
    // picture is the drawn one at full scale.
    EXPECT_EQ(status.value(QStringLiteral("source_path")).toString(),
              QStringLiteral("/2/statuses/upload.json"));
    EXPECT_EQ(status.value(QStringLiteral("pic_width")).toInt(),
              int(ShareNotePicture::kWidth * ShareNotePicture::kScale));
    EXPECT_TRUE(sent().empty());
}

// The note has server id 12, so nothing but the absent token can hold this share back.
TEST_F(ShareNoteKitTest, AMicroblogShareWithoutAuthorisationStartsTheLoginAndSendsNothing) {
    // The login page is presented over the window's screen.
    window.setRootViewController(new platform::ViewController(&window));
    // The client is shared by all the tests and may still hold the token of an earlier one, so it
    // is cleared here.
    platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
    client.setAccessToken(QString());
    const auto note = savedNote(utf8("心得"), utf8("山的那边"), 12);
    NoteScreen screen;
    const auto kit = makeKit(note, storeBook(QSizeF()), ShareNoteKit::kChannelSinaWeibo, screen);
    kit->share();
    // Checked right after share() without running events: the login page has to be up by the time
    // the call returns.
    EXPECT_NE(client.authorizeController(), nullptr);
    // Authorisation is checked before the pictures are begun, so the screen has not been asked for
    // the passage.
    EXPECT_EQ(screen.digestAsked, 0);
    testsupport::processEvents();
    EXPECT_EQ(screen.shared, 0);
}

} // namespace sharenotekittest
