// The card screens against the store server: cards grouped by state with their pictures and
// texts, the invalid cards on their own screen, the monthly service's rows and its cancelling
// (answered 0, then 54), the purchase row logged in and out, and an empty delivery that keeps
// the cards shown.

#include "src/account/MeTabNotifications.h"
#include "src/net/ServerReply.h"
#include "src/subscription/FailedReadCardVCV2.h"
#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/ReadCardCell.h"
#include "src/subscription/ReadCardIntroduceVC.h"
#include "src/subscription/ReadCardVCV2.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/Image.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/support/ClockedWait.h"

#include <gtest/gtest.h>

namespace readcardscreentest {

namespace {

using accounttest::text;
using platform::IndexPath;

class ReadCardScreen : public accounttest::AccountServerTest {
protected:
    // The progress message is a shared view that outlives a test, so it is dismissed here;
    // otherwise hudText() in the next test could read this one's message.
    void TearDown() override {
        platform::ProgressHud::dismiss();
        accounttest::AccountServerTest::TearDown();
    }
    void logInPlain() {
        useJointLogin(false);
        logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    }
    // A row in a test names the card and its status and gives the rest when it matters. The
    // defaults describe a card of kind 1 with 0 of 10 books read.
    struct Card {
        const char* number;
        int status;
        int amountType = 1;
        int read = 0;
        int limit = 10;
    };
    // Every card goes to the plain user and runs for 30 days, so a test sees them after
    // logInPlain(). The ASSERT ends this helper alone and not the test that called it.
    void addCards(std::initializer_list<Card> cards) {
        for (const Card& card : cards) {
            ASSERT_TRUE(
                server_
                    .hook("POST", QStringLiteral("/account/read-card"),
                          {{QStringLiteral("card_no"), QString::fromLatin1(card.number)},
                           {QStringLiteral("user_name"),
                            QString::fromLatin1(accounttest::kPlainUser)},
                           {QStringLiteral("amount_type"), QString::number(card.amountType)},
                           {QStringLiteral("status"), QString::number(card.status)},
                           {QStringLiteral("days"), QStringLiteral("30")},
                           {QStringLiteral("ebook_count"), QString::number(card.read)},
                           {QStringLiteral("top_count"), QString::number(card.limit)}})
                    .ok());
        }
    }
    // Gives the plain user a monthly service. The tests below use 1 for a service in use and 2 for
    // one in arrears.
    void setMonthly(int status) {
        ASSERT_TRUE(
            server_
                .hook("POST", QStringLiteral("/account/monthly-card"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(accounttest::kPlainUser)},
                       {QStringLiteral("status"), QString::number(status)},
                       {QStringLiteral("days"), QStringLiteral("20")}})
                .ok());
    }
    // Waits until the screen's fetch has answered (its refresh stopped).
    static bool answered(ReadCardVCV2* screen) {
        // Both signs are needed: the request object must be idle and the pull-to-refresh must have
        // come to rest. A table that has no refresh control yet counts as not answered, so the
        // wait goes on.
        return testsupport::waitUntilWithClock(
            [&] {
                const platform::PullToRefresh* refresh =
                    platform::PullToRefresh::of(screen->tableView());
                return !screen->zestReadDAO().loadingData() && refresh &&
                       refresh->state() == platform::PullToRefresh::State::Stopped;
            },
            [] { testsupport::testClock().advance(100); }, 15000);
    }
    // The first fetch runs in here, so the login, the cards and the monthly service it should find
    // must be set up before the call. A fetch that never ends is reported, and the screen is still
    // returned.
    ReadCardVCV2* open(paymenttest::ScreenStage& stage) {
        auto* screen = new ReadCardVCV2();
        stage.push(screen);
        EXPECT_TRUE(answered(screen));
        paymenttest::settle();
        return screen;
    }
    // Gives null when the row isn't drawn as a card, for example a section's heading in row 0, so
    // callers check the result first.
    static ReadCardCell* cardAt(ReadCardVCV2* screen, int section, int row) {
        return qobject_cast<ReadCardCell*>(
            screen->cellForRow(screen->tableView(), IndexPath(section, row)));
    }
    // An empty string stands for no message, which lets tests wait for the next one. An old
    // message has to be dismissed before such a wait, or it ends at once.
    static QString hudText() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }
    // Compares the pixels with the named picture. The null check comes first because two missing
    // pictures would otherwise count as equal.
    static bool sameImage(const platform::Image& shown, const char* name) {
        return !shown.isNull() &&
               shown.qimage() == platform::Image::named(QString::fromLatin1(name)).qimage();
    }
};

} // namespace

