// Borrowing a book from another reader on the try-and-borrow page, against the store server on
// loopback and the test clock: the confirmation, the countdown and when each result shows, the
// results, following the lender, the way to the lending switch, sharing a borrow with the share
// state it leaves, and the server's own decisions on a borrow and a follow.

#include "tests/library/BorrowYunPanSupport.h"

#include "src/app/ScreenFactory.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/data/RXUser.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/subscription/BorrowAndTryReadProcessVC.h"
#include "src/subscription/BorrowShare.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/UIMenuBarItem.h"
#include "src/util/DateUtil.h"

#include "platform/components/ShareSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

namespace borrowtest {

namespace {

using librarytest::settle;
using librarytest::text;
using librarytest::until;
using Page = BorrowAndTryReadProcessVC;

constexpr qint64 kLentBook = 5; // the seeded lender lends 西游记 for 7 days
constexpr qint64 kLentDays = 7;
const QString kLender = QStringLiteral("lendreader");
const QString kBorrower = QStringLiteral("borrowtester");
// Named in each queued fault, so that the fault waits for the borrow itself. The lender count that
// the page asks for first must pass untouched, or the tests would never reach the confirmation.
const QString kBorrowFunction = QStringLiteral("buyBorrow");

// Both ids carry the same number, so a lookup by either finds the same book. The 7 lending days
// set here match the seeded offer and the 7 that the success title and the end of the loan are
// checked against. Every call builds a new model, so a borrow marked on one book does not reach
// the next page.
std::shared_ptr<BookModel> makeBook(qint64 id = kLentBook) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setEbookId(id);
    book->setTitle(QStringLiteral("西游记"));
    book->setBookFormat(BookModel::FormatEPUB);
    book->setCanBuyBorrowDays(kLentDays);
    return book;
}

// Looks at the view's own hidden flag and not at its ancestors, its alpha or its frame. A null
// view counts as not visible.
bool visible(const platform::View* view) {
    return view && !view->isHidden();
}

// The page at the root of a navigation controller in a window.
struct Shown {
    // The page has to be in a key window and laid out before a test reads it. The struct owns just
    // the window; page and navigation are QPointers, which turn null when their objects are
    // destroyed and delete nothing themselves.
    explicit Shown(std::shared_ptr<BookModel> book) {
        page = new Page(std::move(book));
        navigation = new platform::NavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // The body of a destructor runs before the members go, so the window and the page are still
    // there during this second of settling. The HUD is dismissed through a static call and does
    // not belong to the window, so without this its text could be read by the next page's checks.
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<Page> page;
    QPointer<platform::NavigationController> navigation;
};

// Searches the direct subviews of the given window and keeps the last match, so with two dialogs
// present the one later in the list wins. Returns null when there is none.
QVOptionalToastView* shownDialog(platform::Window* window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window->subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            found = toast;
        }
    }
    return found;
}

// An ASSERT in a helper leaves the helper alone and not the test that called it. A missing dialog
// is therefore reported here, and the caller goes on with its own checks.
void tapDialogButton(platform::Window* window, bool done) {
    QVOptionalToastView* dialog = shownDialog(window);
    ASSERT_NE(dialog, nullptr);
    platform::Button* button = done ? dialog->doneButton() : dialog->cancelButton();
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
}

// Busy is told by the title together with blocked interaction, not by isEnabled. A button that is
// greyed out after a refusal has its normal title back and so does not count as busy.
bool busy(const Page& page) {
    return page.borrowBtn()->currentTitle() == text(Page::kBorrowingText) &&
           !page.borrowBtn()->isUserInteractionEnabled();
}

