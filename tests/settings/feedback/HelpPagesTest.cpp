// The version check against every way the store server writes "isLatest", the customer-service
// chat page (its address, its back item in a slide panel and on a stack, the order picker
// opening it, and the server's page showing who the jump login logged in), and the contact
// list (its rows from the package's setup, and only the hotline asking to call).

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/commerce/orders/KKOdersViewController.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/settings/ContactVC.h"
#include "src/settings/KolKolWebViewController.h"
#include "src/settings/ServiceSetup.h"
#include "src/settings/VersionCheckDAO.h"
#include "src/ui/CustomSeperatorBgView.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

namespace helppagestest {

using platform::IndexPath;

namespace {

// Milliseconds to wait for a reply from the local store server. Waits on the web page use
// accountweb::kLoadWaitMs instead.
constexpr int kWaitMs = 20000;

// The bool exists only so that the registration runs during static initialisation, before any test
// body. Nothing reads its value.
const bool registered = testsupport::addProcessReset([] { UserManager::resetSharedUserManager(); });

// Literals with Chinese characters must go through here, because fromLatin1 would turn each UTF-8
// byte into a character of its own.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The first pass lets queued work run and start its timers, so that the clock's advance covers
// them; the second delivers what has become due. With 0 the clock stands still and only pending
// events are handled.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Keeps the delegate calls in order, true for a finish and false for a failure. A finish without
// user info is stored as an empty map, so the two cannot be told apart here.
struct Reports : DAODelegate {
    std::vector<std::pair<bool, QVariantMap>> reports;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        reports.emplace_back(true, userInfo.value_or(QVariantMap()));
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        reports.emplace_back(false, userInfo);
    }
};

// A fixed logged-in reader, for a test that needs a login state but no login on the server.
struct Reader : UserPinProvider {
    QString currentUserPin() const override { return QStringLiteral("chatreader"); }
    bool isLoggedIn() const override { return true; }
};

// A screen at the root of a navigation controller in a key window, on a device.
template <class Screen>
struct Shown {
    // The caller's `new` expression runs before this constructor, so the screen's own constructor
    // does not see the device override. The window, the navigation controller and the layout pass
    // do.
    explicit Shown(Screen* made, const char* device = "phone")
        : profile(QString::fromLatin1(device)) {
        screen = made;
        navigation = new platform::NavigationController(made);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // The window goes while the device override is still in place, since members are destroyed
    // after this body. The extra second on the test clock lets delayed work run out before another
    // stage is built, as the contact test does inside its loop.
    ~Shown() {
        platform::ProgressHud::dismiss();
        window.reset();
        settle(1000);
    }
    // Must stay the first member: members are made in order of declaration and destroyed in
    // reverse, so the override is there before the window is made and outlasts it.
    platform::DeviceProfile::Override profile;
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // These pointers own nothing and become null once their objects are destroyed.
    QPointer<Screen> screen;
    QPointer<platform::NavigationController> navigation;
};

class HelpPages : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs against a
    // server that did not start.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }
    // What is undone here is shared by the whole process and would leak into the next test. It
    // belongs here and not at the end of a test because TearDown also runs when an ASSERT leaves
    // the body early. The contact test's opener holds a reference to a local list, so it must not
    // stay installed.
    void TearDown() override {
        UserPinProvider::install(nullptr);
        platform::CookieStore::shared().deleteAllCookies();
        platform::Application::shared().setExternalURLOpener({});
        platform::Application::shared().setInstalledAppSchemes({});
    }
    testsupport::StoreServer server_;
};

} // namespace

