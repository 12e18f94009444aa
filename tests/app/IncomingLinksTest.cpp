// What other apps, pages and the desktop hand to the running app: the route of the app's own
// pages, book links (waiting for the end of the hand-over), document files, links routed like
// pushes or shared, quick actions, and the messaging platform's files and share answers.

#include "tests/app/LaunchTestSupport.h"
#include "tests/app/LinkTestSupport.h"

#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/SplashScreenVC.h"
#include "src/data/UserPinProvider.h"
#include "src/util/BundleInfo.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Paths.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace incominglinkstest {

namespace {

using Client = platform::MessagingPlatformClient;
using linktest::PostedNames;

// Source identifier of an ordinary foreign app. It differs from the app's own bundle identifier,
// and several routes depend on that difference. It is also the default source of open(), so a case
// that needs another sender has to name it.
constexpr char kDesktop[] = "org.freedesktop.desktop";
// Matched by name when observed, so it has to equal the posted text character for character. With
// a mismatch the recorder would stay empty, and the checks for zero refreshes would pass without
// proving anything.
constexpr char kRefreshDocuments[] = "REVevav force refresh local documents notification";
// The observer of the hand-over case finds the link in this notification's userInfo under "url".
constexpr char kAutoOpen[] = "Auto open slide view for url notification";

// The shell's managers with the sharing and points calls a link or a share answer makes.
class ShareManagers : public launchtest::RecordingManagers {
public:
    // Parameters are kept instead of being posted anywhere, so a case can check both that a share
    // was made and the exact map it was made with.
    void shareToSinaWithParam(const QVariantMap& param) override { sinaShares.append(param); }
    void shareToWechatWithParam(const QVariantMap& param) override { wechatShares.append(param); }
    // The spelling is that of the virtual function it overrides; under another name the override
    // would not compile.
    int shareTpye() const override { return shareType; }
    qint64 shareBookId() const override { return bookId; }
    qint64 sentOrderId() const override { return orderId; }
    // Both kinds of claim go into one list, so a single comparison shows which one was made and
    // that the other was not.
    void shareGetScore() override { claims << QStringLiteral("share"); }
    void shareBorrowGetScoreWithEbookId(qint64 id) override {
        claims << QStringLiteral("borrowed %1").arg(id);
    }
    // Writes the field that shareTpye() reads, so a reset made while an answer is handled becomes
    // visible in shareType.
    void setShareTpye(int type) override { shareType = type; }

    QVariantList sinaShares;
    QVariantList wechatShares;
    QStringList claims;
    // Zero has two meanings in the checks: it is the type that claims the plain share points, and
    // the value the state goes back to after an answer.
    int shareType = 0;
    qint64 bookId = 0;
    qint64 orderId = 0;
};

// Swapped in halfway through the share answer case, once the answer with nobody logged in has been
// checked.
class LoggedInUser : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("alice"); }
    bool isLoggedIn() const override { return true; }
};

// Drives the app from outside, through platform::Application, and reads the effects from two
// recorders (shares and routing), the posted notifications and the navigation of the selected tab.
class IncomingLinksTest : public launchtest::LaunchTest {
protected:
    // The base class has to run first, because it installs its own RecordingManagers, which the
    // ShareManagers then replace. In the other order the share calls would not reach shares. The
    // inherited managers pointer still refers to the replaced object, so calls made during these
    // cases are found in shares->calls.
    void SetUp() override {
        LaunchTest::SetUp();
        shares = std::make_shared<ShareManagers>();
        ShellManagers::install(shares);
        // From here on a payload that the shared app manager gives to the push router ends up in
        // routing->routed.
        AppManager::installServices(routing);
    }

    // A launch for another app's link: the root is in place at once.
    void launchFromDesktop() {
        // A failing ASSERT leaves only this helper, not the case that called it, so the case
        // carries on and reports further failures.
        ASSERT_TRUE(
            launch({{QString::fromLatin1(platform::Application::kLaunchOptionsSourceApplicationKey),
                     QString::fromLatin1(kDesktop)}}));
        ASSERT_EQ(delegate->window()->rootViewController(), delegate->tabBarVC());
    }

    static bool open(const QString& link, const QString& source = QString::fromLatin1(kDesktop)) {
        return platform::Application::shared().handleOpenURL(QUrl(link), source);
    }