// Fixture for a borrower whom nothing hinders: enough points, borrowing offered and the own
// lending switch on. Each test then takes away the one condition it is about, through the server's
// hooks or a queued fault.
class BorrowTest : public librarytest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A borrow costs 10 points, so 100 covers it, and the balance afterwards tells how often
        // it was charged: 90 after one borrow, 100 after none.
        setPoints(kBorrower, 100);
        setLendSwitch(kBorrower, true, true);
        logIn(kBorrower);
        // The nickname goes into the title, the text and the link of a shared borrow, where the
        // sharing test looks for it.
        auto profile = std::make_shared<RXUser>();
        profile->setNickName(QStringLiteral("小明"));
        UserManager::sharedUserManager().setRxUserInfo(profile);
    }
    void TearDown() override {
        // A test that stops early may leave its borrow held on the server, so it is let go before
        // anything else is taken down. The lines after it put back state shared by the whole
        // process, which would otherwise carry over into the next test.
        server_.releaseHeld();
        UserManager::sharedUserManager().setRxUserInfo(nullptr);
        AcountScoreManager::sharedInstance().setShareTpye(0);
        platform::MessagingPlatformClient::shared().setAppPresence(false, false);
        platform::DeviceProfile::resetCurrent();
        // The screen has to be told after the profile is reset. The tablet test makes the same
        // call after switching the profile.
        platform::Screen::mainScreen().profileDidChange();
        ScreenTest::TearDown();
    }

    // Sets the balance and does not add to it: the retry test sets 5, then 50, and ends with 40
    // after one borrow of 10 points.
    void setPoints(const QString& user, qint64 points) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/points/user"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("points"), QString::number(points)}})
                        .ok());
    }
    // Uses EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. If the
    // reply has no points the result is 0, so the caller's comparison normally fails as well.
    qint64 points(const QString& user) {
        const auto reply = server_.hook("GET", QStringLiteral("/points/user"),
                                        {{QStringLiteral("user_name"), user}});
        EXPECT_TRUE(reply.ok());
        return reply.json.value(QStringLiteral("points")).toLongLong();
    }
    // The two flags refuse a borrower differently: with offered off the server answers 24, with
    // offered on but lending off it answers 29. For a lender, lending off takes the offer away,
    // and a borrower then gets 22.
    void setLendSwitch(const QString& user, bool offered, bool lending) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/lend-switch"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("offered"), QString::number(int(offered))},
                               {QStringLiteral("lending"), QString::number(int(lending))}})
                        .ok());
    }
    void lend(const QString& user, qint64 bookId, qint64 days) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/lend-offer"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("days"), QString::number(days)}})
                        .ok());
    }
    // Queues a fault for the borrow, to be set up before the borrow is confirmed. The optional
    // pair is the detail its kind needs, such as a code, a whole reply body or a number of times;
    // with an empty field name it is left out, as for "hold".
    void fault(const char* kind, const QString& field = {}, const QString& value = {}) {
        testsupport::StoreServer::Fields fields{{QStringLiteral("function"), kBorrowFunction},
                                                {QStringLiteral("kind"), text(kind)}};
        if (!field.isEmpty()) {
            fields.append({field, value});
        }
        ASSERT_TRUE(server_.queueFault(fields));
    }
    // Polled to learn that the borrow has arrived at the server and is waiting there. Moving the
    // clock before that would leave it open whether the request was under way at all.
    int held() {
        return server_.hook("GET", QStringLiteral("/held"))
            .json.value(QStringLiteral("held"))
            .toInt();
    }

    // The page shown with its lender count answered, and the borrow confirmed.
    std::unique_ptr<Shown> showAndBorrow(std::shared_ptr<BookModel> book = makeBook()) {
        auto shown = std::make_unique<Shown>(std::move(book));
        Page& page = *shown->page;
        // The title leaves the loading text once the lender count is in. The borrow is tapped
        // after that, as the confirmation and the borrow build on the counted lenders.
        EXPECT_TRUE(until([&] { return page.titleLabel()->text() != text(Page::kLoadingText); }));
        page.onTapWannaBorrow(page.borrowBtn());
        settle();
        QVOptionalToastView* dialog = shownDialog(shown->window.get());
        // This function returns a value, so it cannot stop with ASSERT; the null check keeps the
        // title from being read on a missing dialog. tapDialogButton then reports the missing
        // dialog once more.
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_EQ(dialog->title(), text("借阅成功后将扣除10积分"));
        }
        tapDialogButton(shown->window.get(), true);
        return shown;
    }
    // Waits (clock still) until the borrow has its reply or failure.
    static bool answered(const Page& page) {
        // Watches the model and not the labels, because the page holds a result back for its
        // countdown and would still look busy long after the reply.
        return until([&] { return !page.borrowInfo().isBorrowResultPending(); });
    }
    // Moves the clock on in whole seconds.
    static void seconds(int count) {
        // Goes second by second and not in one jump, so the page can run what one tick of its
        // countdown sets off before the next tick comes.
        for (int i = 0; i < count; ++i) {
            settle(1000);
        }
    }
};

