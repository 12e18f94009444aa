// What a tap on a store banner or tag opens from a store page, for every kind of banner target,
// on a phone (pages are pushed): the page opened (or none) with what it was given, and the
// analytics label recorded; the borrow-list banner's difference on the home page; the
// lucky-draw page a logged-out tap waits for until 1 s after the login.

#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/store/BSBanner.h"
#include "src/store/BSTag.h"
#include "src/store/StoreBannerRouter.h"
#include "src/store/detail/BookAskWebViewController.h"
#include "src/util/QEBConstants.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace storebannerroutingtest {

namespace bannerroutingtest {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The first round lets work already queued start its timers before the clock moves; the second
// runs what has fallen due. Time is the test clock's, so nothing really waits, and with 0 the
// clock stands still.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Stored as the lucky-draw address in SetUp. The banners add "?id=3" to it, so a link is
// recognised by its beginning and not as a whole.
const QString kLuckyPrefix = QStringLiteral("https://web.example/activity/luckyDraw");

// A reader whose login state the tests switch by hand; the pin is empty while logged out.
struct Reader : UserPinProvider {
    bool loggedIn = false;
    QString currentUserPin() const override {
        return loggedIn ? QStringLiteral("routing-reader") : QString();
    }
    bool isLoggedIn() const override { return loggedIn; }
};

// A store page in a navigation controller in a window, routing taps.
struct Page {
    explicit Page(bool homePage) {
        auto* root = new platform::ViewController();
        navigation = new platform::NavigationController(root, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        router = new StoreBannerRouter(*root, homePage);
        // Lets the window and its first page come up, then drops what was recorded meanwhile, so
        // that lastLabel sees only events that follow a tap.
        settle(500);
        platform::AnalyticsClient::eventsAndPages().clearRecords();
    }
    // Runs before the members are destroyed, so pushes and timers still under way finish while the
    // window exists.
    ~Page() { settle(1000); }

    // The page pushed over the store page, or null.
    platform::ViewController* opened() {
        // Lets a push finish, but also moves the test clock on by a second. Tests that check a
        // moment before the lucky-draw delay is over therefore look at the navigation stack
        // directly.
        settle(1000);
        const auto stack = navigation->viewControllers();
        return stack.size() > 1 ? stack.back() : nullptr;
    }
    // The label of the last store event.
    std::optional<QString> lastLabel() const {
        // Searches from the newest record backwards and passes over other kinds and categories. No
        // value means that no store event was recorded, which is different from an event with an
        // empty label.
        const auto records = platform::AnalyticsClient::eventsAndPages().records();
        for (auto at = records.size() - 1; at >= 0; --at) {
            const auto& record = records[at];
            if (record.kind == platform::AnalyticsClient::Record::Kind::Event &&
                record.name == text(StoreBannerRouter::kEventCategory)) {
                return record.label;
            }
        }
        return std::nullopt;
    }

    // Declared first and so destroyed last, after the pointers to what lives in it.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::NavigationController> navigation;
    // A plain pointer that Page never deletes; a test that deletes the router sets it to null.
    StoreBannerRouter* router = nullptr;
};

// A dictionary for a list header, in the form a banner carries under "moduleBookChild".
QVariantMap listHeader(qint64 id, const char* name) {
    return {{QStringLiteral("isShow"), true},
            {QStringLiteral("id"), id},
            {QStringLiteral("showName"), text(name)}};
}

// One tap and its outcome. A null title means the title isn't checked, while an empty label means
// that an event with an empty label must have been recorded.
struct BannerCase {
    const char* what;
    QVariantMap banner;
    bool homePage;
    const char* page; // the object name of the page opened; nullptr: none
    const char* title;
    QVariantMap properties; // expected properties of the page opened
    const char* label;      // the analytics label
};

// A null name makes a banner that shows none: isShow is false and showName is empty. The id is
// always 70 unless extra replaces it, since its entries are inserted last and win over the
// defaults.
QVariantMap banner(qint64 rtype, qint64 relateType, const char* name, const char* link,
                   const QVariantMap& extra = {}) {
    QVariantMap made{{QStringLiteral("rtype"), rtype},
                     {QStringLiteral("relateType"), relateType},
                     {QStringLiteral("id"), 70},
                     {QStringLiteral("isShow"), name != nullptr},
                     {QStringLiteral("showName"), name ? text(name) : QString()},
                     {QStringLiteral("relateLink"), text(link)}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        made.insert(it.key(), it.value());
    }
    return made;
}

const QVariantMap kHeader{{QStringLiteral("moduleBookChild"), listHeader(33, "周末书单")}};

// A label is expected in every row, also where nothing opens: printed books without a name open no
// page but still record the header's name. An rtype of 5 takes the list's title from the header,
// and without a header it opens nothing; an rtype of 6 uses the banner's own name. With relateType
// 2 the link decides: if it holds both sendbook and oneClickBuy, the page gets activityType 1. Its
// operationSource is 1 for rtype 5 and 4 for rtype 6.
std::vector<BannerCase> bannerCases() {
    return {
        {"read card",
         banner(1, 0, "读书卡", "https://web.example/card"),
         false,
         "ReadCardIntroduceVC",
         "读书卡",
         {},
         ""},
        {"read card without link", banner(1, 0, "读书卡", ""), false, nullptr, nullptr, {}, ""},
        {"borrow list on a module page",
         banner(2, 0, "借阅专区", "https://web.example/ask"),
         false,
         "BSMoreBooksVC",
         "借阅专区",
         {{QStringLiteral("functionId"), QStringLiteral("borrowBookList")},
          {QStringLiteral("mayShowImg"), true},
          {QStringLiteral("relateLink"), QStringLiteral("https://web.example/ask")}},
         ""},
        {"borrow list with a link on the home page",
         banner(2, 0, "问答", "https://web.example/ask"),
         true,
         "BookAskWebViewController",
         "问答",
         {},
         ""},
        {"borrow list without a link on the home page",
         banner(2, 0, "借阅专区", ""),
         true,
         "BSMoreBooksVC",
         "借阅专区",
         {{QStringLiteral("functionId"), QStringLiteral("borrowBookList")}},
         ""},
        {"commended list",
         banner(3, 0, "猜你喜欢", "", kHeader),
         false,
         "BSMoreBooksVC",
         "猜你喜欢",
         {{QStringLiteral("functionId"), QStringLiteral("smartCommendList")}},
         "周末书单"},
        {"commended list without a name",
         banner(3, 0, nullptr, ""),
         false,
         nullptr,
         nullptr,
         {},
         ""},
        {"printed books", banner(4, 0, "纸书", ""), false, "BSPaperBooksVC", "纸书", {}, ""},
        {"printed books without a name",
         banner(4, 0, nullptr, "", kHeader),
         false,
         nullptr,
         nullptr,
         {},
         "周末书单"},
        {"related list",
         banner(5, 1, "书单", "", kHeader),
         false,
         "BSMoreBooksVC",
         "周末书单",
         {{QStringLiteral("functionId"), QStringLiteral("getBookRelate")}},
         "周末书单"},
        {"related list from the banner itself",
         banner(6, 1, "自带书单", ""),
         false,
         "BSMoreBooksVC",
         "自带书单",
         {{QStringLiteral("functionId"), QStringLiteral("getBookRelate")}},
         "自带书单"},
        {"related list without a header",
         banner(5, 4, "无书单", ""),
         false,
         nullptr,
         nullptr,
         {},
         ""},
        {"send a book wins over one-click buy",
         banner(5, 2, "活动", "https://web.example/a?type=sendbook&type=oneClickBuy"),
         false,
         "BannerActivityVC",
         nullptr,
         {{QStringLiteral("activityType"), 1}, {QStringLiteral("operationSource"), 1}},
         ""},
        {"one-click buy",
         banner(6, 2, "活动", "https://web.example/a?type=oneClickBuy"),
         false,
         "BannerActivityVC",
         nullptr,
         {{QStringLiteral("activityType"), 2}, {QStringLiteral("operationSource"), 4}},
         ""},
        {"web page without a link", banner(5, 2, "网页", ""), false, nullptr, nullptr, {}, ""},
        {"contained type 0",
         banner(0, 1, "零", "", kHeader),
         false,
         nullptr,
         nullptr,
         {},
         "周末书单"},
        {"contained type 7",
         banner(7, 1, "七", "", kHeader),
         false,
         nullptr,
         nullptr,
         {},
         "周末书单"},
    };
}

class BannerRoutes : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerRoutes, OpenTheirTargetAndRecordTheListName) {
    const BannerCase& row = GetParam();
    Page page(row.homePage);
    page.router->onTapBanner(BSBanner::initWithDic(row.banner));
    platform::ViewController* opened = page.opened();
    if (!row.page) {
        // The message is built only when the check fails, so opened is not null when its name is
        // read.
        EXPECT_EQ(opened, nullptr) << opened->objectName().toStdString();
    } else {
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->objectName(), QString::fromLatin1(row.page));
        if (row.title) {
            EXPECT_EQ(opened->title(), text(row.title));
        }
        // Only the question page has a seed address to check; it must be the banner's link
        // unchanged.
        if (const auto* ask = dynamic_cast<const BookAskWebViewController*>(opened)) {
            EXPECT_EQ(ask->seedUrl(), row.banner.value(QStringLiteral("relateLink")).toString());
        }
        // Only the properties listed in the row are compared; others on the page may have any
        // value.
        for (auto it = row.properties.begin(); it != row.properties.end(); ++it) {
            EXPECT_EQ(opened->property(it.key().toLatin1().constData()), it.value())
                << it.key().toStdString();
        }
    }
    // Checked for rows that open nothing as well, and the expected value is never absent, so each
    // tap has to record an event.
    EXPECT_EQ(page.lastLabel(), std::optional<QString>(text(row.label)));
}