    // The pages of the selected tab's navigation.
    int pagesOfSelectedTab() const {
        // A selected controller of another class gives -1 rather than 0, which keeps it apart from
        // a navigation without pages.
        const auto* navigation = dynamic_cast<platform::NavigationController*>(
            delegate->tabBarVC()->selectedViewController());
        return navigation ? int(navigation->viewControllers().size()) : -1;
    }
    // The back of the list is the top of the stack. Null stands for a missing navigation as well
    // as an empty one, so the caller asserts the grown page count before using the pointer.
    platform::ViewController* topPageOfSelectedTab() const {
        const auto* navigation = dynamic_cast<platform::NavigationController*>(
            delegate->tabBarVC()->selectedViewController());
        return navigation && !navigation->viewControllers().empty()
                   ? navigation->viewControllers().back()
                   : nullptr;
    }

    // Shared with the installed managers, so a case can change an answer such as shareType while
    // the app is running.
    std::shared_ptr<ShareManagers> shares;
    std::shared_ptr<linktest::RoutingServices> routing =
        std::make_shared<linktest::RoutingServices>();
};

TEST_F(IncomingLinksTest, TheAppsOwnPagesOpenBookDetailsThroughTheRoute) {
    launchFromDesktop();
    const QString own = platform::Application::shared().bundleIdentifier();
    // The route opens only when the source equals the app's own identifier. Both ways of asking
    // for it have to agree, or the first link below would count as coming from a foreign app.
    ASSERT_EQ(own, BundleInfo::identifier());
    // Taken after the launch, so the checks do not depend on how many pages a tab starts with.
    const int pages = pagesOfSelectedTab();

    EXPECT_TRUE(open(QStringLiteral("zurozad.oruzoza://openBookDetail?bookId=42"), own));
    // Moves the test clock on and delivers queued events before the page stack is read.
    advance(1000);
    ASSERT_EQ(pagesOfSelectedTab(), pages + 1);
    EXPECT_EQ(topPageOfSelectedTab()->property("bookId").toLongLong(), 42);

    // A book id of 0, or the same link from another app, goes on to the app manager.
    const struct {
        const char* link;
        QString source;
    } others[] = {{"zurozad.oruzoza://openBookDetail?bookId=0", own},
                  {"zurozad.oruzoza://openBookDetail?bookId=5", QString::fromLatin1(kDesktop)}};
    for (const auto& c : others) {
        SCOPED_TRACE(c.link);
        // The shared context may still hold the function id of an earlier link. Emptied here, an
        // id found after the open can only come from this link.
        AppManager::sharedManager().handleOpenURLContext().clear();
        EXPECT_TRUE(open(QLatin1String(c.link), c.source)) << "the app manager took it";
        advance(1000);
        // Still the one page opened for book 42; neither link has pushed a second.
        EXPECT_EQ(pagesOfSelectedTab(), pages + 1);
        EXPECT_TRUE(AppManager::sharedManager().handleOpenURLContext().contains(
            AppManager::kFunctionIDKey));
    }
    // The prefix up to and including the slashes has 18 characters, so this link has 19, one short
    // of the 20 that the app manager asks for. Coming from the app itself does not help it.
    EXPECT_FALSE(open(QStringLiteral("zurozad.oruzoza://a"), own)) << "19 characters";
}