TEST_F(BorrowTest, ASuccessShowsAtTenSecondsThenFollowsTheLenderAndChargesOnce) {
    auto shown = showAndBorrow();
    Page& page = *shown->page;
    // Starts to listen before the countdown can end, since the follow is sent when the success is
    // shown and its notification would otherwise be missed.
    librarytest::Posts follows(Page::kDidFollowUserNotification);
    ASSERT_TRUE(answered(page)) << "the reply comes within the first second";
    EXPECT_EQ(page.borrowInfo().borrowResultType(), 0);
    // The book is marked as borrowed as soon as the reply is in, while the page still shows the
    // countdown. The model and the labels disagree on purpose during these seconds.
    EXPECT_TRUE(page.book()->isAlreadyBuyBorrow());
    // One second short of the limit: the button is still busy and no follow has been sent, which
    // ties the follow to the showing of the success and not to the reply.
    seconds(9);
    EXPECT_TRUE(busy(page)) << "nothing shows before 10 s";
    EXPECT_EQ(calls(QStringLiteral("/follows/follow")), 0);

    seconds(1);
    // At the tenth second the whole upper half changes at once: sharing and downloading appear,
    // while the borrow button and the rules link go.
    EXPECT_EQ(page.titleLabel()->text(), text("借阅成功，您可以免费借阅7天"));
    EXPECT_EQ(page.borrowDescLabel()->text(), text("7天后将自动归还"));
    EXPECT_EQ(page.iconName(), text(Page::kSucceedImage));
    EXPECT_TRUE(visible(page.shareBtn()));
    EXPECT_TRUE(visible(page.downloadBorrowBtn()));
    EXPECT_FALSE(visible(page.borrowBtn()));
    EXPECT_FALSE(visible(page.borrowRuleBtn()));
    ASSERT_TRUE(until([&] { return follows.count == 1; })) << "the lender is followed";
    EXPECT_EQ(calls(QStringLiteral("/follows/follow")), 1);

    EXPECT_EQ(points(kBorrower), 90) << "a borrow costs 10 points";
    // The server's end of the loan, as the book keeps it: its time plus 7 days and 8 hours.
    const QDateTime start = DateUtil::dateFromString(page.borrowInfo().currentDate());
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(page.book()->buyBorrowEndTime(), start.addDays(7).addSecs(8 * 3600));
}

TEST_F(BorrowTest, TheEndOfABorrowCountsFromTheServersTimeInTheDevicesZone) {
    // Replaces the whole reply, so the server's time is a fixed one. From 2026-03-01 10:00, 7 days
    // lead to 8 March 10:00 and 8 hours more to 18:00 that day.
    fault("body", QStringLiteral("body"),
          QStringLiteral(R"({"code":"0","currentTime":"2026-03-01 10:00:00"})"));
    auto shown = showAndBorrow();
    ASSERT_TRUE(answered(*shown->page));
    EXPECT_EQ(shown->page->book()->buyBorrowEndTime(), QDateTime(QDate(2026, 3, 8), QTime(18, 0)));
    EXPECT_EQ(shown->page->borrowInfo().currentDate(), QStringLiteral("2026-03-01 10:00:00"));

    // A success without a time that parses keeps the end as it was; the book is borrowed.
    fault("body", QStringLiteral("body"), QStringLiteral(R"({"code":"0"})"));
    auto again = makeBook();
    // A date that no calculation here could produce, so an end left alone can be told from one
    // that was set again.
    const QDateTime before(QDate(2026, 1, 1), QTime(9, 0));
    again->setBuyBorrowEndTime(before);
    // The first page and its window are still open. This does not disturb the second borrow,
    // because the dialog is looked up in the window that is passed in. The test keeps its own
    // pointer to the book and reads the result from there.
    auto second = showAndBorrow(again);
    ASSERT_TRUE(answered(*second->page));
    EXPECT_EQ(again->buyBorrowEndTime(), before);
    EXPECT_TRUE(again->isAlreadyBuyBorrow());
}

TEST_F(BorrowTest, AFailureShowsOneToTwoSecondsAfterItArrives) {
    // Holding the borrow on the server lets the test choose the second in which the failure
    // arrives, here 3 s into the countdown.
    fault("hold");
    auto shown = showAndBorrow();
    Page& page = *shown->page;
    ASSERT_TRUE(until([&] { return held() == 1; }));
    seconds(3);
    // Meanwhile the only lender stopped lending: the server answers 22.
    setLendSwitch(kLender, true, false);
    // The server decides a held borrow when it is released and not when it arrives. That is why
    // the switch turned off in between counts, and the reply is 22 although the lender was there
    // at the tap.
    server_.releaseHeld();
    ASSERT_TRUE(answered(page));
    EXPECT_EQ(page.borrowInfo().borrowResultType(), 22);
    // A failure does not wait for the ten seconds of a success. It arrives after 3 s, the button
    // is still busy one second later, and the result shows by the next, about 5 s after the tap.
    seconds(1);
    EXPECT_TRUE(busy(page));
    seconds(1);
    EXPECT_EQ(page.titleLabel()->text(), text("本书已被其他用户抢先借走"));
    EXPECT_FALSE(visible(page.borrowBtn()));
    EXPECT_FALSE(visible(page.downloadBorrowBtn()));
    EXPECT_FALSE(page.book()->isAlreadyBuyBorrow());
    EXPECT_EQ(calls(QStringLiteral("/follows/follow")), 0);
}

