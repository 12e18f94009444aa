/*
 * Checks the page a reader reaches at the end of a book: its header, its reading summary, its
 * share texts and links, the composers it opens and how it handles the status bar. A typical test
 * sets up the surroundings first (a loopback server, an account, a device), then opens the page
 * over a made-up book and reads the result through the page's own accessors. The order matters,
 * because the page asks the server for its numbers on opening, so data has to be stored before
 * that and the reply awaited before the summary is compared. Delays are passed by moving a test
 * clock forward and then processing events.
 */
#include "tests/reader-tools/EndPageSupport.h"

#include "src/data/RXDBManager.h"
#include "src/data/ReadStatistics.h"
#include "src/util/DateUtil.h"

#include "platform/core/NotificationCenter.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace endpagetest {

using namespace endpage;

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// A local reading period of `seconds` for the store book.
void saveLocalReading(const QString& pin, double seconds) {
    // ASSERT_TRUE below returns from this helper only, so after a failed save the calling test
    // still runs on with the failure recorded.
    ReadStatistics period;
    period.userPin = pin;
    period.ebookID = kStoreBookID;
    // The start is a fixed moment, so a run does not depend on the day. The end drops any fraction
    // of a second while the length keeps it: 600 seconds end at 1,700,000,600.
    period.startDt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    period.endDt = period.startDt.addSecs(qint64(seconds));
    period.length = seconds;
    ASSERT_TRUE(RXDBManager::sharedInstance().saveReadStatis(period));
}

// A server on loopback with `kReader` signed in and, when given, the reader's data for the
// store book.
struct Server {
    testsupport::StoreServer server;
    // A constructor cannot use the ASSERT macros, since they return a value-less result from the
    // function, so EXPECT is used: a failed start or sign-in is recorded and the test goes on.
    Server() {
        EXPECT_TRUE(server.isRunning()) << server.startError().toStdString();
        EXPECT_TRUE(signIn(server, kReader));
    }
    // Stores the values for the signed-in reader through the server's test hook. The `document`
    // flag decides whether the id is sent as a document's or a book's, so a document test has to
    // pass both the flag and the same id it gives to makeBook.
    bool setData(const testsupport::StoreServer::Fields& values, bool document = false,
                 qint64 id = kStoreBookID) const {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("user_name"), kReader},
            {document ? QStringLiteral("document_id") : QStringLiteral("book_id"),
             QString::number(id)}};
        fields += values;
        return server.hook("POST", QStringLiteral("/reading-data"), fields).ok();
    }
};

// The reply counts as in once the page holds no request. That is also so when no request was
// started, so tests that depend on one check the summary or the request log as well.
bool waitForReply(ReadBookEndVC& page) {
    return testsupport::waitUntil([&] { return !page.request(); }, 10000);
}

} // namespace

