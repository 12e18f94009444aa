// The enterprise information across accounts against the store server: the fetch after each
// login, what a later account sees of an earlier one, the welcome card's first show and its
// four actions, and the enterprise service's membership rules.

#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/enterprise/ToBAppManagerServices.h"
#include "src/enterprise/ToBWelcomeScreenView.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

#include "tests/app/RootTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace enterpriseaccountstest {

namespace {

// Used both for Chinese wording and for plain C string constants such as the login notification's
// name.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The accounts the server knows: the first two belong to the organisations 1001 and 1002, the
// harbour one to an organisation whose team edition has ended, and the last to none. The tests
// rely on these differences.
const QString kStar = QStringLiteral("starmember");
const QString kPine = QStringLiteral("pinemember");
const QString kHarbor = QStringLiteral("harbormember");
const QString kSolo = QStringLiteral("soloreader");
constexpr qint64 kStarCompany = 1001;
constexpr qint64 kPineCompany = 1002;

// Logged in simply means a non-empty pin, so a test changes account or becomes a visitor by
// writing one field. The provider stays installed while its pin changes.
struct Reader : UserPinProvider {
    QString pin;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
};

// Opens the details page as a blank in-app page, noting the address it was asked for.
struct DetailPages : ScreenFactory {
    QList<QUrl> asked;
    std::unique_ptr<platform::ViewController>
    makeQEBWebViewController(const QUrl& url, platform::ViewController* parent) override {
        // The address is noted before the blank page is built, so the length of the list tells
        // whether a page was requested at all, and nothing outside the test setup gets loaded.
        asked << url;
        return std::make_unique<QEBWebViewController>(QUrl(QStringLiteral("about:blank")), parent);
    }
};

} // namespace