TEST_F(BorrowTest, ARequestStillRunningKeepsTheButtonBusyUntilItEnds) {
    fault("hold");
    auto shown = showAndBorrow();
    Page& page = *shown->page;
    ASSERT_TRUE(until([&] { return held() == 1; }));
    // Twice the time a success normally takes. The countdown stops short of its end while no reply
    // is there, so running out of time is never taken for a success.
    seconds(20);
    EXPECT_TRUE(busy(page)) << "no success without a reply";
    EXPECT_NE(page.titleLabel()->text(), text("借阅成功，您可以免费借阅7天"));
    server_.releaseHeld();
    ASSERT_TRUE(answered(page));
    seconds(2);
    EXPECT_TRUE(busy(page)) << "the countdown's last seconds run after the reply";
    // The reply set the countdown going again: 2 s after it the button is still busy, and by 4 s
    // the success is shown.
    seconds(2);
    EXPECT_EQ(page.titleLabel()->text(), text("借阅成功，您可以免费借阅7天"));
}

// Refusals and lost replies never show a success; each shows its own result.
TEST_F(BorrowTest, EachRefusalShowsItsResult) {
    struct Case {
        const char* what;
        const char* kind;  // the fault of the borrow
        const char* code;  // for "code"
        const char* title; // null: the lender display again
        const char* hud;   // null: none
        bool borrowShown;
        // Checked just for rows whose borrow button is shown; where it is hidden the value has no
        // effect.
        bool borrowEnabled;
        bool downloadShown;
        bool shareShown;
    };
    // The rows fall into two groups. Some replace the title with their result; the others bring
    // back the lender display with a usable button and explain themselves in the HUD. Code 2 is
    // the one that keeps the button visible but disabled, and 23 is the one that offers download
    // and sharing, since the reader had the book before.
    const Case cases[] = {
        {"failed", "code", "2", "借阅失败，请稍后重试哈～", nullptr, true, false, false, false},
        {"taken", "code", "26", "本书已被其他用户抢先借走", nullptr, false, false, false, false},
        {"borrowed before", "code", "23", "您已经借过这本书了", nullptr, false, false, true, true},
        {"closed", "code", "24", "借阅功能未开启，请稍后重试哈～", nullptr, false, false, false,
         false},
        {"too few points", "code", "141", nullptr, "您的积分不足10积分\n暂时不能借阅", true, true,
         false, false},
        {"another code", "code", "25", nullptr, "亲,网络不给力,请稍后重试哈～", true, true, false,
         false},
        // Last: the network layer sends a request again on a new connection after a drop (three
        // times here), so every attempt is dropped, and a drop left over reaches no other case.
        {"dropped", "drop", nullptr, nullptr, "亲,网络不给力,请稍后重试哈～", true, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.code) {
            fault(c.kind, QStringLiteral("code"), text(c.code));
        } else {
            // Six drops are more than the three attempts made for one request, so no attempt gets
            // through and the page sees a failed transport.
            fault(c.kind, QStringLiteral("times"), QStringLiteral("6"));
        }
        auto shown = showAndBorrow();
        Page& page = *shown->page;
        // Read while the borrow is still running. A row without a title of its own must end with
        // exactly this text again.
        const QString lenders = page.titleLabel()->text();
        ASSERT_TRUE(answered(page));
        // Two seconds are enough for any of these failures to show, since they do not wait for the
        // full countdown.
        seconds(2);
        EXPECT_FALSE(busy(page));
        EXPECT_EQ(page.titleLabel()->text(), c.title ? text(c.title) : lenders);
        EXPECT_EQ(librarytest::hudText(), c.hud ? text(c.hud) : QString());
        EXPECT_EQ(visible(page.borrowBtn()), c.borrowShown);
        if (c.borrowShown) {
            EXPECT_EQ(page.borrowBtn()->isEnabled(), c.borrowEnabled);
            EXPECT_EQ(page.borrowBtn()->currentTitle(), text(Page::kBorrowTitle));
        }
        EXPECT_EQ(visible(page.downloadBorrowBtn()), c.downloadShown);
        EXPECT_EQ(visible(page.shareBtn()), c.shareShown);
        // Holds for code 23 too: the page offers the download then, but the model is not marked as
        // borrowed by a refusal.
        EXPECT_FALSE(page.book()->isAlreadyBuyBorrow());
        EXPECT_EQ(calls(QStringLiteral("/follows/follow")), 0);
    }
    EXPECT_EQ(points(kBorrower), 100) << "no refusal costs points";
}