// The three kinds differ by the number of buttons: a trial has buy above share, a store book has
// share alone, a document has neither. The height grows by one pitch per button, 60 on the phone
// and 68 on the tablet: 108, 168, 228 and 136, 204, 272.
TEST(EndPage, TheHeaderFollowsTheKindOfBookAndTheDevice) {
    struct Case {
        const char* device;
        Kind kind;
        qreal height;
        const char* prompt;
        const char* title;
        int buttons;
    };
    const Case cases[] = {
        {"phone", Kind::Trial, 228, "试读结束", "相关图书推荐", 2},
        {"tablet", Kind::Trial, 272, "试读结束", "相关图书推荐", 2},
        {"phone", Kind::Store, 168, "阅读结束", "相关图书推荐", 1},
        {"tablet", Kind::Store, 204, "阅读结束", "相关图书推荐", 1},
        {"phone", Kind::Document, 108, "阅读结束", "阅读结束", 0},
        {"tablet", Kind::Document, 136, "阅读结束", "阅读结束", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(int(c.kind)));
        // The device is chosen before the page is made, and being declared first it is also given
        // up last.
        Device device(QString::fromLatin1(c.device));
        Shown shown(makeBook(c.kind));
        ReadEndHeaderView* header = shown.page->readEndHeaderView();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(shown.page->tableView()->tableHeaderView(), header);
        EXPECT_DOUBLE_EQ(header->frame().height(), c.height);
        EXPECT_EQ(header->readEndPrompt()->text(), u8(c.prompt));
        EXPECT_EQ(shown.page->title(), u8(c.title));
        EXPECT_EQ(header->hasShareBookBtn(), c.buttons >= 1);
        EXPECT_EQ(header->hasBuyBookBtn(), c.buttons == 2);
        // The frames read below are only settled after a layout pass.
        header->layoutIfNeeded();
        const bool pad = QString::fromLatin1(c.device) == u"tablet";
        const qreal margin = pad ? 72 : 32;
        const qreal width = header->bounds().width();
        // Glyph tops of prompt and summary, then the buttons one pitch apart.
        EXPECT_NEAR(header->readEndPrompt()->frame().top(), pad ? 64 : 48, 4);
        EXPECT_GT(header->readingDataSummary()->frame().top(),
                  header->readEndPrompt()->frame().top());
        // The first button starts where a header without buttons ends: 64 + 24 + 48 = 136 on the
        // tablet and 48 + 22 + 38 = 108 on the phone, the two document heights in the table.
        qreal y = pad ? 64 + 24 + 48 : 48 + 22 + 38;
        if (c.buttons == 2) {
            platform::Button* buy = header->buyBookBtn();
            EXPECT_EQ(buy->frame(), QRectF(margin, y, width - 2 * margin, 44));
            EXPECT_EQ(buy->titleForState(platform::Control::StateNormal), u8("购买完整版"));
            EXPECT_EQ(buy->titleColorForState(platform::Control::StateNormal),
                      QColor(252, 252, 252));
            // The pitch is the button's height of 44 plus a gap of 24 or 16. On the phone a
            // trial's share button therefore sits at 168 and ends at 212, 16 above the header's
            // lower edge at 228.
            y += pad ? 68 : 60;
        }
        if (c.buttons >= 1) {
            platform::Button* share = header->shareBookBtn();
            EXPECT_EQ(share->frame(), QRectF(margin, y, width - 2 * margin, 44));
            EXPECT_EQ(share->titleForState(platform::Control::StateNormal), u8("分享本书"));
            // Filled (a light title) when it is the only button, bordered (a title in the
            // theme colour) under the buy button.
            EXPECT_EQ(share->titleColorForState(platform::Control::StateNormal),
                      c.buttons == 1 ? QColor(252, 252, 252) : QEBConstants::themeMainColor());
            EXPECT_TRUE(
                share->backgroundImageForState(platform::Control::StateNormal).isTemplate());
        }
    }
}

// A document with server id 0 has nothing the server could look up, so the page must neither ask
// for data nor start a sync, even with a reader signed in and a server running.
TEST(EndPage, AnImportedDocumentWithoutServerIdAsksTheServerNothing) {
    Server server;
    Account account(kReader);
    // Server has already signed the reader in by now. Emptying the log lets the last check speak
    // for the page alone.
    ASSERT_TRUE(server.server.clearRequestLog());
    Shown shown(makeBook(Kind::Document, 0));
    EXPECT_FALSE(shown.page->showRemoteReadingData());
    EXPECT_EQ(shown.page->tableView()->numberOfSections(), 0);
    // Gives delayed work the time to run. Without this an empty log could just mean that a request
    // had not been sent yet.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(account.syncs->noteSyncs, 0);
    EXPECT_EQ(account.syncs->statisticSyncs, 0);
    EXPECT_TRUE(server.server.requestLog().isEmpty());
}

// Both conditions are needed: an empty pin rules out store books and documents alike, and with a
// pin a document still needs a server id other than 0. A trial counts as a store book here.
TEST(EndPage, RemoteReadingDataNeedsAPinAndAStoreBookOrABoundDocument) {
    struct Case {
        const char* pin;
        Kind kind;
        qint64 serverID;
        bool remote;
    };
    const Case cases[] = {
        {"", Kind::Store, 0, false},          {"", Kind::Document, 9, false},
        {"reader", Kind::Store, 0, true},     {"reader", Kind::Trial, 0, true},
        {"reader", Kind::Document, 0, false}, {"reader", Kind::Document, 9, true},
    };
    for (const Case& c : cases) {
        Account account(QString::fromLatin1(c.pin));
        // The page is made without being shown, so the answer must come from the pin and the book
        // alone and not from a loaded view.
        const ReadBookEndVC page(makeBook(c.kind, c.serverID));
        EXPECT_EQ(page.showRemoteReadingData(), c.remote) << c.pin << " " << int(c.kind);
    }
}

