// The login service's verification page on the real web engine: which callbacks hand a token
// back (checked in the store server's login log and by the login they end in), which are
// refused without a hand-back, the page's error text, and how the screen closes.

#include "src/account/JointCheckUserViewController.h"
#include "src/account/AccountNotifications.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/RightSlide_Property.h"
#include "src/net/ServerAddresses.h"
#include "src/util/QEBConstants.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestIsolation.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

namespace jointcheckuserviewcontrollertest {

namespace {

using accountweb::loginCommands;
using accountweb::settle;
using Page = testsupport::LoopbackHttpServer;

// The user manager is shared by the whole process, so a login left in it would outlive the test
// that made it. The reset is registered during static initialisation; the constant is only there
// to make that call happen.
const bool registered = testsupport::addProcessReset([] { UserManager::resetSharedUserManager(); });

const char kVerifyPage[] = "<html><head><title>verify</title></head><body>验证</body></html>";
const char kOtherPage[] = "<html><head><title>other</title></head><body>别处</body></html>";

// Commands as the server's login log lists them. The tests below expect the first for a callback
// with token and the second for one with only safe_token, so the log shows which way a token was
// handed back.
const QString kAppHandBack = QStringLiteral("5/4");
const QString kPageHandBack = QStringLiteral("2/12");

// Opens the verification screen on a plain loopback page and lets that page navigate to callback
// addresses. Results are read from two sides: the server's login log, through handBacks, and the
// login notifications, which SetUp collects in callbackCodes_ and failed_. Tests that count either
// one clear it just before the step they check.
class JointCheckUser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        pages_.setReply("/verify", Page::Reply::ok(kVerifyPage, "text/html; charset=utf-8"));
        pages_.setReply("/other", Page::Reply::ok(kOtherPage, "text/html; charset=utf-8"));
        auto& center = platform::NotificationCenter::defaultCenter();
        // Codes are collected in a list because one login can post several; the tests wait for 0,
        // which stands for a login that went through.
        callbacks_ = center.addObserver(QString::fromLatin1(QVMsgUserLoginCallback), nullptr,
                                        [this](const platform::Notification& n) {
                                            callbackCodes_
                                                << n.userInfo.value(QStringLiteral("code")).toInt();
                                        });
        failures_ = center.addObserver(QString::fromLatin1(QVMsgUserLoginFailed), nullptr,
                                       [this](const platform::Notification&) { ++failed_; });
    }

    // A verification screen on the loopback page, pushed and loaded.
    JointCheckUserViewController* open(accountweb::Stage& stage) {
        // Only the user name is set. No password is needed, because the token in the callback is
        // what the login is made with.
        QVUserModel user;
        user.setUserName(QStringLiteral("zozuru"));
        auto* screen = new JointCheckUserViewController(platform::TableView::Style::Plain, user,
                                                        pages_.url("/verify").toString());
        screen->setTitle(QString::fromUtf8(JointCheckUserViewController::kRiskTitle));
        stage.push(screen);
        EXPECT_TRUE(waitForTitle(screen, QStringLiteral("verify")));
        return screen;
    }

    // The title tells the two loopback pages apart, and it also shows that a refused callback has
    // left the old page standing. Loading must have ended as well, as the old title can still be
    // read while the next page comes in.
    static bool waitForTitle(JointCheckUserViewController* screen, const QString& title) {
        return testsupport::waitUntil(
            [&] { return !screen->webView()->isLoading() && screen->webView()->title() == title; },
            accountweb::kLoadWaitMs);
    }

    // The page navigates itself, as its form's last step does.
    static void navigate(JointCheckUserViewController* screen, const QString& url) {
        // The address is pasted between single quotes in the script, so it must hold no quote or
        // backslash. Going through the page's own script makes the web view treat it as a
        // navigation by the page and not as a load started by the app.
        screen->webView()->evaluateJavaScript(QStringLiteral("location.href = '%1';").arg(url));
    }

    // A real token for the seeded account, as the page would hand it back.
    QString handBackToken() const {
        // The server's test hook issues the token, so each call asks for a live one. If the reply
        // holds no token the result is an empty string, which callers assert against before they
        // use it.
        const auto reply = server_.hook("POST", QStringLiteral("/login/hand-back-token"),
                                        {{QStringLiteral("account"), QStringLiteral("zozuru")}});
        return reply.json.value(QStringLiteral("token")).toString();
    }