TEST_F(BorrowTest, ARetryAfterARefusalShowsTheNewResult) {
    // Below the price of 10, so the first attempt ends in 141.
    setPoints(kBorrower, 5);
    auto shown = showAndBorrow();
    Page& page = *shown->page;
    ASSERT_TRUE(answered(page));
    EXPECT_EQ(page.borrowInfo().borrowResultType(), 141);
    seconds(2);
    EXPECT_EQ(librarytest::hudText(), text("您的积分不足10积分\n暂时不能借阅"));
    // Clears the first attempt's message, so that the empty HUD checked further down speaks for
    // the second attempt alone.
    platform::ProgressHud::dismiss();

    setPoints(kBorrower, 50);
    fault("hold");
    page.onTapWannaBorrow(page.borrowBtn());
    settle();
    tapDialogButton(shown->window.get(), true);
    // Confirming again has to wipe the earlier outcome at once. If the old error stayed, the
    // running countdown would find it and show 141 before the new reply is in.
    EXPECT_TRUE(page.borrowInfo().isBorrowResultPending());
    EXPECT_FALSE(page.borrowInfo().borrowError().has_value());
    ASSERT_TRUE(until([&] { return held() == 1; }));
    // Longer than the two seconds within which a known failure shows, so a leftover 141 would have
    // come up by now.
    seconds(3);
    EXPECT_TRUE(busy(page)) << "the old 141 does not show again";
    EXPECT_TRUE(librarytest::hudText().isEmpty());
    server_.releaseHeld();
    ASSERT_TRUE(answered(page));
    // Together with the 3 s spent on hold this makes the 10 s after which a success shows. The
    // charge is taken from the new balance: 50 - 10 = 40.
    seconds(7);
    EXPECT_EQ(page.titleLabel()->text(), text("借阅成功，您可以免费借阅7天"));
    EXPECT_EQ(points(kBorrower), 40);
}

TEST_F(BorrowTest, TheLendingSwitchOffOffersTheSettings) {
    setLendSwitch(kBorrower, true, false);
    auto shown = showAndBorrow();
    Page& page = *shown->page;
    const QString lenders = page.titleLabel()->text();
    ASSERT_TRUE(answered(page));
    EXPECT_EQ(page.borrowInfo().borrowResultType(), 29);
    // Result 29 uses neither the title nor the HUD: it asks a question in a dialog, and the page
    // beneath goes back to the lender display.
    seconds(2);
    QVOptionalToastView* dialog = shownDialog(shown->window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), text("借阅功能未开启\n现在去设置中开启？"));
    EXPECT_EQ(dialog->cancelButton()->currentTitle(), text("取消"));
    EXPECT_EQ(dialog->doneButton()->currentTitle(), text("去设置"));
    // Declining leaves the page ready for another try, with the same lenders and an enabled
    // button, which the second half of the test relies on.
    tapDialogButton(shown->window.get(), false);
    EXPECT_EQ(page.titleLabel()->text(), lenders);
    EXPECT_TRUE(visible(page.borrowBtn()));
    EXPECT_TRUE(page.borrowBtn()->isEnabled());
    EXPECT_EQ(page.borrowBtn()->currentTitle(), text(Page::kBorrowTitle));

    // Again, and "去设置" on a phone shows the settings screen.
    page.onTapWannaBorrow(page.borrowBtn());
    settle();
    tapDialogButton(shown->window.get(), true);
    ASSERT_TRUE(answered(page));
    seconds(2);
    // Compared with the depth before the tap, so the check is that exactly one screen was pushed,
    // whatever lay below it.
    const auto before = shown->navigation->viewControllers().size();
    tapDialogButton(shown->window.get(), true);
    settle(1000);
    EXPECT_EQ(shown->navigation->viewControllers().size(), before + 1);
}