TEST(EndPage, TheSummaryShowsTheReadingTimeAndNotes) {
    // Nothing read, nothing noted.
    {
        Account account;
        Shown shown(makeBook(Kind::Store));
        EXPECT_EQ(shown.summary(), u8("共0秒，笔记0条。"));
    }
    // An hour and a half and twelve notes, as the server counts them.
    Server server;
    // 5400 seconds divided by 3600 give the 1.5 hours expected below. The values are stored before
    // the page opens, because opening it sends the request.
    ASSERT_TRUE(server.setData({{QStringLiteral("total_time_in_seconds"), QStringLiteral("5400")},
                                {QStringLiteral("notes_count"), QStringLiteral("12")}}));
    Account account(kReader);
    Shown shown(makeBook(Kind::Store));
    // Until the reply is in, the summary can still show the local numbers.
    ASSERT_TRUE(waitForReply(*shown.page));
    EXPECT_EQ(shown.summary(), u8("共1.5小时，笔记12条。"));
    // Opening the page asks for one note sync and one statistics sync, and the arrival of the
    // reply must not start another.
    EXPECT_EQ(account.syncs->noteSyncs, 1);
    EXPECT_EQ(account.syncs->statisticSyncs, 1);
}

// The filled stars are the rating rounded up, and open stars only make up what is lacking to five.
// So 3.5 gives four filled and one open, 0.2 gives one filled, a negative rating counts as none,
// and 6.5 gives seven filled stars, since the number is not cut at five.
TEST(EndPage, StarsRoundTheRatingUpAndFillToFive) {
    struct Case {
        float rating;
        const char* stars;
    };
    const Case cases[] = {
        {3.5f, "★★★★☆"}, {0, "☆☆☆☆☆"}, {-1, "☆☆☆☆☆"},
        {0.2f, "★☆☆☆☆"}, {5, "★★★★★"}, {6.5f, "★★★★★★★"},
    };
    Account account;
    ReadBookEndVC page(makeBook(Kind::Store));
    for (const Case& c : cases) {
        // One page serves all cases, so each string must follow the latest rating and keep nothing
        // of the one before.
        page.setMineRating(c.rating);
        EXPECT_EQ(page.mineRatingString(), u8(c.stars)) << c.rating;
    }
}

// A rating of 0 leaves the stars out altogether, unlike mineRatingString, which gives five open
// ones for it. The text then ends at the closing mark of the book's title.
TEST(EndPage, TheMicroblogTextEndsInTheStarsOfTheReplysRating) {
    struct Case {
        const char* rating;
        const char* ending;
    };
    const Case cases[] = {{"3.5", "》★★★★☆"}, {"0", "》"}};
    for (const Case& c : cases) {
        // Each case has a server of its own, so the rating stored for the first cannot reach the
        // second.
        Server server;
        ASSERT_TRUE(server.setData({{QStringLiteral("rating"), QString::fromLatin1(c.rating)}}));
        Account account(kReader);
        Shown shown(makeBook(Kind::Store));
        ASSERT_TRUE(waitForReply(*shown.page));
        const QString text = shown.page->sinaShareText();
        EXPECT_TRUE(text.startsWith(u8("我在@Quiva阅读 读完了《海边的书》"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u8(c.ending))) << text.toStdString();
    }
}

// The cut applies above 200 only: 250 characters become 200 and an ellipsis, 201 in all, while
// exactly 200 stay as they are and an empty review gives an empty description.
TEST(EndPage, TheMessagingDescriptionIsCutAfterTwoHundredCharacters) {
    struct Case {
        int length;
        QString expected;
    };
    // The repeated character takes one QChar, so left() counts whole characters and the cut cannot
    // split one.
    const QString review = QString(250, QChar(0x4e66));
    const Case cases[] = {
        {250, review.left(200) + u8("…")},
        {200, review.left(200)},
        {0, QString()},
    };
    Account account;
    ReadBookEndVC page(makeBook(Kind::Store));
    for (const Case& c : cases) {
        page.setBookComment(review.left(c.length));
        // The title of the chosen destination decides the scene, as the second title after the
        // loop shows. Changing these titles in the panel alone would therefore break the choice.
        const auto message = page.wxShareMessage(u8("微信朋友圈"), platform::Image());
        EXPECT_EQ(message.description, c.expected) << c.length;
        EXPECT_EQ(message.scene, ReadBookEndVC::kWXTimelineScene);
        EXPECT_EQ(message.title, u8("海边的书 - 书城有售"));
        EXPECT_FALSE(message.thumbData.isEmpty()) << "the app icon stands in for the cover";
    }
    EXPECT_EQ(page.wxShareMessage(u8("微信好友"), platform::Image()).scene,
              ReadBookEndVC::kWXSessionScene);
}

TEST(EndPage, WithoutTheMessagingClientThePanelOffersMicroblogAndCommunity) {
    // The expected list holds only without the client, so the test stops here if the surroundings
    // have one.
    ASSERT_FALSE(platform::MessagingPlatformClient::shared().isAppInstalled());
    QStringList titles;
    for (const auto& destination : ReadBookEndVC::shareDestinations()) {
        titles << destination.title;
    }
    EXPECT_EQ(titles, (QStringList{u8("新浪微博"), u8("社区")}));
}

TEST(EndPage, ATransportFailureKeepsTheLocalNumbersSilently) {
    // Nothing listens where the community server should be: the connection is refused.
    const ServerRoot root("https://127.0.0.1:1");
    Account account(kReader);
    account.syncs->statistic = true;
    // Saved before the page opens, so that the page has a local number to show and to fall back
    // on.
    saveLocalReading(kReader, 600);
    Shown shown(makeBook(Kind::Store));
    // The expected text uses the same formatter as the application code, so this checks which
    // number is shown and not how a time is worded.
    const QString local = u8("共%1，笔记0条。").arg(DateUtil::covertSecondToChinese(600));
    EXPECT_EQ(shown.summary(), local);
    ASSERT_TRUE(waitForReply(*shown.page));
    // Lets anything the failure has queued, such as a message on the screen, come up before the
    // checks that nothing changed and no message is visible.
    testsupport::processEvents();
    EXPECT_EQ(shown.summary(), local);
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    // The upload's notifications no longer ask again; the note sync still does once.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(ShellManagers::kReadStatisticDidSyncNotification));
    // Here the request has failed, and the upload's notification starts no new one. With a server
    // that answers, the first such notification does, as
    // TheStatisticsUploadAndTheNoteSyncEachAskOnceMore shows.
    EXPECT_FALSE(shown.page->request());
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(ShellManagers::kDidSyncEbookNotesNotification));
    EXPECT_TRUE(shown.page->request());
}