// Test names may hold only letters, digits and underscores, so blanks are replaced and hyphens
// removed: "one-click buy" becomes "oneclick_buy". Two rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Table, BannerRoutes, ::testing::ValuesIn(bannerCases()),
                         [](const ::testing::TestParamInfo<BannerCase>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             name.remove(QLatin1Char('-'));
                             return name.toStdString();
                         });

// The banner has rtype 6 and no header, so the list is asked for with the banner's own id 70 as
// fid and "2" as ftype, and its relateType 1 is passed on as relationType.
TEST(BannerRoutes, RelatedListAsksItsBooksByHeaderAndKind) {
    Page page(false);
    page.router->onTapBanner(BSBanner::initWithDic(banner(6, 1, "自带书单", "")));
    platform::ViewController* opened = page.opened();
    ASSERT_NE(opened, nullptr);
    const QVariantMap params = opened->property("netWorkParams").toMap();
    EXPECT_EQ(params.value(QStringLiteral("fid")).toLongLong(), 70);
    EXPECT_EQ(params.value(QStringLiteral("ftype")).toString(), QStringLiteral("2"));
    EXPECT_EQ(params.value(QStringLiteral("relationType")).toLongLong(), 1);
}

// The tag's childTypeId becomes the page's cateID, and its name serves both as the page title and
// as the analytics label.
TEST(BannerRoutes, TagOpensItsCategoryList) {
    Page page(false);
    page.router->onTapTag(BSTag::initWithDic({{QStringLiteral("isShow"), true},
                                              {QStringLiteral("childTypeId"), 512},
                                              {QStringLiteral("showName"), text("历史")}}));
    platform::ViewController* opened = page.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("BookStoreCategoryListVC"));
    EXPECT_EQ(opened->title(), text("历史"));
    EXPECT_EQ(opened->property("cateID").toLongLong(), 512);
    EXPECT_EQ(page.lastLabel(), std::optional<QString>(text("历史")));
}