TEST_F(BorrowTest, FollowingNeedsAPinAndAFailedFollowIsSilent) {
    Shown shown(makeBook());
    Page& page = *shown.page;
    ASSERT_TRUE(until([&] { return page.titleLabel()->text() != text(Page::kLoadingText); }));
    librarytest::Posts follows(Page::kDidFollowUserNotification);
    // Without a pin no request is even created, so there is nothing to wait for and the server
    // sees no call.
    page.followWithUserPin(QString());
    settle();
    EXPECT_EQ(page.request(), nullptr);
    EXPECT_EQ(calls(QStringLiteral("/follows/follow")), 0);

    page.followWithUserPin(QStringLiteral("nosuchreader"));
    // The request exists as soon as the call returns and is dropped when it ends, on failure as on
    // success. Its return to null is therefore the sign that the refused follow is over.
    ASSERT_NE(page.request(), nullptr);
    ASSERT_TRUE(until([&] { return page.request() == nullptr; }));
    EXPECT_EQ(follows.count, 0);
    EXPECT_TRUE(librarytest::hudText().isEmpty());

    page.followWithUserPin(kLender);
    ASSERT_TRUE(until([&] { return follows.count == 1; }));
    EXPECT_EQ(page.request(), nullptr);
}

// ---- Sharing ----

TEST(BorrowShareText, TheMessagingDescriptionIsCutAt200) {
    // The limit is tested on both sides: 200 characters stay whole, while 201 become the first 200
    // plus the ellipsis. That result is again 201 long, so the size alone could not tell a cut
    // text from an uncut one.
    const struct {
        int length;
        int shown;
        bool ellipsis;
    } cases[] = {{199, 199, false}, {200, 200, false}, {201, 200, true}, {230, 200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The character is a single UTF-16 unit, so QString's size counts characters here.
        const QString cut = BorrowShare::wxDescription(QString(c.length, u'书'));
        EXPECT_EQ(cut.left(c.shown), QString(c.shown, u'书'));
        EXPECT_EQ(cut.size(), c.shown + (c.ellipsis ? 1 : 0));
        EXPECT_EQ(cut.endsWith(text("…")), c.ellipsis);
    }
}

TEST_F(BorrowTest, SharingOffersWhatIsInstalledAndClosingThePanelEndsTheShare) {
    Shown shown(makeBook());
    Page& page = *shown.page;
    // A singleton that outlives the page, which is why its state has to be reset when a share
    // ends. Within this test the name hides the fixture's points().
    AcountScoreManager& points = AcountScoreManager::sharedInstance();

    // No messaging app: Weibo alone; closing the panel without a choice resets the share.
    page.onTapBorrowShare();
    settle();
    ASSERT_NE(page.shareMenuBar(), nullptr);
    ASSERT_EQ(page.shareMenuBar()->items().size(), 1u);
    EXPECT_EQ(page.shareMenuBar()->items()[0]->title(), text("新浪微博"));
    EXPECT_EQ(page.shareMenuBar()->title(), text("分享到"));
    // The share is marked as a borrow share when the panel opens, before anything is chosen.
    // Closing the panel without a choice must therefore undo it.
    EXPECT_EQ(points.shareTpye(), 1u);
    EXPECT_EQ(points.shareBookId(), kLentBook);
    page.shareMenuBar()->dismiss();
    settle(1000);
    EXPECT_EQ(page.shareMenuBar(), nullptr);
    EXPECT_EQ(points.shareTpye(), 0u) << "the next ordinary share claims no borrow points";

    // With the messaging app: three entries; a choice keeps the borrow share for its result.
    platform::MessagingPlatformClient::shared().setAppPresence(true, true);
    page.onTapBorrowShare();
    settle();
    ASSERT_NE(page.shareMenuBar(), nullptr);
    ASSERT_EQ(page.shareMenuBar()->items().size(), 3u);
    // Runs the entry's action directly. The third entry gives scene 1; the tablet test picks the
    // second and gets scene 0.
    page.shareMenuBar()->items()[2]->ontap();
    settle(1000);
    EXPECT_EQ(page.shareMenuBar(), nullptr);
    // The panel is gone here as well, but a choice was made, so the mark stays for the result of
    // the share to use.
    EXPECT_EQ(points.shareTpye(), 1u);
    ASSERT_TRUE(page.lastWXMessage().has_value());
    const BorrowShare::WXWebPageMessage& message = *page.lastWXMessage();
    EXPECT_EQ(message.scene, 1);
    EXPECT_FALSE(message.bText);
    EXPECT_EQ(message.title, text("小明 喊你来免费借书看!"));
    EXPECT_EQ(
        message.description,
        text("小明 刚刚成功借阅了一本《西游记》,这么好的功能我只告诉好朋友，来晚了就可能借光啦！"));
    // Name and title are percent-encoded as UTF-8, three bytes to a character: 小明 becomes
    // %E5%B0%8F%E6%98%8E.
    EXPECT_EQ(message.webpageUrl,
              ServerAddresses::root() +
                  QStringLiteral("/m/share.html?nickName=%E5%B0%8F%E6%98%8E&ebookName="
                                 "%E8%A5%BF%E6%B8%B8%E8%AE%B0"));
    EXPECT_FALSE(message.thumbData.isEmpty());
    EXPECT_LE(message.thumbData.size(), 32000);

    // The link's page names the reader and the book.
    const platform::HttpResponse sharePage =
        platform::HttpClient::shared().sendAndWait(platform::HttpRequest(QUrl(message.webpageUrl)));
    // Fetching the link shows that the encoded values come back as the same text on the server's
    // side.
    EXPECT_EQ(sharePage.statusCode, 200);
    EXPECT_TRUE(
        QString::fromUtf8(sharePage.body).contains(text("小明 刚刚成功借阅了一本《西游记》")));
}

TEST_F(BorrowTest, TheTabletSheetEndsAShareClosedWithoutAChoice) {
    // Set before the page is made, as the page offers a share sheet on a tablet in place of the
    // menu bar.
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("tablet")));
    platform::Screen::mainScreen().profileDidChange();
    Shown shown(makeBook());
    Page& page = *shown.page;
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    page.onTapBorrowShare();
    settle();
    ASSERT_NE(page.padShareSheet(), nullptr);
    EXPECT_EQ(page.padShareSheet()->numberOfItems(), 1);
    EXPECT_EQ(points.shareTpye(), 1u);
    page.padShareSheet()->dismiss(false);
    settle(1000);
    EXPECT_EQ(points.shareTpye(), 0u);

    platform::MessagingPlatformClient::shared().setAppPresence(true, true);
    page.onTapBorrowShare();
    settle();
    ASSERT_NE(page.padShareSheet(), nullptr);
    EXPECT_EQ(page.padShareSheet()->numberOfItems(), 3);
    page.padShareSheet()->selectItemAtIndex(1);
    // 400 ms after the choice nothing has been sent; another 200 ms pass the half second and the
    // message is there.
    settle(400);
    EXPECT_FALSE(page.lastWXMessage().has_value()) << "the entry acts 0.5 s later";
    settle(200);
    ASSERT_TRUE(page.lastWXMessage().has_value());
    EXPECT_EQ(page.lastWXMessage()->scene, 0);
    settle(1000);
    // The sheet closes after a choice too. That closing must not be taken for one without a
    // choice, or the mark would be lost before the share has its result.
    EXPECT_EQ(points.shareTpye(), 1u);
}

