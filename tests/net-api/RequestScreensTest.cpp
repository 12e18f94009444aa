/*
 * Shows screens built on the two request view controllers in a real window and checks how they
 * treat their current request, its failures and their zero-result footers. Failures come either
 * from a loopback server or from a notification posted by hand, and the screen answers with an
 * error view, a HUD text or nothing. A screen reacts to a failure if the posted request is the one
 * given to setRequest and its view is in a window. Footers stay hidden until onDidUpdateNewest
 * reports a first load. HUD timing follows the test clock, which the tests move forward
 * themselves.
 */
#include "src/net/RequestScreenErrors.h"
#include "src/net/ServerReply.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/net/WithRXRequestViewController.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/Button.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/net-api/NetApiTestSupport.h"

#include <gtest/gtest.h>

namespace requestscreenstest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;

namespace {

// What a request is built with; kPath below is the same resource as the server sees it.
const QString kResource = QStringLiteral("/follows/follow_number");
const QString kPath = QStringLiteral("/community") + kResource;
const QString kFooterTitle = QStringLiteral("暂无记录");

// A list screen that loads its rows from the community server: the reply's "count" rows in
// section 0; a reload from the error view loads again.
class ListScreen : public WithRXRequestTableViewController {
public:
    using WithRXRequestTableViewController::WithRXRequestTableViewController;
    // Chooses where a connection failure appears: in the error view when true, in the HUD when
    // false.
    bool useErrView = false;
    int rows = 0;
    int reloads = 0;
    // One entry for each closure call, in order: "done" or "fail:" and the message. A cancelled
    // request leaves no entry.
    std::vector<QString> outcomes;

    bool showNetworkErrView() const override { return useErrView; }
    int numberOfRows(platform::TableView*, int) override { return rows; }
    QString titleForFooter(platform::TableView*, int) override { return kFooterTitle; }

    // Both closures capture the bare screen pointer, so they must not run once the screen is gone;
    // the screen cancelling its request when it disappears is what ends them. The request is
    // handed to the screen before it starts, because failures are matched against the screen's
    // current request.
    void load() {
        auto request = RXRequest::initWithMethod(RXRequest::GET, kResource);
        request->setFailBlock([this](const QString& message, qint64) {
            outcomes.push_back(QStringLiteral("fail:") + message);
        });
        request->setCompletionBlock([this](const QString& reply) {
            outcomes.push_back(QStringLiteral("done"));
            // A reply without a count, or one that does not parse to a map, gives 0 rows and so
            // counts as an empty result.
            rows = platform::Json::parse(reply.toUtf8())
                       .value.toMap()
                       .value(QStringLiteral("count"))
                       .toInt();
            // The rows must be set before this call, which is told whether the section is empty,
            // and the table reloads last so that it asks for the new numbers. The empty title
            // leaves the choice to titleForFooter.
            onDidUpdateNewest(0, rows == 0, QString());
            tableView()->reloadData();
        });
        setRequest(request);
        request->start();
    }
    bool onErrorViewWillReload(ErrorView*) override {
        ++reloads;
        // The old error view goes before the new request starts, so that a second failure can show
        // it afresh.
        hideErrView();
        load();
        return true;
    }
};

// A window showing `screen` as its root; the HUD is put away when the test ends.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    explicit Shown(platform::ViewController* screen) {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    // The HUD is dismissed while the window still exists, since members are destroyed after this
    // body. Advancing the clock lets the dismissal finish here, so that the next test does not
    // start with a visible HUD.
    ~Shown() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
};

// The screen keeps its error view after hiding it, so a non-null pointer alone does not mean that
// the user sees it.
bool errViewShows(const ErrorView* view) {
    return view != nullptr && !view->isHidden() && view->superview() != nullptr;
}

// An empty result stands for no HUD, which lets a test compare visibility and text in one step.
QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// Stands in for what a failing request posts, so that a test can pick the request and the error
// freely without a server. The variant holds a shared pointer, so the request stays alive at least
// until the post is over.
void postFailure(const std::shared_ptr<RXRequest>& request, const NetError& error) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(ZODOdevAPIFailureNotification), {},
        {{QString::fromLatin1(RXRequest::kClassName), QVariant::fromValue(request)},
         {QString::fromLatin1(ServerReply::kErrorKey), QVariant::fromValue(error)}});
    testsupport::processEvents(); // the error view comes on the next turn
}