TEST_F(ReadCardScreen, CardsAreGroupedByStateAndDrawnAsCards) {
    logInPlain();
    // Status 2 is in use, 0, 1 and 3 are waiting and 5 is invalid. Status 9 belongs to no group:
    // the groups below hold 1, 3 and 1 cards, which is five of the six.
    addCards({{"IN-USE", 2, 1, 2, 5},
              {"NEW", 0, 2},
              {"WAIT-1", 1, 3, 0, 5},
              {"WAIT-3", 3, 4},
              {"GONE", 5, 5},
              {"ODD", 9, 1}});
    paymenttest::ScreenStage stage;
    ReadCardVCV2* screen = open(stage);
    platform::TableView* table = screen->tableView();
    EXPECT_EQ(screen->title(), text("Zest卡"));
    // This is the index of the first card section. It is 1 here and becomes 2 when a monthly
    // service puts its own section in front.
    EXPECT_EQ(screen->dynamicSection(), 1);
    ASSERT_EQ(screen->numberOfSections(table), 4);
    // Each card section starts with a heading row, so one card in use makes 2 rows and three
    // waiting cards make 4. The last section has a heading-style row and a single row that leads
    // to the invalid cards, however many there are.
    const int rows[] = {2, 2, 4, 2};
    for (int section = 0; section < 4; ++section) {
        EXPECT_EQ(screen->numberOfRows(table, section), rows[section]) << section;
    }
    EXPECT_EQ(screen->exceptionCardDatas().size(), 1);
    EXPECT_EQ(screen->exceptionCardDatas().front().cardIdString, QStringLiteral("GONE"));

    struct Height {
        int section;
        int row;
        qreal height;
    };
    for (const Height& h : {Height{0, 0, 32}, Height{0, 1, 44}, Height{1, 0, 52}, Height{1, 1, 168},
                            Height{2, 3, 168}, Height{3, 0, 32}}) {
        // A missing height becomes 0, which matches none of the expected values, so it fails the
        // check instead of passing unseen.
        EXPECT_EQ(screen->heightForRow(table, IndexPath(h.section, h.row)).value_or(0), h.height)
            << h.section << "/" << h.row;
    }
    EXPECT_EQ(screen->cellForRow(table, IndexPath(1, 0))->textLabel()->text(),
              text("使用中的Zest卡"));
    EXPECT_EQ(screen->cellForRow(table, IndexPath(2, 0))->textLabel()->text(),
              text("待使用的Zest卡"));
    EXPECT_EQ(screen->cellForRow(table, IndexPath(3, 1))->textLabel()->text(),
              text("失效的Zest卡"));

    // In use: the ribbon, its kind, and the books read with the count coloured.
    ReadCardCell* inUse = cardAt(screen, 1, 1);
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(inUse->reuseIdentifier(), QStringLiteral("usingReadCardCell"));
    EXPECT_EQ(table->separatorStyle(), platform::TableViewCell::SeparatorStyle::None);
    // The card was added with kind 1, and both the name and the picture follow from that kind.
    EXPECT_EQ(inUse->titleNameLable()->text(), text("季卡90天"));
    EXPECT_TRUE(sameImage(inUse->titleImage()->image(), "90DaysCard"));
    EXPECT_FALSE(inUse->cardRibbonView()->isHidden());
    EXPECT_TRUE(sameImage(inUse->cardRibbonView()->image(), "usingCard"));
    EXPECT_EQ(inUse->cardNumLabel()->text(), text("卡    号：IN-USE"));
    EXPECT_EQ(inUse->cardUseLabel()->text(), text("已Zest：2/5"));
    ASSERT_TRUE(inUse->cardUseLabel()->hasAttributedText());
    const auto formats = inUse->cardUseLabel()->attributedText().formats;
    ASSERT_EQ(formats.size(), 1);
    // The coloured part is the number of books read. In "已Zest：2/5" six characters stand before
    // the "2", so it starts at 6 and is one character long.
    EXPECT_EQ(formats.front().start, 6);
    EXPECT_EQ(formats.front().length, 1);
    EXPECT_EQ(formats.front().format.foreground().color(), QColor(217, 65, 78));
    EXPECT_TRUE(inUse->cardTimeLabel()->text().startsWith(text("有效期：")));
    EXPECT_TRUE(inUse->cardTimeLabel()->text().contains(text("至")));

    // Waiting, in delivery order: the one not activated says so; none read is not coloured.
    QStringList waiting;
    for (const ZestReadCardModel& card : screen->unUsingCardDatas()) {
        waiting << card.cardIdString;
    }
    // Checked before the loop, which takes it for granted that rows 1 to 3 are cards.
    EXPECT_EQ(waiting.size(), 3);
    for (int row = 1; row <= 3; ++row) {
        ReadCardCell* cell = cardAt(screen, 2, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(sameImage(cell->cardRibbonView()->image(), "unUsingCard"));
        // Rows are recognised by the card's number and not by their position, so the texts are
        // checked wherever the card landed.
        const ZestReadCardModel& card = cell->readCardModel();
        if (card.cardIdString == QLatin1String("NEW")) {
            EXPECT_EQ(cell->cardTimeLabel()->text(), text("本张Zest卡尚未激活，需激活使用！"));
        }
        if (card.cardIdString == QLatin1String("WAIT-1")) {
            EXPECT_EQ(cell->cardUseLabel()->text(), text("已Zest：0/5"));
            EXPECT_FALSE(cell->cardUseLabel()->hasAttributedText());
        }
    }

    // The invalid cards open on their own screen, grey and without a ribbon.
    screen->didSelectRow(table, IndexPath(3, 1));
    paymenttest::settle(1000);
    auto* failed = qobject_cast<FailedReadCardVCV2*>(stage.top());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->title(), text("已失效的Zest卡"));
    // Row 0 is there even without cards, so the single invalid card makes two rows and sits in row
    // 1.
    ASSERT_EQ(failed->numberOfRows(failed->tableView(), 0), 2);
    auto* gone =
        qobject_cast<ReadCardCell*>(failed->cellForRow(failed->tableView(), IndexPath(0, 1)));
    ASSERT_NE(gone, nullptr);
    // A separate reuse identifier keeps these cells apart from the ones drawn for cards in use, so
    // a recycled cell doesn't bring back their ribbon.
    EXPECT_EQ(gone->reuseIdentifier(), QStringLiteral("exceptionReadCardCell"));
    EXPECT_TRUE(gone->cardRibbonView()->isHidden());
    EXPECT_TRUE(sameImage(gone->titleImage()->image(), "failedReadCard"));
    EXPECT_EQ(gone->titleNameLable()->text(), text("体验卡7天"));
}