// Fixture for the account tests. One store server serves the whole suite, so its request log and
// stored changes carry over from test to test, while the reader, the page factory, the shell and
// the counter are new each time. Tests therefore compare counts with a value taken beforehand
// instead of expecting absolute numbers.
class EnterpriseAccounts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new testsupport::StoreServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so a server that did not start is reported
        // once with its own error text instead of as a row of timeouts.
        ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
        // The cookie store is shared by the whole process. A session left in it would make this
        // test's first request speak for another account.
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(reader_);
        ScreenFactory::install(pages_);
        // The provider, the factory and the services are all in place before the shell is shown,
        // so whatever the shell builds meets the test's versions of them.
        AppManager::installServices(std::make_shared<ToBAppManagerServices>());
        shell_.showRoot();
        // The welcome card waits for this flag. It is set here so that a plain login can show the
        // card; the launch test turns it off again.
        AppManager::sharedManager().setIsAppStartFinish(true);
        // Counts the edition notices. The callback writes to this fixture, so the token is kept in
        // a member and dropped in TearDown before the fixture goes away.
        observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVMsgteamVesionChange), nullptr,
            [this](const platform::Notification&) { ++editionChanges_; }));
    }

    void TearDown() override {
        observers_.clear();
        platform::CookieStore::shared().deleteAllCookies();
    }

    AppManager& manager() { return AppManager::sharedManager(); }
    // Null when there is no card or the view is of another type. Most tests use the result
    // directly, which presumes that the services installed in SetUp supply this card.
    ToBWelcomeScreenView* card() {
        return qobject_cast<ToBWelcomeScreenView*>(manager().welcomeScreenView());
    }
    // Being shown takes three things: the card exists, it sits directly on the window and its
    // alpha is exactly 1. A card that is still fading does not count, so tests settle before
    // asking.
    bool cardShown() {
        ToBWelcomeScreenView* view = card();
        return view && view->superview() == shell_.roots->window() && view->alpha() == 1;
    }

    // Waits until no request is running and none is queued; looking at running ones alone could
    // miss one about to start. The final settle handles work that the replies left behind. The
    // assertion ends this helper only, and the calling test goes on.
    void waitForNetwork() {
        ASSERT_TRUE(testsupport::waitUntil(
            [] {
                const platform::HttpClient& client = platform::HttpClient::shared();
                return client.runningCount() == 0 && client.queuedCount() == 0;
            },
            15000));
        roottest::settle();
    }

    // The session of `user` as the app's cookie, or none for an empty name.
    void useSession(const QString& user) {
        // Old cookies go first, even for a visitor, so that the previous account's session cannot
        // travel with the next request.
        platform::CookieStore::shared().deleteAllCookies();
        if (user.isEmpty()) {
            return;
        }
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(server_->signIn(user));
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server_->httpsUrl());
    }

    // `user` logs in: the account provider names it, its session goes with the requests and
    // the login is published. Waits for the fetch unless `wait` is false.
    void login(const QString& user, bool wait = true) {
        // The order matters. The pin and the session have to belong to the new account before the
        // notification is posted, because the notification starts the fetch. Posting first would
        // send that request with the old session.
        reader_->pin = user;
        useSession(user);
        platform::NotificationCenter::defaultCenter().post(text(QVMsgUserLoginSuccess));
        if (wait) {
            waitForNetwork();
        }
    }

    // Zero stands for an empty cache, but also for a cached model without an organisation. A test
    // that cares about the difference has to look at the manager's model as well.
    qint64 cachedCompany() {
        const auto cached = RXDBManager::sharedInstance().cachedTeamInfoModel();
        return cached.empty() ? 0 : cached.front()->companyId();
    }

    // Each comparison adds 0 or 1, which counts the matching entries. The log is not cleared
    // between tests, so the number means something only as a difference.
    int fetchesLogged() {
        int count = 0;
        for (const QVariant& entry : server_->requestLog()) {
            count += entry.toMap().value(QStringLiteral("functionId")).toString() == u"tobTeamInfo";
        }
        return count;
    }

    // A gateway call of the app's client; the reply (also of a failure), or empty for none.
    QVariantMap call(const QString& function, const QString& service, const QVariantMap& body) {
        QVariantMap result;
        bool done = false;
        // An empty body is passed as a null variant, not as an empty map.
        ZODOdevAPIClient::defaultClient().POST(
            function, service, body.isEmpty() ? QVariant() : QVariant(body),
            [&](const QVariant& reply) {
                result = reply.toMap();
                done = true;
            },
            [&](const NetError&, const QVariant& reply) {
                // A refusal counts as an answer too: its reply is kept so that tests can read the
                // server's code from it.
                result = reply.toMap();
                done = true;
            });
        // The callbacks write to locals of this function, so it has to wait for one of them before
        // returning. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 15000));
        return result;
    }

    // A model as the server would send it, set on the app manager.
    void holdTeam(const QString& detailUrl, const QString& logoSquare = QString()) {
        // Builds the model from a dictionary, so it passes through the same reading code as a
        // server reply, but without a request. The company is fixed to the first organisation;
        // only the two addresses vary.
        auto model = QVTeamInfoModel::initWithDic({{QStringLiteral("companyId"), kStarCompany},
                                                   {QStringLiteral("isCompanyVersion"), true},
                                                   {QStringLiteral("title"), text("团队版欢迎你")},
                                                   {QStringLiteral("detailUrl"), detailUrl},
                                                   {QStringLiteral("logoSquare"), logoSquare}});
        manager().setTeamInfo(model);
    }

    // Sends the control event straight to the button, so its position on screen plays no part. The
    // settle afterwards lets the card's closing finish before the test looks at it.
    void tap(platform::Button* button) {
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
        roottest::settle();
    }

    static testsupport::StoreServer* server_;
    // The fixture keeps its own handle to the installed provider, which is how a test can change
    // the pin later without installing another one.
    std::shared_ptr<Reader> reader_ = std::make_shared<Reader>();
    std::shared_ptr<DetailPages> pages_ = std::make_shared<DetailPages>();
    roottest::ShellFixture shell_;
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> observers_;
    // Counts from SetUp on and is never reset, so tests note the value before an action and look
    // at the difference.
    int editionChanges_ = 0;
};