TEST_F(IncomingLinksTest, ABookLinkDuringTheHandOverOpensAfterTheFade) {
    // With the stored version equal to the running one, the launch sees no change of version.
    storeVersion(BundleInfo::shortVersion());
    ASSERT_TRUE(launch());
    // The fonts are warmed on another thread in real time, so advancing the test clock cannot
    // bring this forward. The splash is skipped only once they have reported back.
    ASSERT_TRUE(waitForFonts());
    delegate->splashScreenVC()->clickSkipBtn();
    // The link has to arrive between the start of the hand-over and the end of the fade. These two
    // assertions prove that the case is in that window.
    ASSERT_TRUE(delegate->isEnteringMain());
    ASSERT_NE(delegate->splashScreenVC(), nullptr) << "the splash fades over the root";

    QVariantList opened;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kAutoOpen), nullptr,
        [&](const platform::Notification& n) { opened << n.userInfo.value(QStringLiteral("url")); },
        &owner);
    const QUrl link(QStringLiteral("zozuru://books.zozuru.org/detail/123"));
    EXPECT_TRUE(open(link.toString()));
    // Taken but held back: the link waits in toOpenPageURL and nothing is announced while the
    // splash is still there.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(delegate->toOpenPageURL(), link);
    // The fade ends within these 600 ms of test clock, and the waiting link is then posted exactly
    // once.
    advance(600);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toUrl(), link);

    // Once the root is shown a book link opens at once; another host is taken and does nothing.
    EXPECT_TRUE(open(QStringLiteral("zozuru://books/77")));
    // No time passes between the open and this check, so the second link cannot have waited.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(open(QStringLiteral("zozuru://store/77")));
    EXPECT_EQ(opened.size(), 2);
    // The callback writes to a local list, so the observation has to end before that list goes out
    // of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST_F(IncomingLinksTest, DocumentFilesRefreshTheShelfOtherFilesAreRefused) {
    launchFromDesktop();
    // "B.PDF" shows that the case of the extension does not matter, and "d" that a name without an
    // extension is refused.
    const struct {
        const char* name;
        bool handled;
    } cases[] = {{"a.epub", true}, {"B.PDF", true}, {"c.txt", false}, {"d", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each file starts the count at zero.
        PostedNames refreshes({kRefreshDocuments});
        const QString path = QDir(platform::Paths::temporary()).filePath(QLatin1String(c.name));
        // The temporary folder may not exist yet, and opening the file for writing would not
        // create it.
        QDir().mkpath(platform::Paths::temporary());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        // Closing writes the buffered bytes out before the app is given the path.
        file.close();
        EXPECT_EQ(platform::Application::shared().handleOpenFile(path, QLatin1String(kDesktop)),
                  c.handled);
        EXPECT_EQ(refreshes.posted.size(), c.handled ? 1 : 0);
    }
    // An accepted document is found in the Inbox folder under its own name.
    EXPECT_TRUE(QFileInfo::exists(platform::Paths::documents() + QStringLiteral("/Inbox/a.epub")));
}

TEST_F(IncomingLinksTest, LinksFromOtherAppsAreRoutedLikePushesOrShared) {
    launchFromDesktop();
    const QString points = QStringLiteral(
        "zurozad.oruzoza://communication?comeBackToAcountScore&shareType=%E5%BE%AE%E4%BF%A1");
    const QString card = QStringLiteral("zurozad.oruzoza://communication?openZestReadCardDetail");
    const struct {
        QString link;
        QString source;
        // Compared as a whole, so a surplus key fails too: the points link gives lx 3 without an
        // area, the card link lx 0 with area 0. In both, the alert holds the complete link. The
        // last two rows send the points link from a source that is not routed and from no source
        // at all.
        QVariantList routed;
        // Zero in each row, although the points link has a shareType in its query: that parameter
        // alone does not make a link a share.
        int shares;
    } cases[] = {
        {points,
         QString::fromLatin1(kDesktop),
         {QVariantMap{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), points}}},
                      {QStringLiteral("lx"), 3},
                      {QStringLiteral("source"), QString::fromLatin1(kDesktop)}}},
         0},
        {card,
         QStringLiteral("com.example.partner"),
         {QVariantMap{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), card}}},
                      {QStringLiteral("lx"), 0},
                      {QStringLiteral("area"), 0},
                      {QStringLiteral("source"), QStringLiteral("com.example.partner")}}},
         0},
        {points, QStringLiteral("com.qvmall.folian"), {}, 0},
        {points, QString(), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // The recorders add up over the passes, so they are emptied before each link.
        routing->routed.clear();
        shares->wechatShares.clear();
        // Expected for the rows without a payload as well, since being taken and being routed are
        // separate results.
        EXPECT_TRUE(open(c.link, c.source));
        EXPECT_EQ(routing->routed, c.routed);
        EXPECT_EQ(shares->wechatShares.size(), c.shares);
    }
}