    QStringList handBacks() const {
        QStringList found;
        // Keeps the log's order and its repeats, so comparing with a one-element list proves both
        // which command was sent and that it was sent once. Other login commands are left out.
        for (const QString& command : loginCommands(server_)) {
            if (command == kAppHandBack || command == kPageHandBack) {
                found << command;
            }
        }
        return found;
    }

    testsupport::StoreServer server_;
    Page pages_;
    QList<int> callbackCodes_;
    int failed_ = 0;
    // The observers write to callbackCodes_ and failed_ through this. Both tokens are declared
    // after those members, so they are released before the members are destroyed.
    std::shared_ptr<platform::NotificationCenter::ObserverToken> callbacks_;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> failures_;
};

TEST_F(JointCheckUser, CallbacksWithoutTrueStatusHandNothingBackAndNeverLoad) {
    accountweb::Stage stage;
    JointCheckUserViewController* screen = open(stage);
    ASSERT_TRUE(server_.clearRequestLog());
    // Each case lacks one thing a hand-back needs: the first two have a token but a false status,
    // in mixed case too; the third has no status; the fourth has no token; in the last, both names
    // stand without a value.
    const QString cases[] = {
        QStringLiteral("http://vazeviv_izadidov?status=false&token=abc"),
        QStringLiteral("http://vazeviv_izadidov?status=FaLsE&safe_token=abc"),
        QStringLiteral("http://vazeviv_izadidov?token=abc"),
        QStringLiteral("http://vazeviv_izadidov?status=true"),
        QStringLiteral("http://vazeviv_izadidov?status&token"),
    };
    for (const QString& callback : cases) {
        SCOPED_TRACE(callback.toStdString());
        navigate(screen, callback);
        // Something that must not happen cannot be waited for, so the test gives a wrong load or
        // hand-back time to show itself before it checks.
        settle(600);
        EXPECT_EQ(screen->webView()->title(), QStringLiteral("verify"));
        EXPECT_EQ(stage.top(), screen);
    }
    EXPECT_TRUE(handBacks().isEmpty());

    // Any other link of the page loads as usual.
    navigate(screen, pages_.url("/other").toString());
    EXPECT_TRUE(waitForTitle(screen, QStringLiteral("other")));
}