testsupport::StoreServer* EnterpriseAccounts::server_ = nullptr;

TEST_F(EnterpriseAccounts, AMembersLoginFetchesCachesAndShowsTheCardOncePerRun) {
    const int before = fetchesLogged();
    login(kStar);
    const auto team = manager().teamInfo();
    ASSERT_TRUE(team);
    EXPECT_EQ(team->companyId(), kStarCompany);
    EXPECT_TRUE(team->isCompanyVersion());
    EXPECT_EQ(team->companyShort(), text("星河科技"));
    EXPECT_TRUE(team->logoSquare().startsWith(u"https://"));
    EXPECT_FALSE(team->endTime().isEmpty());
    // The same reply has to reach three places: the manager's model, the database cache and the
    // pin noted as the model's owner.
    EXPECT_EQ(cachedCompany(), kStarCompany);
    EXPECT_EQ(manager().teamInfoPin(), kStar);
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(card()->introduceLab()->text(), text("欢迎来到星河科技阅览室"));

    tap(card()->enterTeamVersionBtn());
    EXPECT_FALSE(card()->superview());
    EXPECT_TRUE(manager().currentIsTeamVesion());

    // The same account again (the automatic login of a later wake): fetched, not shown again.
    login(kStar);
    // Two logins make two requests, hence before + 2. The second login of the same account asks
    // the server again, although a model is already held and the card stays away.
    EXPECT_EQ(fetchesLogged(), before + 2);
    EXPECT_FALSE(card()->superview());
    EXPECT_EQ(manager().teamInfo()->companyId(), kStarCompany);
}

TEST_F(EnterpriseAccounts, TheCardWaitsForTheLaunchHandOver) {
    // With the launch unfinished the login still fetches and stores the model; only the card is
    // held back. Setting the flag later is enough to show it, with no second login.
    manager().setIsAppStartFinish(false);
    login(kPine);
    EXPECT_EQ(manager().teamInfo()->companyId(), kPineCompany);
    EXPECT_FALSE(card()->superview());
    manager().setIsAppStartFinish(true);
    roottest::settle();
    EXPECT_TRUE(cardShown());
}

TEST_F(EnterpriseAccounts, ASecondMemberNeverSeesTheFirstOrganisation) {
    login(kStar);
    tap(card()->enterTeamVersionBtn());
    ASSERT_TRUE(manager().currentIsTeamVesion());
    // Noted after the team edition was entered, so that only notices caused by the change of
    // account count below.
    const int changes = editionChanges_;

    // Between the login and its fetch nothing of the first organisation is left, and the
    // second account's own (personal) edition is read.
    login(kPine, false);
    // There is no wait between the login notice and these checks, so the clearing has to happen
    // while the notice is handled. Leaving it to the reply would show the first organisation to
    // the second account for as long as the request takes.
    EXPECT_FALSE(manager().teamInfo());
    EXPECT_EQ(cachedCompany(), 0);
    EXPECT_FALSE(manager().currentIsTeamVesion());
    EXPECT_GT(editionChanges_, changes);
    // The card object outlives the change of account, so its old wording has to be emptied as well
    // as its place on the window given up.
    EXPECT_TRUE(card()->introduceLab()->text().isEmpty());
    EXPECT_FALSE(card()->superview());

    waitForNetwork();
    EXPECT_EQ(manager().teamInfo()->companyId(), kPineCompany);
    EXPECT_EQ(cachedCompany(), kPineCompany);
    EXPECT_EQ(card()->introduceLab()->text(), text("青松出版团队书房"));
    EXPECT_TRUE(cardShown());
    tap(card()->enterPublicVersionBtn());

    // Back to the first account: its stored team edition comes back with it.
    login(kStar, false);
    // The edition is stored for each account: the first one chose team and the second personal.
    // The choice is back at once, while the organisation's model stays empty until the new reply
    // arrives.
    EXPECT_TRUE(manager().currentIsTeamVesion());
    EXPECT_FALSE(manager().teamInfo());
    waitForNetwork();
    EXPECT_EQ(manager().teamInfo()->companyId(), kStarCompany);
}