class LuckyDraw : public ::testing::Test {
protected:
    // Puts the address and the reader in place before a test makes its router, and counts how
    // often a login is asked for.
    void SetUp() override {
        platform::UserDefaults::standard().setObject(kLuckyPrefix,
                                                     QStringLiteral("ServerLuckyDraw"));
        UserPinProvider::install(reader_);
        // The token is kept in a member so that the observer lasts for the whole test.
        needLogin_ = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
            [this](const platform::Notification&) { ++loginAsked_; });
    }
    // The provider and the defaults are shared by the whole process, so both are put back, or
    // later tests would see this reader and this address.
    void TearDown() override {
        UserPinProvider::install(nullptr);
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("ServerLuckyDraw"));
    }
    void login() {
        // Set before the notification is posted, so that an observer asking isLoggedIn during it
        // already gets true.
        reader_->loggedIn = true;
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgUserLoginSuccess));
    }
    // The same rtype and relateType as an ordinary web banner; the link alone makes it a lucky
    // draw. A null name gives the banner without a title.
    static std::shared_ptr<BSBanner> luckyBanner(const char* name) {
        return BSBanner::initWithDic(
            banner(5, 2, name, "https://web.example/activity/luckyDraw?id=3"));
    }

    std::shared_ptr<Reader> reader_ = std::make_shared<Reader>();
    std::shared_ptr<platform::NotificationCenter::ObserverToken> needLogin_;
    int loginAsked_ = 0;
};