// Relies on the label being the last subview of the footer. Null means that the section has no
// footer or that its last subview is not a label.
platform::Label* footerLabel(WithRXRequestTableViewController& screen, int section) {
    platform::View* footer = screen.tableView()->footerViewForSection(section);
    if (!footer || footer->subviews().empty()) {
        return nullptr;
    }
    return qobject_cast<platform::Label*>(footer->subviews().back());
}

} // namespace

TEST(RequestScreens, ADisappearingScreenCancelsItsRequestAndHearsNothing) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Server::Reply held = json(R"({"code":"0","count":2})");
    held.hold = true;
    server.setReply(kPath, held);
    QObject owner; // keeps the screen once the window lets it go
    // The screen has an owner here because the test looks at it after the window has dropped it;
    // the QPointer would turn null if it were deleted all the same.
    QPointer<ListScreen> screen = new ListScreen(platform::TableView::Style::Plain, &owner);
    Shown shown(screen);
    screen->load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 1; }));
    // Held weakly, so that the test itself does not keep the request alive and expired() can show
    // that nobody else does.
    const std::weak_ptr<RXRequest> request = screen->request();
    ASSERT_TRUE(screen->request()->isRunning());

    // Replacing the root controller is what makes the screen disappear, while the server is still
    // holding the answer.
    shown.window->setRootViewController(new platform::ViewController());
    testsupport::processEvents();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->appearanceState(), platform::ViewController::AppearanceState::Disappeared);
    EXPECT_EQ(screen->request(), nullptr);
    EXPECT_TRUE(request.expired()) << "nothing keeps a cancelled request";
    // The answer is let go only now, so that it would land in outcomes if the cancel had not taken
    // effect.
    server.releaseHeld();
    netapi::settle();
    EXPECT_TRUE(screen->outcomes.empty());
}

TEST(RequestScreens, AFailureShowsTheErrorViewAndReloadSendsAgainUntilTheEmptyFooterShows) {
    Server server;
    const auto root = netapi::serverRoot(server);
    // Replies are used in order: the first request loses its connection, the one sent by the
    // reload gets an empty list.
    server.setReplies(kPath, {netapi::dropped(), json(R"({"code":"0","count":0})")});
    netapi::NotificationCounter failures(ZODOdevAPIFailureNotification);
    QPointer<ListScreen> screen = new ListScreen();
    screen->useErrView = true;
    Shown shown(screen);
    // The footer is built with the table but stays hidden, as nothing has been loaded that could
    // be called empty.
    screen->tableView()->reloadData();
    shown.window->layoutIfNeeded();
    ASSERT_NE(footerLabel(*screen, 0), nullptr);
    EXPECT_TRUE(footerLabel(*screen, 0)->isHidden()) << "no footer before the first load";

    screen->load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return errViewShows(screen->errView()); }));
    // The failed request is forgotten, so a reload has to make a new one.
    EXPECT_EQ(screen->request(), nullptr);
    const NetError error = failures.last()
                               .userInfo.value(QString::fromLatin1(ServerReply::kErrorKey))
                               .value<NetError>();
    // The same view is checked again after the reload, when it should be hidden.
    ErrorView* errView = screen->errView();
    EXPECT_EQ(errView->descriptionLb()->text(),
              platform::LocalizedStrings::mainTable().localizedString(error.localizedDescription));
    EXPECT_EQ(errView->frame().size(), screen->view()->bounds().size());
    EXPECT_EQ(errView->redBtn()->currentTitle(), QString::fromUtf8(ErrorView::kReloadTitle));
    EXPECT_TRUE(errView->redBtn()->isEnabled());
    EXPECT_FALSE(platform::ProgressHud::isVisible());

    errView->onTapReloadBtn(errView->redBtn());
    // Two outcomes are due by then: the failure of the dropped connection and the completion of
    // the second request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->outcomes.size() == 2; }));
    EXPECT_EQ(screen->reloads, 1);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(screen->outcomes.back(), QStringLiteral("done"));
    EXPECT_TRUE(errView->isHidden());

    // The empty result: a 44-point footer under the empty section with its title.
    shown.window->layoutIfNeeded();
    EXPECT_TRUE(screen->hasInitUpdate());
    EXPECT_EQ(screen->tableView()->rectForFooterInSection(0).height(),
              WithRXRequestTableViewController::kZeroResultHeight);
    platform::Label* label = footerLabel(*screen, 0);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isHidden());
    // load() passed an empty title, so the label falls back to what titleForFooter gives.
    EXPECT_EQ(label->text(), kFooterTitle);
}