TEST_F(EnterpriseAccounts, AReplyForAnEarlierAccountIsDropped) {
    login(kStar);
    tap(card()->enterPublicVersionBtn());
    // The first account's reply is held by the server while the second account logs in.
    ASSERT_TRUE(server_->queueFault({{QStringLiteral("function"), QStringLiteral("tobTeamInfo")},
                                     {QStringLiteral("kind"), QStringLiteral("hold")}}));
    login(kStar, false);
    // Goes on only once a request is under way, so that the hold falls on the first account's
    // fetch and not on that of the account logging in next.
    ASSERT_TRUE(
        testsupport::waitUntil([] { return platform::HttpClient::shared().runningCount() > 0; }));
    login(kSolo, false);
    EXPECT_FALSE(manager().teamInfo());
    // Now the late reply for the first account can arrive alongside the second account's own.
    // Whatever their order, the state at the end has to be the second account's.
    server_->releaseHeld();
    waitForNetwork();
    EXPECT_EQ(manager().teamInfoPin(), kSolo);
    // A non-member still gets a model, one with company 0 and the flag off. That differs from the
    // null model seen just after login, which means that no reply has come yet.
    ASSERT_TRUE(manager().teamInfo());
    EXPECT_FALSE(manager().teamInfo()->isCompanyVersion());
    EXPECT_EQ(manager().teamInfo()->companyId(), 0);
    EXPECT_EQ(cachedCompany(), 0);
}

// A user of no organisation, or of one whose team edition has ended, who still has the team
// edition on from an earlier time ends in the personal one and never sees the card.
TEST_F(EnterpriseAccounts, ANonMemberInTheTeamEditionEndsInThePersonalOne) {
    for (const QString& user : {kSolo, kHarbor}) {
        SCOPED_TRACE(user.toStdString());
        login(user);
        // The first login makes the account current, then the team edition is switched on by hand
        // to stand for a leftover choice. The fetch of the second login has to turn it off again.
        manager().setCurrentIsTeamVesion(true);
        login(user);
        ASSERT_TRUE(manager().teamInfo());
        EXPECT_FALSE(manager().teamInfo()->isCompanyVersion());
        EXPECT_FALSE(manager().currentIsTeamVesion());
        EXPECT_FALSE(cardShown());
        // The theme colour is checked beside the flag, since the flag alone would not show that
        // the look has changed back with it.
        EXPECT_EQ(QEBConstants::themeMainColor(), QColor(217, 65, 78));
    }
}

TEST_F(EnterpriseAccounts, AFailedFetchKeepsWhatIsHeldForTheAccount) {
    login(kStar);
    // The same account logs in each time, so the model from the first login has to outlast all
    // three kinds of failure. A change of account is different: there the old model goes before
    // any reply.
    for (const char* kind : {"drop", "nonjson", "code"}) {
        SCOPED_TRACE(kind);
        testsupport::StoreServer::Fields fault{
            {QStringLiteral("function"), QStringLiteral("tobTeamInfo")},
            {QStringLiteral("kind"), QString::fromLatin1(kind)}};
        // Wrapping the pointer in a byte array compares the characters; comparing two C strings
        // with == would compare addresses.
        if (QByteArray(kind) == "code") {
            fault.append({QStringLiteral("code"), QStringLiteral("-1")});
        }
        ASSERT_TRUE(server_->queueFault(fault));
        login(kStar);
        ASSERT_TRUE(manager().teamInfo());
        EXPECT_EQ(manager().teamInfo()->companyId(), kStarCompany);
        EXPECT_EQ(cachedCompany(), kStarCompany);
    }
}