// Each form is tried with both versions, so a form that is read as a constant fails one of its two
// cases.
TEST_F(HelpPages, TheVersionCheckReadsEveryWayIsLatestIsWritten) {
    struct Case {
        const char* form;
        const char* latestVersion;
        // What the delegate hears; none: nothing.
        std::optional<bool> isLatest;
    };
    const std::vector<Case> cases = {
        {"bool", "0.1.0", true},           {"bool", "0.2.1", false},
        {"digit", "0.1.0", true},          {"digit", "0.2.1", false},
        {"word", "0.1.0", true},           {"word", "0.2.1", false},
        {"number", "0.1.0", true},         {"number", "0.2.1", false},
        {"absent", "0.1.0", std::nullopt}, {"absent", "0.2.1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.latestVersion);
        // The strategy and text are set in the latest cases too. Their absence from the expected
        // map there shows that the check leaves them out, not that the server had none.
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/version"),
                              {{QStringLiteral("version"), QString::fromLatin1(c.latestVersion)},
                               {QStringLiteral("strategy"), QStringLiteral("2")},
                               {QStringLiteral("info"), text("修复了问题")},
                               {QStringLiteral("isLatestForm"), QString::fromLatin1(c.form)}})
                        .ok());
        // Declared before the DAO so that it is destroyed after it, and the delegate outlives the
        // object that reports to it.
        Reports owner;
        VersionCheckDAO dao;
        dao.setDelegate(&owner);
        dao.fetchData();
        // Waits for loading to end and not for a report, because the "absent" cases never produce
        // one. The settle that follows gives a late or second report the chance to arrive before
        // they are counted.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dao.loadingData(); }, kWaitMs));
        settle();
        if (!c.isLatest) {
            EXPECT_TRUE(owner.reports.empty()) << "a reply without the flag reports nothing";
            continue;
        }
        ASSERT_EQ(owner.reports.size(), 1u);
        EXPECT_TRUE(owner.reports[0].first);
        QVariantMap expected{{QStringLiteral("isLatest"), *c.isLatest}};
        if (!*c.isLatest) {
            // The update's strategy and text only when not latest.
            expected.insert(QStringLiteral("strategy"), QStringLiteral("2"));
            expected.insert(QStringLiteral("info"), text("修复了问题"));
        }
        // Whole maps are compared, so an unexpected extra key fails as well as a missing one.
        EXPECT_EQ(owner.reports[0].second, expected);
    }
    // An unknown form is refused by the hook.
    EXPECT_FALSE(server_
                     .hook("POST", QStringLiteral("/version"),
                           {{QStringLiteral("version"), QStringLiteral("0.1.0")},
                            {QStringLiteral("isLatestForm"), QStringLiteral("maybe")}})
                     .ok());
}