// A key left out of a reply means "no news" and not zero. The first reply fills in all four
// values, the second names one of them, and the other three have to survive it.
TEST(EndPage, AReplyWithoutAKeyKeepsTheNumberShownForIt) {
    Server server;
    ASSERT_TRUE(server.setData({{QStringLiteral("total_time_in_seconds"), QStringLiteral("5400")},
                                {QStringLiteral("notes_count"), QStringLiteral("12")},
                                {QStringLiteral("rating"), QStringLiteral("4")},
                                {QStringLiteral("content"), u8("好书")}}));
    Account account(kReader);
    Shown shown(makeBook(Kind::Store));
    ASSERT_TRUE(waitForReply(*shown.page));
    ASSERT_EQ(shown.summary(), u8("共1.5小时，笔记12条。"));
    // A reply that names only the notes.
    ASSERT_TRUE(server.server.queueFault(
        {{QStringLiteral("path"), QStringLiteral("/books/reading_data.json")},
         {QStringLiteral("kind"), QStringLiteral("body")},
         {QStringLiteral("body"), QStringLiteral(R"({"code":"0","notes_count":3})")}}));
    // Reporting the book as rated is used here to make the page ask again.
    shown.page->onDidRateBook(shown.page->ebook());
    ASSERT_TRUE(waitForReply(*shown.page));
    // Only the notes move, from 12 to 3. The time, the rating and the review keep the values of
    // the first reply.
    EXPECT_EQ(shown.summary(), u8("共1.5小时，笔记3条。"));
    EXPECT_FLOAT_EQ(shown.page->mineRating(), 4);
    EXPECT_EQ(shown.page->bookComment(), u8("好书"));
}