TEST_F(EnterpriseAccounts, EnteringAnEditionSwitchesOnlyWhenNeededAndAlwaysStores) {
    struct Case {
        const char* name;
        bool teamBefore;
        bool tapTeam;
        bool teamAfter;
    };
    const Case cases[] = {
        {"team while team", true, true, true},
        {"team while personal", false, true, true},
        {"personal while team", true, false, false},
        {"personal while personal", false, false, false},
    };
    // Sets the account and the model directly, without a login or a request, so the notices
    // counted below come from the card's buttons alone.
    reader_->pin = kStar;
    holdTeam(QStringLiteral("https://example.org/team"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the starting edition may post notices of its own. The count is therefore taken
        // after this step and after the card is up, just before the tap.
        manager().setCurrentIsTeamVesion(c.teamBefore);
        roottest::settle();
        card()->show();
        roottest::settle();
        const int changes = editionChanges_;
        tap(c.tapTeam ? card()->enterTeamVersionBtn() : card()->enterPublicVersionBtn());
        EXPECT_EQ(manager().currentIsTeamVesion(), c.teamAfter);
        // A switch posts once for the switch and once for storing; no switch once.
        EXPECT_EQ(editionChanges_ - changes, c.teamBefore == c.teamAfter ? 1 : 2);
        EXPECT_FALSE(card()->superview());
        EXPECT_EQ(card()->alpha(), 0);
    }
}

TEST_F(EnterpriseAccounts, NoLongerPromptClosesStoresPerCompanyAndUserAndUnticks) {
    reader_->pin = kStar;
    holdTeam(QStringLiteral("https://example.org/team"));
    card()->show();
    roottest::settle();
    // Sent directly instead of through tap(), because tap() settles afterwards and the card would
    // be closed before the ticked box could be seen.
    card()->noLongerPromptBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(card()->checkBoxImageView()->image(),
              platform::Image::named(QString::fromLatin1(ToBWelcomeScreenView::kSelectedImage)));
    EXPECT_TRUE(manager().isTapNoLongerPrompt());
    roottest::settle();
    EXPECT_FALSE(card()->superview());
    // The tick goes once the card has closed, although the stored choice stays. The same card
    // object can be shown again and must not appear already ticked.
    EXPECT_EQ(card()->checkBoxImageView()->image(),
              platform::Image::named(QString::fromLatin1(ToBWelcomeScreenView::kUnselectedImage)));

    // A new run of the same account and organisation: the choice holds, the card stays away.
    AppManager::resetSharedManager();
    AppManager::installServices(std::make_shared<ToBAppManagerServices>());
    manager().setIsAppStartFinish(true);
    EXPECT_TRUE(manager().isTapNoLongerPrompt());
    login(kStar);
    EXPECT_EQ(manager().teamInfo()->companyId(), kStarCompany);
    EXPECT_FALSE(cardShown());

    // Another account of the same organisation has not chosen.
    login(kPine);
    EXPECT_FALSE(manager().isTapNoLongerPrompt());
}

TEST_F(EnterpriseAccounts, TheDetailsPageOpensOnTheTabAndBringsTheCardBackOnce) {
    reader_->pin = kStar;
    holdTeam(QStringLiteral("https://example.org/team"));
    card()->show();
    roottest::settle();
    auto* tabs = shell_.roots->tabBarVC();
    ASSERT_TRUE(tabs);
    platform::ViewController* selected = tabs->selectedViewController();
    auto* navigation = dynamic_cast<platform::NavigationController*>(selected);
    // The selected tab may be the navigation controller itself or a controller inside one; both
    // cases lead to the stack on which the details page is pushed.
    if (!navigation) {
        navigation = selected->navigationController();
    }
    ASSERT_TRUE(navigation);
    // The starting depth is noted because the test makes no assumption about how many pages the
    // tab already holds.
    const std::size_t depth = navigation->viewControllers().size();

    tap(card()->detailsBtn());
    ASSERT_EQ(pages_->asked, QList<QUrl>{QUrl(QStringLiteral("https://example.org/team"))});
    EXPECT_EQ(navigation->viewControllers().size(), depth + 1);
    // The flag remembers that the card left only for the details page. Closing that page shows the
    // card again and clears the flag, which is why a later web page does not bring it back.
    EXPECT_TRUE(card()->isNeedShowAgain());
    EXPECT_FALSE(card()->superview());

    navigation->popViewControllerAnimated(false);
    roottest::settle();
    EXPECT_TRUE(cardShown());
    EXPECT_FALSE(card()->isNeedShowAgain());
    tap(card()->enterTeamVersionBtn());

    // A later web page closing leaves the card away.
    navigation->pushViewController(
        new QEBWebViewController(QUrl(QStringLiteral("about:blank")), nullptr), false);
    roottest::settle();
    navigation->popViewControllerAnimated(false);
    roottest::settle();
    EXPECT_FALSE(card()->superview());
}

TEST_F(EnterpriseAccounts, OnlyWebAddressesOpenOrLoad) {
    struct Case {
        const char* address;
        bool web;
    };
    // The same address is used for the details page and for the logo, so each row tests both
    // paths. The last row has its scheme in capitals, which must still count as a web address.
    const Case cases[] = {
        {"file:///etc/passwd", false},      {"zurozad.oruzoza://comeToBookStore", false},
        {"javascript:alert(1)", false},     {"", false},
        {"http://example.org/a.png", true}, {"HTTPS://example.org/a.png", true},
    };
    reader_->pin = kStar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        pages_->asked.clear();
        holdTeam(text(c.address), text(c.address));
        // Checked before the card is shown: a refused address must not even be handed to the image
        // loader.
        EXPECT_EQ(platform::webimage::imageURL(*card()->iconView()).isEmpty(), !c.web);
        card()->show();
        roottest::settle();
        tap(card()->detailsBtn());
        EXPECT_EQ(pages_->asked.size(), c.web ? 1 : 0);
        EXPECT_EQ(card()->isNeedShowAgain(), c.web);
        // The card closes on the details button even when the address is refused and no page
        // opens.
        EXPECT_FALSE(card()->superview());
        // An accepted address leaves the flag set, since the page is not closed here. Clearing it
        // keeps one row from influencing the next.
        card()->setIsNeedShowAgain(false);
    }
    // Without a logo address the placeholder shows.
    holdTeam(QStringLiteral("https://example.org/team"));
    EXPECT_EQ(card()->iconView()->image(), platform::Image::named(QString::fromLatin1(
                                               ToBWelcomeScreenView::kLogoPlaceholderImage)));
}