// When both ids are given the order wins: "7" and "8" yield
// "venderId=1&entry=reader_self_qv&orderId=7", with no pid.
TEST_F(HelpPages, TheChatAddressNamesTheOrderOrTheBookOverHttps) {
    struct Case {
        const char* name;
        QString orderId;
        QString bookId;
        QString tail;
    };
    const std::vector<Case> cases = {
        {"an order", QStringLiteral("20160000001"), QString(),
         QStringLiteral("&orderId=20160000001")},
        {"a book", QString(), QStringLiteral("20160504"), QStringLiteral("&pid=20160504")},
        {"an order before a book", QStringLiteral("7"), QStringLiteral("8"),
         QStringLiteral("&orderId=7")},
        {"neither", QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl address = KolKolWebViewController::chatAddress(c.orderId, c.bookId);
        EXPECT_EQ(address.scheme(), QStringLiteral("https"));
        EXPECT_EQ(address.host(), server_.httpsUrl().host()) << "the store's own host by default";
        EXPECT_EQ(address.path(), QStringLiteral("/chat/index.action"));
        // Compared as one string, which also fixes the order of the parameters.
        EXPECT_EQ(address.query(), QStringLiteral("venderId=1&entry=reader_self_qv") + c.tail);
    }
    EXPECT_TRUE(ServiceSetup::chatServiceHost().isEmpty()) << "the package names no chat host";
}

TEST_F(HelpPages, TheChatPageGoesBackFromAPanelOrAStack) {
    const QString address = KolKolWebViewController::chatAddress(QString(), QString()).toString();
    {
        SCOPED_TRACE("pushed: back pops");
        Shown<platform::ViewController> stage(new platform::ViewController());
        // A raw pointer, not to be used after the back press: a popped or hidden page may already
        // be destroyed.
        auto* chat = new KolKolWebViewController(address, text("Quiva客服"), nullptr);
        stage.navigation->pushViewController(chat, false);
        settle(1000);
        EXPECT_EQ(chat->title(), text("Quiva客服"));
        ASSERT_NE(chat->navigationItem()->leftBarButtonItem(), nullptr);
        chat->onBackBtnPressed();
        settle(1000);
        EXPECT_EQ(stage.navigation->topViewController(), stage.screen.data());
    }
    {
        SCOPED_TRACE("in a tablet's slide panel: back hides the panel");
        Shown<platform::ViewController> stage(new platform::ViewController(), "tablet");
        platform::ViewController* host = stage.screen;
        auto* chat = new KolKolWebViewController(address, text("Quiva客服"), nullptr);
        RXRightSlide::revealSlideVC(*host, chat);
        settle(1000);
        // The link is checked from both ends before going back: the host knows its panel and the
        // panel knows its host.
        ASSERT_EQ(RXRightSlide::currentRevealVC(*host), chat);
        ASSERT_EQ(RXRightSlideChild::slideParentVC(*chat), host);
        chat->onBackBtnPressed();
        settle(1000);
        EXPECT_EQ(RXRightSlide::currentRevealVC(*host), nullptr);
        EXPECT_EQ(stage.navigation->topViewController(), host) << "nothing is popped";
    }
}

TEST_F(HelpPages, TheOrderPickerOpensTheChatPage) {
    UserPinProvider::install(std::make_shared<Reader>());
    Shown<KKOdersViewController> picker(new KKOdersViewController());
    // The id is larger than a 32-bit integer can hold (20160000001 against 2147483647), so a
    // narrowing on the way to the address would show in the check below.
    auto order =
        std::make_shared<OrderModel>(QVariantMap{{QStringLiteral("orderId"), 20160000001LL}});
    picker.screen->openKolKolWithOrder(order, nullptr);
    settle(1000);
    auto* chat = qobject_cast<KolKolWebViewController*>(picker.navigation->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->vcTitle(), text("Quiva客服"));
    EXPECT_EQ(QUrlQuery(QUrl(chat->urlToLoad())).queryItemValue(QStringLiteral("orderId")),
              QStringLiteral("20160000001"));
    chat->onBackBtnPressed();
    settle(1000);
    EXPECT_EQ(picker.navigation->topViewController(), picker.screen.data());
}

TEST_F(HelpPages, TheServersChatPageShowsWhoTheJumpLoginLoggedIn) {
    ASSERT_TRUE(accountweb::jointLogin(QStringLiteral("zozuru"), QStringLiteral("zozuru-1234")));
    Shown<platform::ViewController> stage(new platform::ViewController());
    const QUrl address =
        KolKolWebViewController::chatAddress(QString(), QStringLiteral("20160504"));
    auto* chat = new KolKolWebViewController(address.toString(), text("Quiva客服"), nullptr);
    stage.navigation->pushViewController(chat, false);
    stage.window->layoutIfNeeded();
    // Both conditions are needed, since "not loading" alone could also hold before the chat
    // address is reached.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return chat->webView()->requestURL().path() == QStringLiteral("/chat/index.action") &&
                   !chat->webView()->isLoading();
        },
        accountweb::kLoadWaitMs))
        << chat->webView()->requestURL().toString().toStdString();
    QString user;
    QString subject;
    bool read = false;
    // The result arrives through a callback that writes to locals by reference, hence the wait
    // below. If the script fails, `read` stays false and that wait fails the test.
    chat->webView()->evaluateJavaScript(
        QStringLiteral("document.getElementById('user').textContent + '|' + "
                       "document.getElementById('subject').textContent"),
        [&](const QVariant& result, bool ok) {
            read = ok;
            user = result.toString().section(u'|', 0, 0);
            // Takes everything after the first bar, so a subject that contains a bar itself stays
            // whole.
            subject = result.toString().section(u'|', 1);
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return read; }, accountweb::kLoadWaitMs));
    EXPECT_EQ(user, QStringLiteral("zozuru"));
    EXPECT_TRUE(subject.endsWith(QStringLiteral("20160504"))) << subject.toStdString();
}