// Posts failures by hand to cover each way a screen can answer. A time-out goes to the HUD with
// the general network text even when the screen prefers the error view, while a default-made error
// brings that text into the error view. A request with showErrHUD off is forgotten without a word.
// A foreign request, or a screen outside a window, changes nothing, and the current request stays.
TEST(RequestScreens, FailureNotificationsReachOnlyTheCurrentRequestOnScreen) {
    const NetError connection{QString::fromLatin1(kHttpClientErrorDomain),
                              NetError::kConnectionFailure, QStringLiteral("Connection refused")};
    const NetError timeout{QString::fromLatin1(kHttpClientErrorDomain), NetError::kTimedOut,
                           QStringLiteral("The request timed out")};
    const QString network = QString::fromUtf8(RequestScreenErrors::kNetworkErrorText);
    struct Case {
        const char* name;
        bool useErrView;
        bool ownRequest; // the posted request is the screen's current one
        bool onScreen;   // the screen's view is in a window
        bool showErrHUD; // the request shows its errors
        NetError error;
        QString errViewText; // empty: no error view
        QString hud;         // empty: no HUD
        bool forgotten;      // the screen forgets its request
    };
    const std::vector<Case> cases{
        {"connection failure, error view",
         true,
         true,
         true,
         true,
         connection,
         connection.localizedDescription,
         {},
         true},
        {"connection failure, HUD",
         false,
         true,
         true,
         true,
         connection,
         {},
         connection.localizedDescription,
         true},
        {"time-out", true, true, true, true, timeout, {}, network, true},
        {"no error", true, true, true, true, NetError(), network, {}, true},
        {"another screen's request", true, false, true, true, connection, {}, {}, false},
        {"off screen", true, true, false, true, connection, {}, {}, false},
        {"request shows no errors", true, true, true, false, connection, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<ListScreen> screen = new ListScreen();
        screen->useErrView = c.useErrView;
        std::unique_ptr<Shown> shown;
        if (c.onScreen) {
            shown = std::make_unique<Shown>(screen);
        } else {
            // The view is loaded but put in no window, which is what counts as off screen here.
            screen->loadViewIfNeeded();
        }
        auto current = RXRequest::initWithMethod(RXRequest::GET, kResource);
        current->setShowErrHUD(c.showErrHUD);
        screen->setRequest(current);
        // A request for the same resource but a different object: identity decides whether a
        // failure concerns the screen, not the address.
        const auto other = RXRequest::initWithMethod(RXRequest::GET, kResource);

        postFailure(c.ownRequest ? current : other, c.error);
        EXPECT_EQ(errViewShows(screen->errView()), !c.errViewText.isEmpty());
        if (!c.errViewText.isEmpty()) {
            EXPECT_EQ(screen->errView()->descriptionLb()->text(), c.errViewText);
        }
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(screen->request() == nullptr, c.forgotten);
        if (!c.hud.isEmpty()) {
            // The HUD shows the error for a second, then goes.
            testsupport::testClock().advance(1500);
            testsupport::processEvents();
            EXPECT_FALSE(platform::ProgressHud::isVisible());
        }
        // The window goes before the screen that it shows. If it took the screen with it, the
        // QPointer is null and the delete does nothing. Either way no screen is left to hear the
        // next case's notification.
        shown.reset();
        delete screen.data();
    }
}

// A memory warning must drop what can be made again: the error view, the footer views and the
// running request. The test first makes sure that each of them exists, as the checks after the
// warning would otherwise pass without proving anything.
TEST(RequestScreens, TableScreenForgetsItsViewsAndRequestOnAMemoryWarningAndResetsItsInset) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Server::Reply held = json(R"({"code":"0","count":0})");
    held.hold = true;
    server.setReply(kPath, held);
    QPointer<ListScreen> screen = new ListScreen();
    screen->useErrView = true;
    Shown shown(screen);
    screen->tableView()->reloadData();
    shown.window->layoutIfNeeded();
    EXPECT_EQ(screen->supportedInterfaceOrientations(), platform::ViewController::MaskPortrait);
    EXPECT_FALSE(screen->shouldAutorotate());
    EXPECT_EQ(screen->tableView()->backgroundColor(), QColor(252, 252, 252));
    screen->showErrViewWithDescription(QStringLiteral("x"));
    // A guarded pointer, because the warning may either delete the view or merely detach it; both
    // are accepted below.
    QPointer<ErrorView> errView = screen->errView();
    ASSERT_TRUE(errViewShows(errView));
    ASSERT_FALSE(screen->zeroRstViews().empty());
    screen->load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 1; }));

    shown.window->rootViewController()->receiveMemoryWarning();
    testsupport::processEvents();
    EXPECT_EQ(screen->errView(), nullptr);
    EXPECT_TRUE(!errView || errView->superview() == nullptr);
    EXPECT_EQ(screen->request(), nullptr);
    EXPECT_TRUE(screen->zeroRstViews().empty());
    // The held answer arrives after the screen has forgotten its request, so neither closure may
    // record it.
    server.releaseHeld();
    netapi::settle();
    EXPECT_TRUE(screen->outcomes.empty());

    // The keyboard went away and left an inset: back to none.
    screen->tableView()->setContentInset(platform::EdgeInsets(0, 0, 216, 0));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::KeyboardEvents::kDidHideNotification));
    EXPECT_EQ(screen->tableView()->contentInset().bottom, 0);
}