// ---- The server ----

// Calls "buyBorrow" as the app does (enciphered); the reply, or the failure's code.
std::pair<QVariantMap, qint64> buyBorrow(const QVariantMap& body) {
    // Empty until one of the two callbacks has run, which is what the wait below looks at. A
    // success is stored with code 0, a failure with an empty map and its code.
    std::optional<std::pair<QVariantMap, qint64>> answer;
    ZODOdevAPIClient::defaultClient().SecurePOST(
        QStringLiteral("buyBorrow"), ServerAddresses::gateway(), body,
        [&](const QVariant& reply) {
            answer = {{reply.toMap(), 0}};
        },
        [&](const NetError& error, const QVariant&) {
            answer = {{{}, error.code}};
        });
    EXPECT_TRUE(until([&] { return answer.has_value(); }));
    // Without any answer the code is -999, which no expectation here uses, so a timeout cannot
    // pass for a refusal.
    return answer.value_or(std::pair<QVariantMap, qint64>{{}, -999});
}

// The name has nothing to do with the real title, and the borrows still go through: the server
// goes by the id.
QVariantMap bookBody(qint64 id) {
    return {{QStringLiteral("ebookId"), id}, {QStringLiteral("ebookName"), QStringLiteral("x")}};
}

TEST_F(BorrowTest, TheServerDecidesABorrowFromItsOwnRecords) {
    // A second borrow of one book answers 23 and takes the points once.
    const auto first = buyBorrow(bookBody(kLentBook));
    ASSERT_EQ(first.second, 0);
    EXPECT_EQ(first.first.value(QStringLiteral("days")).toLongLong(), kLentDays);
    EXPECT_EQ(first.first.value(QStringLiteral("lendPin")).toString(), kLender);
    // The lender's copy is already out at this point, yet the answer is 23 and not 26: that the
    // reader had the book before is decided ahead of the copy being taken.
    EXPECT_EQ(buyBorrow(bookBody(kLentBook)).second, 23);
    EXPECT_EQ(points(kBorrower), 90);
    // The loan is in the borrower's list of loans from readers.
    std::optional<QVariantList> list;
    // A failure stores an empty list, so the wait ends at once and the check for a non-empty list
    // reports it.
    ZODOdevAPIClient::defaultClient().POST(
        QStringLiteral("getBuyBorrowEbooks"),
        QVariantMap{{QStringLiteral("page"), 1}, {QStringLiteral("pageSize"), 20}},
        [&](const QVariant& reply) {
            list = reply.toMap().value(QStringLiteral("resultList")).toList();
        },
        [&](const NetError&, const QVariant&) { list = QVariantList(); });
    ASSERT_TRUE(until([&] { return list.has_value(); }));
    ASSERT_FALSE(list->isEmpty());
    EXPECT_EQ(list->front().toMap().value(QStringLiteral("ebookId")).toLongLong(), kLentBook);

    // The lender's only copy is out now: another reader finds it taken.
    const QString other = QStringLiteral("secondborrower");
    // The second reader gets points and both switches, so nothing but the missing copy can refuse
    // the borrow.
    setPoints(other, 100);
    setLendSwitch(other, true, true);
    logIn(other);
    EXPECT_EQ(buyBorrow(bookBody(kLentBook)).second, 26);

    EXPECT_EQ(buyBorrow(bookBody(6)).second, 22) << "nobody lends book 6";

    // Each refusal of the table, with book 6 lent: nothing changes.
    lend(kLender, 6, 3);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QVariantMap body;
        qint64 code;
    };
    // The arrangements add up from row to row. The 9 points set in the second row stay, yet the
    // third answers 29 and the fourth 24, so the switches are judged before the points. In the
    // last row both flags are off and 24 wins over 29.
    const Case cases[] = {
        {"malformed id", [] {}, {{QStringLiteral("ebookId"), QStringLiteral("x")}}, 1},
        {"too few points", [&] { setPoints(other, 9); }, bookBody(6), 141},
        {"own switch off", [&] { setLendSwitch(other, true, false); }, bookBody(6), 29},
        {"borrowing not offered", [&] { setLendSwitch(other, false, false); }, bookBody(6), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_EQ(buyBorrow(c.body).second, c.code);
    }
    EXPECT_EQ(points(other), 9) << "no refusal takes points";

    // Without those obstacles the same borrow goes through.
    setPoints(other, 100);
    setLendSwitch(other, true, true);
    // Shows that the refusals above came from the arranged obstacles and that book 6 could be
    // borrowed all along: 100 points become 90.
    EXPECT_EQ(buyBorrow(bookBody(6)).second, 0);
    EXPECT_EQ(points(other), 90);
}