TEST_F(HelpPages, TheContactRowsDeselectAndOnlyTheHotlineAsksToCall) {
    QList<QUrl> opened;
    platform::Application& application = platform::Application::shared();
    application.setExternalURLOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    struct Case {
        const char* device;
        qreal rowHeight;
        qreal topInset;
    };
    for (const Case& c : {Case{"phone", 44, 32}, Case{"tablet", 48, 48}}) {
        SCOPED_TRACE(c.device);
        std::unique_ptr<platform::ViewController> made = ContactVC::make();
        auto* contacts = qobject_cast<ContactVC*>(made.get());
        ASSERT_NE(contacts, nullptr);
        // release() hands the screen over to the stage, and `contacts` goes on pointing to the
        // same object. The static_cast relies on the qobject_cast checked just before.
        Shown<ContactVC> stage(static_cast<ContactVC*>(made.release()), c.device);
        EXPECT_EQ(contacts->title(), text("联系我们"));
        platform::TableView* table = contacts->tableView();
        table->layoutIfNeeded();
        EXPECT_EQ(table->contentInset().top, c.topInset);
        EXPECT_EQ(table->contentInset().bottom, 48);
        ASSERT_EQ(table->numberOfRows(0), 3);
        using Position = CustomSeperatorBgView::Position;
        const std::vector<std::tuple<const char*, QString, int>> rows = {
            {"客服电话", QStringLiteral("000-0000-0000"), Position::First},
            {"新浪微博", ServiceSetup::microblogAccount(), Position::Middle},
            {"QQ群号", QStringLiteral("000000000 / 000000001"), Position::Last},
        };
        for (int i = 0; i < 3; ++i) {
            auto* cell = dynamic_cast<RXSimpleListCell*>(table->cellForRow(IndexPath(0, i)));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("contactCell"));
            EXPECT_EQ(cell->textLabel()->text(), text(std::get<0>(rows[i])));
            EXPECT_EQ(cell->detailTextLabel()->text(), std::get<1>(rows[i]));
            EXPECT_EQ(cell->cellPosition(), std::get<2>(rows[i]));
            EXPECT_TRUE(cell->csStyle());
            EXPECT_EQ(table->rectForRow(IndexPath(0, i)).height(), c.rowHeight);
        }

        // A desktop cannot call: the hotline's request opens nothing.
        opened.clear();
        application.setInstalledAppSchemes({});
        // The row is selected first and the handler then called by hand, so an invalid selected
        // index afterwards shows that the row was deselected.
        table->selectRow(IndexPath(0, 0), false, platform::TableView::ScrollPosition::None);
        contacts->didSelectRow(table, IndexPath(0, 0));
        settle(1000);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(table->indexPathForSelectedRow().isValid());

        // Where something answers "tel:", only the hotline asks, with its digits.
        application.setInstalledAppSchemes({QStringLiteral("tel")});
        for (int i = 0; i < 3; ++i) {
            table->selectRow(IndexPath(0, i), false, platform::TableView::ScrollPosition::None);
            contacts->didSelectRow(table, IndexPath(0, i));
            settle(1000);
            EXPECT_FALSE(table->indexPathForSelectedRow().isValid()) << i;
        }
        // One entry after three rows shows that the other two opened nothing. The number loses its
        // dashes: "000-0000-0000" becomes eleven digits after "tel:".
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("tel:00000000000"))});
    }
}

} // namespace helppagestest