namespace {

// A screen holding a table among its views, observed for zero-result footers.
class PanelScreen : public WithRXRequestViewController {
public:
    // Null until viewDidLoad has made the table, so tableViewToObserve() can return null before
    // that.
    QPointer<platform::TableView> table;
    // One entry for each section. The titles double as keys of zeroRstViews(), so they must
    // differ; the last section has no title and gets no footer.
    std::vector<QString> footers{QStringLiteral("暂无关注"), QStringLiteral("暂无粉丝"), QString()};

    platform::TableView* tableViewToObserve() const override { return table; }
    int numberOfSections(platform::TableView*) override { return int(footers.size()); }
    QString titleForFooter(platform::TableView*, int section) override { return footers[section]; }

protected:
    void viewDidLoad() override {
        WithRXRequestViewController::viewDidLoad();
        table = new platform::TableView(view()->bounds());
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
    }
};

} // namespace

// Follows footers through three states: hidden before a load, shown after onDidUpdateNewest, and
// hidden again once the first-load flag is cleared. Three sections with two titles give two
// zero-result views.
TEST(RequestScreens, PlainScreenFootersFollowTheFirstLoadAndAResetHidesThemAll) {
    QPointer<PanelScreen> screen = new PanelScreen();
    Shown shown(screen);
    platform::TableView* table = screen->table;
    // The table took its size from the view at load time, so it is fitted again now that the
    // window has laid the view out.
    table->setFrame(screen->view()->bounds());
    table->reloadData();
    shown.window->layoutIfNeeded();
    EXPECT_EQ(table->rectForFooterInSection(0).height(),
              WithRXRequestViewController::kZeroResultHeight);
    EXPECT_EQ(table->rectForFooterInSection(2).height(), 0) << "no title, no footer";
    ASSERT_EQ(screen->zeroRstViews().size(), 2u);
    // Finds the label by its tag, so the lookup does not depend on the order of the footer's
    // subviews.
    const auto label = [&](const QString& key) {
        return qobject_cast<platform::Label*>(screen->zeroRstViews().at(key)->viewWithTag(
            WithRXRequestViewController::kZeroResultLabelTag));
    };
    EXPECT_TRUE(label(screen->footers[0])->isHidden()) << "hidden before the first load";

    // A title passed here replaces the footer's own text but not its key; with an empty one, as in
    // the next call, the label keeps the section's title.
    screen->onDidUpdateNewest(screen->footers[0], true, QStringLiteral("还没有关注任何人"));
    screen->onDidUpdateNewest(screen->footers[1], true, QString());
    EXPECT_TRUE(screen->hasInitUpdate());
    EXPECT_FALSE(label(screen->footers[0])->isHidden());
    EXPECT_EQ(label(screen->footers[0])->text(), QStringLiteral("还没有关注任何人"));
    EXPECT_EQ(label(screen->footers[1])->text(), screen->footers[1]);

    // Clearing the flag must hide the label as well as the view around it, so both are checked for
    // each footer.
    screen->setHasInitUpdate(false);
    for (const auto& [key, view] : screen->zeroRstViews()) {
        EXPECT_TRUE(view->isHidden()) << key.toStdString();
        EXPECT_TRUE(label(key)->isHidden()) << key.toStdString();
    }

    // A time-out of its current request shows in the HUD; the screen forgets the request.
    auto current = RXRequest::initWithMethod(RXRequest::GET, kResource);
    screen->setRequest(current);
    postFailure(current, {QString::fromLatin1(kHttpClientErrorDomain), NetError::kTimedOut,
                          QStringLiteral("The request timed out")});
    EXPECT_EQ(hudText(), QString::fromUtf8(RequestScreenErrors::kNetworkErrorText));
    EXPECT_EQ(screen->request(), nullptr);
}

} // namespace requestscreenstest