TEST_F(IncomingLinksTest, AMessagingShareLinkSharesItsParameters) {
    launchFromDesktop();
    // The app's scheme appears twice inside this web link, the second time followed by complete
    // share parameters. Only the scheme at the front of a link counts, so searching the text for
    // it would wrongly share here.
    EXPECT_FALSE(open(QStringLiteral(
        "https://example.org/?next=zurozad.oruzoza://x&y=1#zurozad.oruzoza://"
        "shareType=%E5%BE%AE%E4%BF%A1%E5%A5%BD%E5%8F%8B&title=T%201&url=http%3A%2F%2Fa%2Fb")))
        << "another scheme is not the app's";
    EXPECT_TRUE(shares->wechatShares.isEmpty());

    // The scheme turns up again in the value of "from", ahead of the share parameters, and must
    // not disturb reading them. The title is given twice, first as "T 1" and then as "T 2".
    EXPECT_TRUE(open(QStringLiteral(
        "zurozad.oruzoza://share?from=zurozad.oruzoza://x&shareType=%E5%BE%AE%E4%BF%A1%E5%A5%BD%"
        "E5%8F%8B&title=T%201&url=http%3A%2F%2Fa%2Fb&title=T%202")));
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(shares->wechatShares.size(), 1);
    const QVariantMap parameters = shares->wechatShares.front().toMap();
    EXPECT_EQ(parameters.value(QStringLiteral("shareType")), QString::fromUtf8("微信好友"));
    EXPECT_EQ(parameters.value(QStringLiteral("title")), QStringLiteral("T 2"))
        << "a later key replaces an earlier one";
    EXPECT_EQ(parameters.value(QStringLiteral("url")), QStringLiteral("http://a/b"));
    // The share type selects the destination, so the other service receives nothing.
    EXPECT_TRUE(shares->sinaShares.isEmpty());
}

TEST_F(IncomingLinksTest, AMicroblogShareLinkAsksTheUserFirst) {
    launchFromDesktop();
    const QString link = QStringLiteral(
        "zurozad.oruzoza://share?shareType=%E6%96%B0%E6%B5%AA%E5%BE%AE%E5%8D%9A&title=Read&"
        "content=A%20good%20book");
    // Cancelling comes first on purpose: the list is still empty when the second pass checks that
    // nothing was posted unasked. The other way round, the accepted share would still be in it.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        EXPECT_TRUE(open(link));
        EXPECT_TRUE(shares->sinaShares.isEmpty()) << "nothing is posted unasked";
        // A QPointer becomes null if the dialog is destroyed, where a plain pointer would dangle
        // across the clock steps and the tap.
        QPointer<QVOptionalToastView> dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->toastType(), 6);
        // The dialog shows what would be posted: the link's title as its title and the link's
        // content as its subtitle, both with the escapes decoded.
        EXPECT_EQ(dialog->title(), QStringLiteral("Read"));
        EXPECT_EQ(dialog->subTitle(), QStringLiteral("A good book"));
        EXPECT_EQ(dialog->cancelTitle(), QString::fromUtf8("取消"));
        EXPECT_EQ(dialog->doneTitle(), QString::fromUtf8("分享"));
        advance(500);
        tap(accept ? dialog->doneButton() : dialog->cancelButton());
        advance(500);
        EXPECT_EQ(shares->sinaShares.size(), accept ? 1 : 0);
    }
    // The one entry comes from the accepting pass and holds the text that the dialog showed.
    EXPECT_EQ(shares->sinaShares.front().toMap().value(QStringLiteral("content")),
              QStringLiteral("A good book"));
}