// The page gets one further request from the statistics upload and one from the note sync, so that
// it picks up numbers that changed on the server meanwhile without asking at every notification.
TEST(EndPage, TheStatisticsUploadAndTheNoteSyncEachAskOnceMore) {
    Server server;
    Account account(kReader);
    account.syncs->statistic = true;
    Shown shown(makeBook(Kind::Store));
    ASSERT_TRUE(waitForReply(*shown.page));
    ASSERT_EQ(requestsTo(server.server, QStringLiteral("/books/reading_data.json")), 1);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The first notification of each kind asks again...
    for (const char* name : {ShellManagers::kReadStatisticFailedNotification,
                             ShellManagers::kDidSyncEbookNotesNotification}) {
        // The request is checked straight after the post, so the page has to react within the call
        // and not in a later event.
        center.post(QString::fromLatin1(name));
        EXPECT_TRUE(shown.page->request()) << name;
        ASSERT_TRUE(waitForReply(*shown.page));
    }
    // ...later ones do not.
    for (const char* name : {ShellManagers::kReadStatisticDidSyncNotification,
                             ShellManagers::kReadStatisticFailedNotification,
                             ShellManagers::kDidSyncEbookNotesNotification}) {
        // Success and failure of the upload share a single chance. The failure used it above, so
        // the success, though posted for the first time, starts nothing.
        center.post(QString::fromLatin1(name));
        EXPECT_FALSE(shown.page->request()) << name;
    }
    // One request on opening, one after the upload and one after the note sync.
    EXPECT_EQ(requestsTo(server.server, QStringLiteral("/books/reading_data.json")), 3);
}

// The document is looked up by its own id, 9, and the reply names the store book it belongs to,
// 77, which the page must write into the document. No time was stored, hence the 0 seconds in the
// summary.
TEST(EndPage, ADocumentsReplyBindsItToAStoreBook) {
    Server server;
    ASSERT_TRUE(server.setData({{QStringLiteral("bound_book_id"), QStringLiteral("77")},
                                {QStringLiteral("notes_count"), QStringLiteral("2")}},
                               true, 9));
    Account account(kReader);
    Shown shown(makeBook(Kind::Document, 9));
    ASSERT_TRUE(waitForReply(*shown.page));
    EXPECT_EQ(shown.page->ebook()->doc()->bookID(), 77);
    EXPECT_EQ(shown.summary(), u8("共0秒，笔记2条。"));
}

TEST(EndPage, SharingReportsTheBookToTheCommunityServer) {
    Server server;
    Account account(kReader);
    Shown shown(makeBook(Kind::Store));
    shown.page->shareToSina();
    // The report runs in the background, so the test polls the server's own list of shares. Once
    // the list is not empty, taking its first entry below is valid.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !server.server.hook("GET", QStringLiteral("/shares"))
                        .json.value(QStringLiteral("shares"))
                        .toList()
                        .isEmpty();
        },
        10000));
    const QVariantMap share = server.server.hook("GET", QStringLiteral("/shares"))
                                  .json.value(QStringLiteral("shares"))
                                  .toList()
                                  .front()
                                  .toMap();
    EXPECT_EQ(share.value(QStringLiteral("source_type")).toString(), u"Book");
    EXPECT_EQ(share.value(QStringLiteral("source_id")).toString(), QString::number(kStoreBookID));
    // The microblog composer came up with the text and the book's link.
    auto* presented =
        dynamic_cast<platform::NavigationController*>(shown.page->presentedViewController());
    ASSERT_NE(presented, nullptr);
    platform::ViewController* composer = presented->topViewController();
    EXPECT_EQ(composer->objectName(), u"ShareWithImgVC");
    // The composer's values are read by property name, so the test needs no knowledge of its
    // class. A property that does not exist would read as empty or 0 and fail the comparison.
    EXPECT_EQ(composer->property("content").toString(), shown.page->sinaShareText());
    EXPECT_EQ(composer->property("channel").toInt(), 1);
    EXPECT_EQ(composer->property("linkURL").toUrl(), QUrl(shown.page->getShareLink()));
}

TEST(EndPage, TheCommunityShareOpensTheComposerOnlyForALoggedInReader) {
    for (const bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn);
        // The pin is the same in both passes, which shows that a pin alone is not enough: the
        // reader must also be logged in.
        Account account(kReader, loggedIn);
        Shown shown(makeBook(Kind::Store));
        int loginRequests = 0;
        // The observer's owner lives for one pass, like the counter its callback refers to.
        QObject owner;
        platform::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("QVMsgUserNeedLogin"), nullptr,
            [&](const platform::Notification&) { ++loginRequests; }, &owner);
        shown.page->shareToTweet();
        EXPECT_EQ(loginRequests, loggedIn ? 0 : 1);
        // The pass without login comes first, so its toast must be gone when the second pass
        // checks that none is visible.
        EXPECT_EQ(platform::ProgressHud::isVisible(), !loggedIn) << "the login toast";
        platform::ViewController* composer = shown.page->bookRateVC();
        ASSERT_EQ(composer != nullptr, loggedIn);
        if (composer) {
            EXPECT_EQ(composer->objectName(), u"AddBookReviewVC");
            EXPECT_TRUE(composer->property("toShare").toBool());
            EXPECT_NE(shown.page->navi(), nullptr);
        }
    }
}