TEST_F(JointCheckUser, TrueCallbacksHandOneTokenBackAndTheLoginClosesThePage) {
    struct Case {
        const char* name;
        const char* query; // %1: a live token
        QString handBack;
    };
    // The status is compared without regard to case, as TRUE, true and True all pass. In the last
    // case arg replaces both %1 marks with the same token, and only the command for token may
    // appear in the log.
    const Case cases[] = {
        {"token, status in capitals", "status=TRUE&token=%1", kAppHandBack},
        {"safe token", "status=true&safe_token=%1", kPageHandBack},
        {"both: the app's token only", "status=True&safe_token=%1&token=%1", kAppHandBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared user manager keeps the login of the case before, which would make isLoggedIn
        // true here whatever this case did.
        UserManager::sharedUserManager().logout();
        accountweb::Stage stage;
        // The screen may be destroyed once the login closes it. QPointer then turns null, so the
        // comparison at the end of the loop never reads a dangling pointer.
        QPointer<JointCheckUserViewController> screen = open(stage);
        const QString token = handBackToken();
        ASSERT_FALSE(token.isEmpty());
        ASSERT_TRUE(server_.clearRequestLog());
        // A 0 left from the case before would end the wait below at once, before this case's login
        // had run.
        callbackCodes_.clear();
        failed_ = 0;
        navigate(screen, QStringLiteral("http://vazeviv_izadidov?") +
                             QString::fromLatin1(c.query).arg(token));
        ASSERT_TRUE(testsupport::waitUntil([&] { return callbackCodes_.contains(0); },
                                           accountweb::kLoadWaitMs));
        // Code 0 arrives as soon as the first login is through. A second hand-back could still be
        // on its way, so it gets time to reach the log before the exact list is compared.
        settle();
        EXPECT_EQ(handBacks(), QStringList{c.handBack});
        EXPECT_EQ(failed_, 0) << "no second hand-back fails as busy";
        EXPECT_TRUE(UserManager::sharedUserManager().isLoggedIn());
        EXPECT_NE(stage.top(), screen.data());
    }
}

// Needs no fixture: callbackParameters is static and works on the address text alone.
TEST(JointCheckUserCallback, TheQueryIsReadAsThePageWroteIt) {
    struct Case {
        const char* url;
        QVariantMap parameters;
    };
    // Values stay escaped, so a%2Bb%3D is not turned into a+b=. Of two token entries the last
    // wins, giving z. A name without an equals sign is left out, as status is in the third case,
    // and the fragment after # is not part of safe_token. Without a query the map is empty.
    const Case cases[] = {
        {"http://vazeviv_izadidov?status=true&token=a%2Bb%3D",
         {{"status", "true"}, {"token", "a%2Bb%3D"}}},
        {"http://vazeviv_izadidov/?status=TRUE&token=x=y&token=z",
         {{"status", "TRUE"}, {"token", "z"}}},
        {"http://vazeviv_izadidov?status&safe_token=s#frag", {{"safe_token", "s"}}},
        {"http://vazeviv_izadidov", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JointCheckUserViewController::callbackParameters(QString::fromLatin1(c.url)),
                  c.parameters)
            << c.url;
    }
}

TEST_F(JointCheckUser, ARefusedHandBackLeavesThePageOpen) {
    accountweb::Stage stage;
    JointCheckUserViewController* screen = open(stage);
    const QString token = handBackToken();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(server_.clearRequestLog());
    // Handed back as it stands ("%2B" and all), the token is none the service issued.
    navigate(screen, QStringLiteral("http://vazeviv_izadidov?status=true&token=%1%2B").arg(token));
    // arg fills only %1 and leaves the %2B behind it alone, so the address ends in the live token
    // followed by those three characters. Since the query is not unescaped, they are sent as part
    // of the token and the login is refused.
    ASSERT_TRUE(testsupport::waitUntil([&] { return failed_ > 0; }, accountweb::kLoadWaitMs));
    // The client reports the refusal afterwards; a run must not end with that still on its way.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QVariantList log = server_.requestLog();
            return std::any_of(log.begin(), log.end(), [](const QVariant& entry) {
                return entry.toMap().value(QStringLiteral("path")).toString() == u"/login_report";
            });
        },
        accountweb::kLoadWaitMs));
    accountweb::settle();
    // The token did go out once, so the refusal came from the server and not from the screen. The
    // page stays on top with its title unchanged, which leaves the user able to try again.
    EXPECT_EQ(handBacks(), QStringList{kAppHandBack});
    EXPECT_FALSE(callbackCodes_.contains(0));
    EXPECT_FALSE(UserManager::sharedUserManager().isLoggedIn());
    EXPECT_EQ(stage.top(), screen);
    EXPECT_EQ(screen->webView()->title(), QStringLiteral("verify"));
}