// No login notification may go out here, and the page is told to offer the way back to the store.
TEST_F(LuckyDraw, LoggedInOpensAtOnceWithTheWayBackToTheStore) {
    reader_->loggedIn = true;
    Page page(false);
    page.router->onTapBanner(luckyBanner("抽奖"));
    platform::ViewController* opened = page.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("LuckyDrawVC"));
    EXPECT_EQ(opened->title(), text("抽奖"));
    EXPECT_TRUE(opened->property("isShowBackBookStore").toBool());
    EXPECT_EQ(loginAsked_, 0);
}

TEST_F(LuckyDraw, LoggedOutAsksForALoginAndOpensOneSecondAfterIt) {
    Page page(false);
    page.router->onTapBanner(luckyBanner("抽奖"));
    settle(100);
    EXPECT_EQ(loginAsked_, 1);
    EXPECT_TRUE(page.router->isWaitingForLogin());
    EXPECT_EQ(page.navigation->viewControllers().size(), 1u);

    login();
    // 900 ms after the login the page must still be missing; another 200 make 1100, past the 1 s
    // delay. The stack is read directly because opened would move the clock too far.
    settle(900);
    EXPECT_EQ(page.navigation->viewControllers().size(), 1u) << "not before 1 s";
    settle(200);
    platform::ViewController* opened = page.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("LuckyDrawVC"));
    EXPECT_FALSE(page.router->isWaitingForLogin());

    // A later login opens nothing more.
    login();
    // Twice the delay passes after the second login and the stack stays at two pages, so the wait
    // was used up by the first.
    settle(2000);
    EXPECT_EQ(page.navigation->viewControllers().size(), 2u);
}

// The 1500 ms go past the delay, yet without a title no page is made, and the wait is not used up
// either.
TEST_F(LuckyDraw, WithoutATitleItKeepsWaitingForTheNextLogin) {
    Page page(false);
    page.router->onTapBanner(luckyBanner(nullptr));
    login();
    settle(1500);
    EXPECT_EQ(page.navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(page.router->isWaitingForLogin());
}

// The router is deleted between the tap and the login. The login it waited for must then have no
// effect, and no call may reach the deleted object.
TEST_F(LuckyDraw, ARouterThatWentAwayOpensNothing) {
    Page page(false);
    page.router->onTapBanner(luckyBanner("抽奖"));
    delete page.router;
    page.router = nullptr;
    login();
    settle(1500);
    EXPECT_EQ(page.navigation->viewControllers().size(), 1u);
}

} // namespace bannerroutingtest

} // namespace storebannerroutingtest