TEST_F(EnterpriseAccounts, TheServerTakesMembershipOnlyFromTheSession) {
    const QString enterprise = ServerAddresses::enterpriseService();
    // The body claims the second organisation under two spellings while the session belongs to a
    // member of the first. The answer has to follow the session.
    const QVariantMap otherIds{{QStringLiteral("companyId"), kPineCompany},
                               {QStringLiteral("company_id"), kPineCompany},
                               {QStringLiteral("isTob"), QStringLiteral("true")}};
    useSession(kStar);
    const QVariantMap data = call(QStringLiteral("tobTeamInfo"), enterprise, otherIds)
                                 .value(QStringLiteral("data"))
                                 .toMap();
    EXPECT_EQ(data.value(QStringLiteral("companyId")).toLongLong(), kStarCompany);

    struct Case {
        QString user;
        const char* teamInfoCode;
        bool companyVersion;
        const char* teamDownloadCode;
    };
    // Without a session both services answer 3. With a session but no team edition the information
    // call still succeeds with 0 and says so in its flag, while the download is refused with 20.
    // Only the active member gets 0 from both.
    const Case cases[] = {
        {QString(), "3", false, "3"},
        {kSolo, "0", false, "20"},
        {kHarbor, "0", false, "20"},
        {kPine, "0", true, "0"},
    };
    const QVariantMap download{{QStringLiteral("ebookId"), QStringLiteral("1")},
                               {QStringLiteral("userId"), QString()},
                               {QStringLiteral("orderId"), QString()},
                               {QStringLiteral("uuid"), QStringLiteral("device-1")},
                               {QStringLiteral("isTob"), QStringLiteral("true")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        useSession(c.user);
        const QVariantMap reply = call(QStringLiteral("tobTeamInfo"), enterprise, otherIds);
        EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QLatin1String(c.teamInfoCode));
        const QVariantMap info = reply.value(QStringLiteral("data")).toMap();
        EXPECT_EQ(info.value(QStringLiteral("isCompanyVersion")).toBool(), c.companyVersion);
        // One entry at most leaves room for the flag itself and also admits an empty map. A name,
        // logo or id beside the flag would make the size 2 and fail.
        if (!c.companyVersion) {
            // Nothing of any organisation reaches a caller without the team edition.
            EXPECT_LE(info.size(), 1);
        }
        // The download body is the same for each account and always asks for the team edition, so
        // a different code can come only from the session.
        EXPECT_EQ(call(QStringLiteral("getContent"), ServerAddresses::rightsService(), download)
                      .value(QStringLiteral("code"))
                      .toString(),
                  QLatin1String(c.teamDownloadCode));
    }
}