TEST_F(BorrowTest, FollowingAReaderByNameIsKeptOnceAndBadNamesChangeNothing) {
    // Sends the follow straight to the server, past the page and its own check for an empty pin.
    // Gives 0 for success, the failure's code otherwise, and -999 if nothing came back.
    const auto follow = [&](const QString& names) {
        std::optional<qint64> code;
        auto request =
            RXRequest::initWithMethod(RXRequest::POST, QStringLiteral("/follows/follow"));
        request->setParameters({{QStringLiteral("names"), names}});
        request->setCompletionBlock([&](const QString&) { code = 0; });
        request->setFailBlock([&](const QString&, qint64 failed) { code = failed; });
        request->start();
        EXPECT_TRUE(until([&] { return code.has_value(); }));
        return code.value_or(-999);
    };
    // Asks the server for the number of readers followed. A failure gives -1, which cannot be
    // mistaken for a count.
    const auto following = [&] {
        std::optional<qint64> count;
        auto request =
            RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/follows/follow_number"));
        request->setCompletionBlock([&](const QString& reply) {
            count = platform::Json::parseObject(reply.toUtf8())
                        .value.value(QStringLiteral("following_count"))
                        .toLongLong();
        });
        request->setFailBlock([&](const QString&, qint64) { count = -1; });
        request->start();
        EXPECT_TRUE(until([&] { return count.has_value(); }));
        return count.value_or(-1);
    };
    EXPECT_EQ(follow(kLender), 0);
    // Following again is accepted like the first time, but the count below stays at 1.
    EXPECT_EQ(follow(kLender), 0);
    EXPECT_EQ(following(), 1);
    EXPECT_EQ(follow(QStringLiteral("nosuchreader")), 1);
    EXPECT_EQ(follow(kBorrower), 1) << "nobody follows themselves";
    // The page never sends an empty name, but the server refuses it on its own account too.
    EXPECT_EQ(follow(QString()), 1);
    EXPECT_EQ(following(), 1);
}

} // namespace

} // namespace borrowtest