TEST_F(ReadCardScreen, TheInvalidCardsScreenSaysWhenItHasNone) {
    paymenttest::ScreenStage stage;
    auto* failed = new FailedReadCardVCV2();
    // No cards are handed over before the push, so the message must appear from showing the screen
    // alone, without a request being waited for.
    stage.push(failed);
    EXPECT_EQ(hudText(), text("暂无失效的Zest卡"));
    EXPECT_EQ(failed->numberOfRows(failed->tableView(), 0), 1);
}

TEST_F(ReadCardScreen, TheMonthlyServiceCancelsOnlyWhileInUse) {
    logInPlain();
    setMonthly(2);
    paymenttest::ScreenStage stage;
    ReadCardVCV2* screen = open(stage);
    platform::TableView* table = screen->tableView();
    // The service adds one section to the usual four and takes index 1, moving the card sections
    // down by one.
    ASSERT_EQ(screen->numberOfSections(table), 5);
    EXPECT_EQ(screen->dynamicSection(), 2);
    // The four rows are the heading, the state, the end time and the cancel row, in that order.
    ASSERT_EQ(screen->numberOfRows(table, 1), 4);
    EXPECT_EQ(screen->heightForRow(table, IndexPath(1, 0)).value_or(0), 52);
    EXPECT_EQ(screen->cellForRow(table, IndexPath(1, 0))->textLabel()->text(), text("包月卡"));
    platform::TableViewCell* state = screen->cellForRow(table, IndexPath(1, 1));
    EXPECT_EQ(state->textLabel()->text(), text("状态"));
    EXPECT_EQ(state->detailTextLabel()->text(), text("欠费中"));
    EXPECT_EQ(state->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(screen->cellForRow(table, IndexPath(1, 2))->textLabel()->text(), text("结束时间"));

    // In arrears: grey and inert.
    platform::TableViewCell* cancel = screen->cellForRow(table, IndexPath(1, 3));
    EXPECT_EQ(cancel->textLabel()->text(), text("取消包月服务"));
    EXPECT_EQ(cancel->textLabel()->textColor(), QColor(165, 165, 165));
    EXPECT_EQ(cancel->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    // The row is chosen by a direct call, which the missing selection style doesn't stop. The
    // handler itself has to see the arrears and ask nothing.
    screen->didSelectRow(table, IndexPath(1, 3));
    paymenttest::settle(1000);
    EXPECT_EQ(stage.dialog(), nullptr);

    // In use (the cards changed): the question, then the cancel.
    setMonthly(1);
    // The server's state changed behind the screen's back; this notification makes it fetch again.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgUserChangeZestCard));
    ASSERT_TRUE(answered(screen));
    // The cell is asked for again because the one held so far was drawn for the state before the
    // fetch.
    cancel = screen->cellForRow(table, IndexPath(1, 3));
    EXPECT_NE(cancel->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(cancel->textLabel()->textColor(), QColor(51, 51, 51));
    struct Answer {
        const char* hud;
    };
    // The same row is cancelled twice in a row. The second round can ask again because the screen
    // still holds the status it fetched, so the server is the one to say that the service has
    // already been cancelled.
    for (const Answer& expected : {Answer{"包月服务取消成功"}, Answer{"您的包月服务已经取消了"}}) {
        // Without this the second round's wait would end on the first round's message.
        platform::ProgressHud::dismiss();
        screen->didSelectRow(table, IndexPath(1, 3));
        paymenttest::settle(1000);
        ASSERT_NE(stage.dialog(), nullptr);
        EXPECT_EQ(stage.dialog()->title(), text("提示"));
        stage.answerDialog(true);
        ASSERT_TRUE(testsupport::waitUntil([] { return !hudText().isEmpty(); }, 15000));
        EXPECT_EQ(hudText(), text(expected.hud));
        // The rows keep the old state until the next fetch.
        EXPECT_EQ(screen->monthlyCardDatas().front().cardStatus, 1);
    }
    // "取消" asks nothing of the server.
    const int cancels = int(logged(QStringLiteral("cancelServer")).size());
    screen->didSelectRow(table, IndexPath(1, 3));
    paymenttest::settle(1000);
    stage.answerDialog(false);
    EXPECT_EQ(int(logged(QStringLiteral("cancelServer")).size()), cancels);
}

TEST_F(ReadCardScreen, ThePurchaseRowOpensThePageOnlyWhenLoggedIn) {
    paymenttest::ScreenStage stage;
    ReadCardVCV2* screen = open(stage);
    int needLogin = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++needLogin; }, &owner);
    // Row 1 of the first section is the purchase row. Without a login it posts the login request
    // and leaves this screen on top.
    screen->didSelectRow(screen->tableView(), IndexPath(0, 1));
    paymenttest::settle(1000);
    EXPECT_EQ(needLogin, 1);
    EXPECT_EQ(stage.top(), screen);

    // The login happens while the screen stays open, so the row must look at the login state when
    // it is chosen and not when the screen was built.
    logInPlain();
    screen->didSelectRow(screen->tableView(), IndexPath(0, 1));
    paymenttest::settle(1000);
    // Still 1: the second choice must not ask for a login again.
    EXPECT_EQ(needLogin, 1);
    auto* page = qobject_cast<ReadCardIntroduceVC*>(stage.top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), text("购买Zest卡"));
    // Only the end of the address is compared, because the host in front of it depends on the test
    // server.
    EXPECT_TRUE(page->readCardIntroduceUrl().endsWith(QStringLiteral("/readCardInfo.html")));
    // The page is opened for browsing, so there is no pending link that would start a purchase
    // when it loads.
    EXPECT_TRUE(page->buyUrl().isEmpty());
}