// Without a book id the link is the plain start page. With one, the kind decides the path: 12
// becomes ebook/12.html for an e-book and product/12.html otherwise.
TEST(EndPage, TheShareLinkFollowsTheBook) {
    const ServerRoot root("https://127.0.0.1:9");
    struct Case {
        qint64 bookID;
        bool ebook;
        const char* link;
    };
    const Case cases[] = {
        {0, true, "https://127.0.0.1:9/m"},
        {12, true, "https://127.0.0.1:9/m/ebook/12.html"},
        {12, false, "https://127.0.0.1:9/m/product/12.html"},
    };
    Account account;
    for (const Case& c : cases) {
        auto book = makeBook(Kind::Store);
        // Replaces the id and kind given by makeBook before the page is built from the book.
        book->setBookID(c.bookID);
        book->setIsEBook(c.ebook);
        const ReadBookEndVC page(book);
        EXPECT_EQ(page.getShareLink(), QString::fromLatin1(c.link));
    }
}

TEST(EndPage, TheReviewComposerGetsTheReadersDataLink) {
    Account account(kReader);
    struct UserId : Reader {
        qint64 currentUserID() const override { return 55; }
    };
    auto reader = std::make_shared<UserId>();
    reader->pin = kReader;
    // Installed after the account is set up and before the page opens, so that user id 55 is in
    // place when the composer's link is put together.
    UserPinProvider::install(reader);
    Shown shown(makeBook(Kind::Store));
    shown.page->setMineRating(3);
    shown.page->onTapBookReviewBtn();
    // Carries the push to its end, so that the composer is the top controller when it is looked
    // up.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    platform::ViewController* composer = shown.navigation->topViewController();
    ASSERT_NE(composer, shown.page.data());
    EXPECT_EQ(composer->objectName(), u"AddBookReviewVC");
    EXPECT_EQ(composer->property("journeyLink").toString(),
              QStringLiteral("/books/%1/users/55/reading_data").arg(kStoreBookID));
    EXPECT_FLOAT_EQ(composer->property("rate").toFloat(), 3);
}

// Follows the bar through the whole visit: hidden on the reading screen, shown on the page and on
// a page pushed over it, and hidden again after closing.
TEST(EndPage, TheHiddenStatusBarShowsOnThePageAndHidesAgainWhenItCloses) {
    Account account;
    platform::Application& application = platform::Application::shared();
    application.setStatusBarHidden(true);
    // The reading screen keeps the bar hidden while its own bars are.
    struct ReadingScreen : platform::ViewController {
        using platform::ViewController::ViewController;
        bool prefersStatusBarHidden() const override { return true; }
    };
    platform::Window window;
    auto* reader = new ReadingScreen(&window);
    window.setRootViewController(reader);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // A QPointer turns null if the page is deleted, so the check after presenting can tell a page
    // that is gone from one that is there.
    QPointer<ReadBookEndVC> page = new ReadBookEndVC(makeBook(Kind::Store));
    ReadBookEndVC::presentOver(*reader, page);
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    ASSERT_TRUE(page && page->wasStatusBarHidden());
    EXPECT_FALSE(application.isStatusBarHidden());
    // A page pushed over it leaves the bar shown.
    page->onTapBookReviewBtn();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    ASSERT_NE(page->navigationController()->topViewController(), page.data());
    EXPECT_FALSE(application.isStatusBarHidden());
    // Popping brings the page up a second time, now with the bar shown. If it recorded the bar's
    // state again, it would remember "shown", and closing it would leave the bar visible over the
    // reading screen.
    page->navigationController()->popViewControllerAnimated(false);
    testsupport::processEvents();
    EXPECT_TRUE(page->wasStatusBarHidden()) << "still what it was before the page opened";
    // Back to the reading screen: hidden again.
    page->ontapBack();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_TRUE(application.isStatusBarHidden());
    EXPECT_EQ(reader->presentedViewController(), nullptr);
    // The application object is shared, so the bar is put back for the tests that follow.
    application.setStatusBarHidden(false);
}

} // namespace endpagetest