TEST_F(JointCheckUser, ARiskyLoginIsProvedOnTheLoginServicesOwnPage) {
    QVUserModel risky;
    risky.setUserName(QStringLiteral("riskyuser"));
    risky.setPassword(QStringLiteral("risky-1234"));
    // A real login attempt for this account ends in a risk code and yields the address of the
    // service's own page, so the test does not build that address itself.
    const accountweb::RiskyLogin login = accountweb::riskyLogin(risky);
    ASSERT_GE(login.code, kLoginCallbackFirstRiskCode);
    ASSERT_LE(login.code, kLoginCallbackLastRiskCode);
    const QString address = login.pageAddress;
    ASSERT_FALSE(address.isEmpty());

    accountweb::Stage stage;
    QPointer<JointCheckUserViewController> screen =
        new JointCheckUserViewController(platform::TableView::Style::Plain, risky, address);
    stage.push(screen);
    // Path and loading state alone do not prove that the form can be used. The script answers y
    // once the code input exists and an empty string before that, so the scripts that follow find
    // their elements.
    const auto idleAt = [&](const char* path) {
        return testsupport::waitUntil(
            [&] {
                return !screen->webView()->isLoading() &&
                       screen->webView()->requestURL().path() == QLatin1String(path) &&
                       !screen->webView()
                            ->stringByEvaluatingJavaScriptFromString(QStringLiteral(
                                "document.querySelector('input[name=code]') ? 'y' : ''"))
                            .isEmpty();
            },
            accountweb::kLoadWaitMs);
    };
    ASSERT_TRUE(idleAt("/login/verify"));
    screen->webView()->evaluateJavaScript(
        QStringLiteral("document.querySelector('button[value=send]').click();"));
    QString smsCode;
    // The code is made by the server after the click, at a time the test does not know, so the
    // hook is asked again until it returns one.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            smsCode = server_
                          .hook("GET", QStringLiteral("/account/sms"),
                                {{QStringLiteral("phone"), QStringLiteral("13812345678")}})
                          .json.value(QStringLiteral("smsCode"))
                          .toString();
            return !smsCode.isEmpty();
        },
        accountweb::kLoadWaitMs));
    // The click may have loaded the form anew. The input has to be there again before it is
    // filled, or the value would be lost with the old document.
    ASSERT_TRUE(idleAt("/login/verify"));
    // Cleared after the risky login and the sending of the code, so that the list checked below
    // holds only what the finished verification sent.
    ASSERT_TRUE(server_.clearRequestLog());
    callbackCodes_.clear();
    screen->webView()->evaluateJavaScript(
        QStringLiteral("document.querySelector('input[name=code]').value = '%1';"
                       "document.querySelector('button[value=check]').click();")
            .arg(smsCode));
    ASSERT_TRUE(testsupport::waitUntil([&] { return callbackCodes_.contains(0); },
                                       accountweb::kLoadWaitMs));
    EXPECT_EQ(handBacks(), QStringList{kAppHandBack});
    EXPECT_TRUE(UserManager::sharedUserManager().isLoggedIn());
    EXPECT_NE(stage.top(), screen.data());
}

TEST_F(JointCheckUser, ThePageAddressIsBuiltOnlyOnTheLoginServicesHost) {
    // Both the addresses passed in and the expected ones are built on this value; with an empty
    // one the host comparison would prove nothing.
    ASSERT_FALSE(ServerAddresses::login().isEmpty());
    const QUrl login(ServerAddresses::login());
    const QString jump = login.toString() + QStringLiteral("/login/verify");
    // The token holds characters that mean something in a query, and each must be escaped: a+b&c=d
    // becomes a%2Bb%26c%3Dd. The callback address is escaped in the same way and goes under
    // returnurl for a risk page.
    const QString risk = JointCheckUserViewController::pageAddress(
        jump, 601, QStringLiteral("a+b&c=d"), JointCheckUserViewController::PageKind::Risk);
    EXPECT_EQ(risk, jump + QStringLiteral("?appid=601&token=a%2Bb%26c%3Dd&returnurl=http%3A%2F%2F"
                                          "vazeviv_izadidov"));
    // The address already has a query here, so the parameters are joined with & after lang=zh and
    // no second question mark is added. A binding page gets the callback under succcb.
    const QString binding = JointCheckUserViewController::pageAddress(
        jump + QStringLiteral("?lang=zh"), 601, QStringLiteral("t"),
        JointCheckUserViewController::PageKind::Binding);
    EXPECT_EQ(binding, jump + QStringLiteral("?lang=zh&appid=601&token=t&succcb=http%3A%2F%2F"
                                             "vazeviv_izadidov"));
    // A foreign host, a script address, a path without a host and an empty address all give an
    // empty result, so the token is not put into an address outside the login service.
    const QString refused[] = {QStringLiteral("https://foreign.invalid/login/verify"),
                               QStringLiteral("javascript:alert(1)"),
                               QStringLiteral("/login/verify"), QString()};
    for (const QString& url : refused) {
        EXPECT_TRUE(JointCheckUserViewController::pageAddress(
                        url, 601, QStringLiteral("t"), JointCheckUserViewController::PageKind::Risk)
                        .isEmpty())
            << url.toStdString();
    }
    // The address is good here and only the token is missing, which is enough for an empty result.
    EXPECT_TRUE(JointCheckUserViewController::pageAddress(
                    jump, 601, QString(), JointCheckUserViewController::PageKind::Risk)
                    .isEmpty());
}