TEST_F(ReadCardScreen, AnEmptyDeliveryOrALostConnectionKeepsTheCards) {
    logInPlain();
    addCards({{"KEEP", 2}});
    paymenttest::ScreenStage stage;
    ReadCardVCV2* screen = open(stage);
    ASSERT_EQ(screen->usingCardDatas().size(), 1);
    // The answer reports success with code 0 but carries no card list, so it is a valid reply with
    // nothing in it and not a failure.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("myReadCard")},
                                    {QStringLiteral("kind"), QStringLiteral("body")},
                                    {QStringLiteral("body"), QStringLiteral(R"({"code":"0"})")}}));
    // Starts the fetch directly; the progress message marks its end.
    screen->changeZestCardList();
    ASSERT_TRUE(testsupport::waitUntil([] { return !hudText().isEmpty(); }, 15000));
    EXPECT_EQ(hudText(), text("暂无Zest卡数据"));
    ASSERT_EQ(screen->usingCardDatas().size(), 1);
    EXPECT_EQ(screen->usingCardDatas().front().cardIdString, QStringLiteral("KEEP"));
    // The heading and the one card: the table must still draw what the stored list holds.
    EXPECT_EQ(screen->numberOfRows(screen->tableView(), 1), 2);

    // A connection that fails on every attempt (the transport's retries too) is told as a
    // connection failure; the cards stay and the list can be pulled again.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("chargeAndCard")},
                                    {QStringLiteral("kind"), QStringLiteral("drop")},
                                    {QStringLiteral("times"), QStringLiteral("30")}}));
    // The message about the missing cards is still up, so it is removed to let the check below see
    // what the next fetch reports.
    platform::ProgressHud::dismiss();
    // Goes through the control as a user's pull would. answered() then needs it to stop again,
    // which covers the refresh being released after a failure.
    platform::PullToRefresh::of(screen->tableView())->triggerRefresh();
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(hudText(), QStringLiteral("A connection failure occurred"));
    EXPECT_EQ(screen->usingCardDatas().size(), 1);
}