TEST_F(IncomingLinksTest, QuickActionsSwitchTabs) {
    launchFromDesktop();
    const struct {
        const char* type;
        bool handled;
        QStringList posted;
    } cases[] = {{"zev.oveduv.evarivo", true, {"RXWillOpenMineNotification_"}},
                 {"vav.ivoduz.bookStore", true, {"RXWillOpenBookStoreNotification_"}},
                 {"other", false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Both names are observed in each pass, so a switch to the wrong tab, or to both, shows up
        // as a wrong list.
        PostedNames posted({"RXWillOpenMineNotification_", "RXWillOpenBookStoreNotification_"});
        EXPECT_EQ(platform::Application::shared().performShortcutItem(QLatin1String(c.type)),
                  c.handled);
        EXPECT_EQ(posted.posted, c.posted);
    }
}

// Adds the exchange with the messaging platform. The request is left with the shared client, which
// returns an address; the app is opened with that address and gets the content through it, not as
// a file path.
class ReceivedFilesTest : public IncomingLinksTest {
protected:
    // The messaging platform's app sends a file; true when its address was taken.
    bool receive(const QVariantMap& extInfo, const QByteArray& data,
                 Client::Request::Kind kind = Client::Request::Kind::ShowMessage) {
        // An empty map becomes a null string rather than "{}", so the app receives a request
        // without any file information.
        const QString info = extInfo.isEmpty()
                                 ? QString()
                                 : QString::fromUtf8(QJsonDocument::fromVariant(extInfo).toJson());
        const QUrl address = Client::shared().injectRequest({kind, info, data});
        const bool taken = platform::Application::shared().handleOpenURL(
            address, QStringLiteral("com.tencent.xin"));
        // Delivers queued events, so that stored files and refreshes can be checked as soon as
        // this returns.
        testsupport::processEvents();
        return taken;
    }

    // Name and extension travel as separate entries and may disagree, which the cases use:
    // "report.txt" is sent with the extension "pdf".
    static QVariantMap file(const QString& name, const char* extension) {
        return {{QStringLiteral("File Name"), name},
                {QStringLiteral("File Extension"), QLatin1String(extension)}};
    }

    static QByteArray stored(const QString& name) {
        QFile file(QDir(platform::Paths::documents()).filePath(name));
        // The marker keeps a file that cannot be opened apart from an empty one, and it is easy to
        // spot in a failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(ReceivedFilesTest, FilesAreStoredUnderSafeFreeNames) {
    launchFromDesktop();
    PostedNames refreshes({kRefreshDocuments});
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Whole seconds since the start of 2001 in UTC. A clock 100,000 ms after that moment gives
    // 100.0 and so "100", and the second book would be stored as wx_100_Book.epub. The case does
    // not advance the clock after this, because the expected names depend on it.
    const QString stamp = PrintfFormat::fixed(
        double(reference.msecsTo(platform::Clock::current().now())) / 1000.0, 0);

    // Three files with the same name show the order in which names are tried: the plain name, then
    // the prefix with the stamp, then a counter before the extension. The first file must keep its
    // content.
    ASSERT_TRUE(receive(file(QStringLiteral("Book.epub"), "epub"), "one"));
    ASSERT_TRUE(receive(file(QStringLiteral("Book.epub"), "epub"), "two"));
    ASSERT_TRUE(receive(file(QStringLiteral("Book.epub"), "epub"), "three"));
    EXPECT_EQ(stored(QStringLiteral("Book.epub")), "one");
    EXPECT_EQ(stored(QStringLiteral("wx_") + stamp + QStringLiteral("_Book.epub")), "two");
    EXPECT_EQ(stored(QStringLiteral("wx_") + stamp + QStringLiteral("_Book_2.epub")), "three")
        << "the same name twice within one second";

    // A name without an extension gets the one sent with it. If the name ends in a different one,
    // the sent extension is added after it and nothing is cut off.
    ASSERT_TRUE(receive(file(QStringLiteral("notes"), "pdf"), "pdf"));
    EXPECT_EQ(stored(QStringLiteral("notes.pdf")), "pdf");
    ASSERT_TRUE(receive(file(QStringLiteral("report.txt"), "pdf"), "txt"));
    EXPECT_EQ(stored(QStringLiteral("report.txt.pdf")), "txt");
    ASSERT_TRUE(receive(file(QStringLiteral("../x.epub"), "epub"), "up"));
    EXPECT_EQ(stored(QStringLiteral("x.epub")), "up") << "only the last path component";
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::home() + QStringLiteral("/x.epub")));
    // One refresh for each file received: three books, the notes, the report and x.epub.
    EXPECT_EQ(refreshes.posted.size(), 6);
}

TEST_F(ReceivedFilesTest, FilesThatCannotBeDocumentsChangeNothing) {
    launchFromDesktop();
    // Compared with a snapshot, so files that are already there after the launch do not matter.
    const QStringList before = QDir(platform::Paths::documents()).entryList(QDir::Files);
    PostedNames refreshes({kRefreshDocuments});
    // Each row fails for a reason of its own: a type that is no document, a name that is only a
    // step up, a name ending in a slash and so without a last component, a line break, an empty
    // name, no file information, and lastly a good file in a request of the wrong kind.
    const struct {
        QVariantMap extInfo;
        Client::Request::Kind kind;
    } cases[] = {
        {file(QStringLiteral("x.txt"), "txt"), Client::Request::Kind::ShowMessage},
        {file(QStringLiteral(".."), "epub"), Client::Request::Kind::ShowMessage},
        {file(QStringLiteral("dir/"), "epub"), Client::Request::Kind::ShowMessage},
        {file(QStringLiteral("a\nb.epub"), "epub"), Client::Request::Kind::ShowMessage},
        {file(QString(), "epub"), Client::Request::Kind::ShowMessage},
        {{}, Client::Request::Kind::ShowMessage},
        {file(QStringLiteral("fine.epub"), "epub"), Client::Request::Kind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extInfo.value(QStringLiteral("File Name")).toString().toStdString());
        EXPECT_TRUE(receive(c.extInfo, "data", c.kind)) << "the platform's address is taken";
    }
    EXPECT_TRUE(refreshes.posted.isEmpty());
    EXPECT_EQ(QDir(platform::Paths::documents()).entryList(QDir::Files), before);
    // The scheme is right but no request belongs to the number, so the address is refused. The
    // rejected files above differ in this: their addresses were taken.
    EXPECT_FALSE(platform::Application::shared().handleOpenURL(
        QUrl(QStringLiteral("wxzozuru0000000000://delivery?item=999"))))
        << "nothing left under that number";
}