TEST_F(JointCheckUser, ThePagesErrorTextShows) {
    accountweb::Stage stage;
    JointCheckUserViewController* screen = open(stage);
    struct Case {
        QString query;
        QString shown; // empty: no error HUD
    };
    // The text is unescaped before it is shown, unlike the token. The page may send it under
    // either spelling; eror_msg counts only when error_msg is absent, so old and new together show
    // new.
    const Case cases[] = {
        {QStringLiteral("status=false&error_msg=%E9%AA%8C%E8%AF%81%E5%A4%B1%E8%B4%A5"),
         QStringLiteral("验证失败")},
        {QStringLiteral("status=false&eror_msg=expired"), QStringLiteral("expired")},
        {QStringLiteral("status=false&eror_msg=old&error_msg=new"), QStringLiteral("new")},
        {QStringLiteral("status=false"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // The HUD is shared, so one left from the case before would satisfy the wait below, or
        // fail the case that expects none.
        platform::ProgressHud::dismiss();
        testsupport::processEvents();
        navigate(screen, QStringLiteral("http://vazeviv_izadidov?") + c.query);
        if (c.shown.isEmpty()) {
            settle(600);
            EXPECT_FALSE(platform::ProgressHud::isVisible());
            continue;
        }
        ASSERT_TRUE(testsupport::waitUntil([] { return platform::ProgressHud::isVisible(); },
                                           accountweb::kLoadWaitMs));
        EXPECT_EQ(platform::ProgressHud::sharedView()->status(), c.shown);
    }
}

TEST_F(JointCheckUser, ASuccessfulLoginClosesThePageWhereverItShows) {
    // Posts the login notification directly, without a server login, so the closing of the screen
    // is tested apart from the token exchange.
    const auto post = [](int code) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgUserLoginCallback), {}, {{QStringLiteral("code"), code}});
        testsupport::processEvents();
    };
    {
        SCOPED_TRACE("pushed");
        accountweb::Stage stage;
        QPointer<JointCheckUserViewController> screen = open(stage);
        // A code other than 0 must leave the page open; only the 0 that follows closes it.
        post(33);
        EXPECT_EQ(stage.top(), screen.data());
        post(0);
        EXPECT_NE(stage.top(), screen.data());
    }
    {
        SCOPED_TRACE("the root of a presented navigation");
        accountweb::Stage stage;
        QVUserModel user;
        auto* screen = new JointCheckUserViewController(platform::TableView::Style::Plain, user,
                                                        pages_.url("/verify").toString());
        auto* presented = new platform::NavigationController(screen);
        stage.navigation->topViewController()->presentViewController(presented, false);
        testsupport::processEvents();
        ASSERT_EQ(stage.navigation->topViewController()->presentedViewController(), presented);
        // As the root of its navigation the screen cannot be popped. Going back has to dismiss the
        // whole presented navigation, which is why the presenter is asked whether it still
        // presents anything.
        screen->onBackBtnPressed();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
        EXPECT_EQ(stage.navigation->topViewController()->presentedViewController(), nullptr);
    }
    {
        SCOPED_TRACE("a tablet's slide panel");
        const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
        // Called once the override stands, so that the panel is not laid out by a device type
        // remembered from before.
        QEBConstants::forgetDeviceType();
        accountweb::Stage stage;
        auto* host = new platform::ViewController();
        stage.top()->presentViewController(host, false);
        testsupport::processEvents();
        QVUserModel user;
        auto* screen = new JointCheckUserViewController(platform::TableView::Style::Plain, user,
                                                        pages_.url("/verify").toString());
        RXRightSlide::revealSlideVC(*host, screen);
        // The slide runs in timed steps. Each round moves the time on and then runs the queued
        // events, so work queued by one step can start its own in the next round.
        for (int round = 0; round < 3; ++round) {
            platform::EventInjector::advance(1000);
            testsupport::processEvents();
        }
        // The panel must be proved to stand before the login is posted; otherwise the null check
        // at the end would pass without anything having closed.
        ASSERT_NE(RightSlide_Property::slideNaviVC(*host), nullptr);
        ASSERT_EQ(RXRightSlideChild::slideParentVC(*screen), host);
        post(0);
        for (int round = 0; round < 3; ++round) {
            platform::EventInjector::advance(1000);
            testsupport::processEvents();
        }
        EXPECT_EQ(RightSlide_Property::slideNaviVC(*host), nullptr);
        QEBConstants::forgetDeviceType();
    }
}

} // namespace

} // namespace jointcheckuserviewcontrollertest