TEST_F(ReadCardScreen, OnATabletTheRowsThatOpenPagesTakeTheThemeColour) {
    logInPlain();
    // An active service is needed for this test: in arrears its cancel row would be grey instead
    // of taking the theme colour.
    setMonthly(1);
    paymenttest::ScreenStage stage("tablet");
    ReadCardVCV2* screen = open(stage);
    platform::TableView* table = screen->tableView();
    // The same row is 44 high in the phone layout checked above.
    EXPECT_EQ(screen->heightForRow(table, IndexPath(0, 1)).value_or(0), 48);
    // These are the purchase row, the cancel row and the entry to the invalid cards. The last one
    // is in section 4 and not 3 because the monthly service has its own section here.
    for (const IndexPath& path : {IndexPath(0, 1), IndexPath(1, 3), IndexPath(4, 1)}) {
        platform::TableViewCell* cell = screen->cellForRow(table, path);
        EXPECT_EQ(cell->textLabel()->textColor(), QEBConstants::themeMainColor())
            << cell->textLabel()->text().toStdString();
        // A tablet row may have no accessory view or a hidden one; both mean that the colour alone
        // marks it as a row to tap.
        EXPECT_TRUE(!cell->accessoryView() || cell->accessoryView()->isHidden());
    }
}

} // namespace readcardscreentest