TEST_F(IncomingLinksTest, ShareAnswersShowTheResultAndClaimPointsOnlyForAUser) {
    launchFromDesktop();
    // Leaves an answer with the shared client and opens the app with the address returned for it,
    // as the platform's app does on the way back.
    auto answer = [](int errCode) {
        platform::Application::shared().handleOpenURL(
            Client::shared().injectResponse({Client::Response::Kind::SendMessage, errCode}),
            QStringLiteral("com.tencent.xin"));
    };
    // Nobody logged in: the message, no points.
    shares->shareType = 1;
    // Type 1 claims points for a borrowed book once a user is logged in, so the empty claims list
    // below comes from the missing login and not from the type.
    answer(Client::kErrOk);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QString::fromUtf8("已分享至微信"));
    EXPECT_TRUE(shares->claims.isEmpty());
    EXPECT_EQ(shares->shareType, 0) << "the share state is reset";

    UserPinProvider::install(std::make_shared<LoggedInUser>());
    // For a logged-in user type 0 claims the share points, type 1 the points for the borrowed
    // book, type 2 marks the order as sent and type 5 does nothing. In the last row the share was
    // started from a link, which suppresses the claim that type 0 made in the first.
    const struct {
        int shareType;
        bool startedFromLink;
        QStringList claims;
        bool orderMarked;
    } cases[] = {
        {0, false, {QStringLiteral("share")}, false},
        {1, false, {QStringLiteral("borrowed 9")}, false},
        {2, false, {}, true},
        {5, false, {}, false},
        {0, true, {}, false},
    };
    // These ids return in the results: 9 in "borrowed 9" and 77 at the end of the defaults key.
    shares->bookId = 9;
    shares->orderId = 77;
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shareType);
        shares->claims.clear();
        // Set again in each pass, because handling an answer resets the share type.
        shares->shareType = c.shareType;
        // The mark is kept in the defaults, so without the removal the one set for type 2 would
        // still be found in the rows after it.
        defaults.removeObjectForKey(QStringLiteral("isSendOrder_id_77"));
        delegate->setWxShareNotSentScore(c.startedFromLink);
        answer(Client::kErrOk);
        EXPECT_EQ(shares->claims, c.claims);
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("isSendOrder_id_77")), c.orderMarked);
        // The flag counts for a single answer and is cleared by it, whichever value it had.
        EXPECT_FALSE(delegate->wxShareNotSentScore());
    }

    shares->shareType = 0;
    answer(-3);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QString::fromUtf8("分享至微信失败"));
    shares->claims.clear();
    // The user is still logged in and the type is 0, which claimed points on success, so the empty
    // list is due to the error code alone.
    answer(-2);
    EXPECT_TRUE(shares->claims.isEmpty());
}

TEST_F(IncomingLinksTest, AuthorisationAnswersReachTheAccountsHandler) {
    launchFromDesktop();
    QStringList codes;
    // The handler only collects codes; the check below runs without processing events, so it has
    // to be called during the open itself.
    Client::shared().setAuthResponseHandler(
        [&](const Client::AuthResponse& response) { codes << response.code; });
    EXPECT_TRUE(open(QStringLiteral("wxzozuru0000000000://oauth?code=c0de&state=s"),
                     QStringLiteral("com.tencent.xin")));
    EXPECT_EQ(codes, QStringList{QStringLiteral("c0de")});
    EXPECT_FALSE(open(QStringLiteral("sinaweibo://response?x=1"))) << "no microblog session";
}

} // namespace

} // namespace incominglinkstest