TEST_F(EnterpriseAccounts, MembershipAndEndDateHooksDecideTheTeamEdition) {
    // An account of its own, because the hooks change the shared server and the members used by
    // the other tests should keep their organisations.
    const QString user = QStringLiteral("movingmember");
    const QString enterprise = ServerAddresses::enterpriseService();
    // Gives the organisation only while its team edition is on. No membership and an ended edition
    // both come out as 0, which lets one function check both hooks.
    const auto companyOf = [&] {
        const QVariantMap data = call(QStringLiteral("tobTeamInfo"), enterprise, {})
                                     .value(QStringLiteral("data"))
                                     .toMap();
        return data.value(QStringLiteral("isCompanyVersion")).toBool()
                   ? data.value(QStringLiteral("companyId")).toLongLong()
                   : 0;
    };
    // Puts the user into an organisation; company 0 takes the membership away again, as the last
    // steps show.
    const auto member = [&](qint64 company) {
        return server_
            ->hook("POST", QStringLiteral("/enterprise/member"),
                   {{QStringLiteral("user_name"), user},
                    {QStringLiteral("company_id"), QString::number(company)}})
            .ok();
    };
    // The end date is given in days from today. With -1 the edition is over, while 0 makes today
    // the last day, which still counts as active.
    const auto endIn = [&](qint64 company, int days) {
        return server_
            ->hook("POST", QStringLiteral("/enterprise/end-date"),
                   {{QStringLiteral("company_id"), QString::number(company)},
                    {QStringLiteral("days"), QString::number(days)}})
            .ok();
    };
    useSession(user);
    EXPECT_EQ(companyOf(), 0);
    ASSERT_TRUE(member(kPineCompany));
    EXPECT_EQ(companyOf(), kPineCompany);
    ASSERT_TRUE(endIn(kPineCompany, -1));
    EXPECT_EQ(companyOf(), 0);
    ASSERT_TRUE(endIn(kPineCompany, 0));
    EXPECT_EQ(companyOf(), kPineCompany);
    // Moves the end date about two years ahead. The server is shared by the suite, so with a past
    // date the second organisation's member would lose the team edition in later tests.
    ASSERT_TRUE(endIn(kPineCompany, 730));
    ASSERT_TRUE(member(0));
    EXPECT_EQ(companyOf(), 0);
    // An organisation that does not exist takes nobody.
    EXPECT_FALSE(member(4242));
}

} // namespace enterpriseaccountstest
