// The points page against the store server's ledger: the headers of both devices (206 with the
// consecutive sign-in texts, 174 without), the points line before and after the index, the
// rows of both devices with and without the lucky draw, the gifts and the empty gift list,
// the exchange (the shown total checked first, the confirmation, the server's refusals, the
// reload after a success) and the refreshes after a sign-in and a login.

#include "tests/commerce/points-page/PointsPageSupport.h"

#include "src/commerce/points/AccountScoreRecordVC.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/commerce/points/AcountScoreVC.h"
#include "src/commerce/points/AwardInfoCell.h"
#include "src/commerce/points/GetGiftByScoreDAO.h"
#include "src/commerce/points/PersonScoreDAO.h"
#include "src/commerce/points/ScoreUserHeadView.h"
#include "src/commerce/points/ScoreUserHeadViewForIpad.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/TitleCell.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/TableView.h"
#include "platform/views/TextView.h"

namespace pointspagetest {

using namespace pointspagesupport;
using platform::IndexPath;

class PointsPage : public PointsTest {
protected:
    using Shown = librarytest::Shown<AcountScoreVC>;

    static bool loaded(Shown& shown) {
        return until([&] {
            return shown.screen && !shown.screen->personScoreDao().loadingData() &&
                   !shown.screen->getGiftByScoreDao().loadingData();
        });
    }
    static platform::TableViewCell* rowAt(AcountScoreVC& page, int section, int row) {
        page.tableView()->layoutIfNeeded();
        return page.tableView()->cellForRow(IndexPath(section, row));
    }
    static AwardInfoCell* giftRow(AcountScoreVC& page, const char* name) {
        for (int row = 1; row <= page.awards().size(); ++row) {
            auto* cell = qobject_cast<AwardInfoCell*>(rowAt(page, 1, row));
            if (cell && cell->awardModel() && cell->awardModel()->titleStr() == text(name)) {
                return cell;
            }
        }
        return nullptr;
    }
    static QVOptionalToastView* dialog() {
        QVOptionalToastView* found = nullptr;
        for (platform::Window* window : platform::Application::shared().windows()) {
            for (platform::View* view : window->subviews()) {
                if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                    found = toast;
                }
            }
        }
        return found;
    }
    // Taps the gift's "兑换" and, when a dialog comes, its "确认".
    void exchange(AcountScoreVC& page, const char* name, Shown& shown) {
        AwardInfoCell* row = giftRow(page, name);
        ASSERT_NE(row, nullptr) << name;
        row->button()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settle();
        if (QVOptionalToastView* confirm = dialog()) {
            confirm->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
            settle(500);
            ASSERT_TRUE(loaded(shown));
        }
    }
};

// Before the index answers the points line shows 0; then the reader's total, the sign-in
// button as the server says, and on a phone the 206-high header with the days left; without
// the consecutive sign-in reward the header is 174 high and the gift title hidden; after the
// day's sign-in the button shows the days in a row, disabled.
TEST_F(PointsPage, PhoneHeaderFollowsTheIndex) {
    logIn(reader_);
    earn(reader_, 125, kLoginKind);
    Device phone(false);
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("myScoreIndex")},
                                    {QStringLiteral("kind"), QStringLiteral("hold")}}));
    Shown shown;
    AcountScoreVC& page = *shown.screen;
    ScoreUserHeadView* header = page.headView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(page.labelHeadView(), nullptr);
    EXPECT_EQ(header->personScore()->text(), text("当前积分：0"));
    EXPECT_EQ(server_.releaseHeld(), 1);
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(page.title(), text("积分"));
    EXPECT_EQ(header->personScore()->text(), text("当前积分：125"));
    EXPECT_EQ(header->totalScore(), 125);
    EXPECT_TRUE(header->isShowSign());
    EXPECT_EQ(header->signInBtn()->bottomLabel()->text(), text("签到领积分"));
    EXPECT_TRUE(header->signInBtn()->button()->isEnabled());
    EXPECT_EQ(header->frame().height(), 206);
    EXPECT_FALSE(header->giftTitle()->isHidden());
    EXPECT_TRUE(header->giftTitle()->text().startsWith(text("距离下一个礼包还有")));
    EXPECT_TRUE(header->giftTitle()->text().endsWith(text("天")));
    EXPECT_EQ(page.tableView()->numberOfRows(0), 0);

    const struct {
        const char* name;
        const char* reply;
        qreal height;
        bool giftTitleHidden;
        const char* giftTitle;
        const char* caption;
        bool enabled;
    } cases[] = {
        {"no streak reward",
         R"({"code":"0","ScoreGifts":[],"isSign":true,"scoreTotal":3,"isLottery":false,)"
         R"("signSuccessionResult":{"signSuccession":false}})",
         174, true, nullptr, "签到领积分", true},
        {"signed in today, streak of 3",
         R"({"code":"0","ScoreGifts":[],"isSign":false,"scoreTotal":3,"isLottery":false,)"
         R"("signSuccessionResult":{"signSuccession":true,"signSuccessionMsg":"4",)"
         R"("signSuccessionTimes":3}})",
         206, false, "距离下一个礼包还有4天", "已连续签到3天", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyOnce("myScoreIndex", c.reply);
        platform::PullToRefresh::of(page.tableView())->triggerRefresh();
        ASSERT_TRUE(loaded(shown));
        EXPECT_EQ(header->frame().height(), c.height);
        EXPECT_EQ(page.tableView()->tableHeaderView()->frame().height(), c.height);
        EXPECT_EQ(header->giftTitle()->isHidden(), c.giftTitleHidden);
        if (c.giftTitle) {
            EXPECT_EQ(header->giftTitle()->text(), text(c.giftTitle));
        }
        EXPECT_EQ(header->signInBtn()->bottomLabel()->text(), text(c.caption));
        EXPECT_EQ(header->signInBtn()->button()->isEnabled(), c.enabled);
        EXPECT_EQ(header->scoreRecordBtn()->frame().bottom(), c.height);
    }
}

// On a tablet the records and rules are the rows of section 0 and open their pages; the
// header holds the points line and the sign-in button; without the lucky draw the title row
// has no detail, arrow or button, with it the button opens the lucky draw on the store's host.
TEST_F(PointsPage, RowsAndEntriesOfBothDevices) {
    logIn(reader_);
    for (const bool pad : {false, true}) {
        for (const bool lottery : {false, true}) {
            SCOPED_TRACE(QStringLiteral("pad %1 lottery %2").arg(pad).arg(lottery).toStdString());
            ASSERT_TRUE(server_.setSwitch(QStringLiteral("scoreLottery"), lottery ? 1 : 0));
            Device device(pad);
            Shown shown;
            ASSERT_TRUE(loaded(shown));
            AcountScoreVC& page = *shown.screen;
            platform::TableView* table = page.tableView();
            EXPECT_EQ(page.isLottery(), lottery);
            EXPECT_EQ(page.labelHeadView() != nullptr, pad);
            EXPECT_EQ(table->numberOfRows(0), pad ? 2 : 0);
            // The seeded gifts: three to take once, and the lucky draw while it is offered.
            EXPECT_EQ(table->numberOfRows(1), 1 + (lottery ? 4 : 3));
            auto* title = qobject_cast<TitleCell*>(rowAt(page, 1, 0));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->textLabel()->text(), text("奖品兑换"));
            EXPECT_EQ(title->detailTextLabel()->text(),
                      lottery ? text("抽奖及细则说明") : QString());
            EXPECT_EQ(title->accessoryView()->isHidden(), !lottery);
            EXPECT_EQ(page.lotteryButton() != nullptr, lottery);
            EXPECT_EQ(title->frame().height(), 52);
            auto* gift = qobject_cast<AwardInfoCell*>(rowAt(page, 1, 1));
            ASSERT_NE(gift, nullptr);
            EXPECT_EQ(gift->frame().height(), pad ? 152 : 112);
            if (lottery) {
                AwardInfoCell* draw = giftRow(page, "积分抽奖");
                ASSERT_NE(draw, nullptr);
                EXPECT_EQ(draw->awardNameLabel()->text(), text("抽奖机会"));
                page.lotteryButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
                settle(1000);
                platform::ViewController* top = shown.navigation->topViewController();
                if (!pad) {
                    ASSERT_NE(top, &page);
                    EXPECT_EQ(top->objectName(), QStringLiteral("LuckyDrawVC"));
                    EXPECT_EQ(top->title(), text("抽奖及细则说明"));
                    EXPECT_TRUE(
                        top->property("url").toString().startsWith(server_.httpsUrl().toString()));
                    EXPECT_TRUE(top->property("url").toString().endsWith(
                        QStringLiteral("/score_lottery.html")));
                    shown.navigation->popViewControllerAnimated(false);
                    settle(1000);
                }
            }
            if (pad) {
                auto* records = qobject_cast<RXSimpleListCell*>(rowAt(page, 0, 0));
                auto* rules = qobject_cast<RXSimpleListCell*>(rowAt(page, 0, 1));
                ASSERT_TRUE(records && rules);
                EXPECT_EQ(records->textLabel()->text(), text("积分记录"));
                EXPECT_EQ(rules->textLabel()->text(), text("兑换说明"));
                EXPECT_EQ(records->cellPosition(), 1);
                EXPECT_EQ(rules->cellPosition(), 4);
            } else {
                page.headView()->scoreRecordBtn()->button()->sendActionsForControlEvents(
                    platform::Control::TouchUpInside);
                settle(1000);
                EXPECT_NE(
                    qobject_cast<AccountScoreRecordVC*>(shown.navigation->topViewController()),
                    nullptr);
                shown.navigation->popViewControllerAnimated(false);
                settle(1000);
            }
        }
    }
}

// The gifts as the server lists them: a gift taken before shows a grey, disabled button; an
// empty list on the first load shows the title row and the prompt.
TEST_F(PointsPage, GiftsAndTheEmptyList) {
    logIn(reader_);
    earn(reader_, 30, kLoginKind);
    Device phone(false);
    {
        Shown shown;
        ASSERT_TRUE(loaded(shown));
        exchange(*shown.screen, "书签", shown);
    }
    {
        Shown shown;
        ASSERT_TRUE(loaded(shown));
        AwardInfoCell* taken = giftRow(*shown.screen, "书签");
        AwardInfoCell* open = giftRow(*shown.screen, "5元购书券");
        ASSERT_TRUE(taken && open);
        EXPECT_FALSE(taken->button()->isEnabled());
        EXPECT_EQ(taken->button()->titleColorForState(platform::Control::StateNormal),
                  QColor(165, 165, 165));
        EXPECT_TRUE(open->button()->isEnabled());
        EXPECT_EQ(open->button()->titleColorForState(platform::Control::StateNormal),
                  QEBConstants::themeMainColor());
        EXPECT_EQ(open->awardInfoLabel()->text(), text(" 500积分兑换"));
        EXPECT_EQ(open->awardUseLimitLabel()->text(), text("满20元可用，有效期30天"));
    }
    clearGifts();
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(shown.screen->tableView()->numberOfRows(1), 1);
    EXPECT_EQ(hudText(), text("暂无可兑换礼品"));
}

// The shown total is checked first: equal to the price passes to the dialog and the server,
// one point less shows the shortfall and sends nothing; cancelling sends nothing; a success
// reloads the index (the total drops, the gift's button follows the server).
TEST_F(PointsPage, ExchangeChecksTheTotalThenAsks) {
    logIn(reader_);
    earn(reader_, 29, kLoginKind);
    Device phone(false);
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    AcountScoreVC& page = *shown.screen;
    ASSERT_TRUE(server_.clearRequestLog());
    giftRow(page, "书签")->button()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(hudText(), text("积分不足,快去赚取积分吧"));
    EXPECT_EQ(calls(GetGiftByScoreDAO::kFunctionId), 0);

    earn(reader_, 1, kLoginKind);
    platform::PullToRefresh::of(page.tableView())->triggerRefresh();
    ASSERT_TRUE(loaded(shown));
    ASSERT_EQ(page.header()->totalScore(), 30);
    giftRow(page, "书签")->button()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    QVOptionalToastView* confirm = dialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), text("兑换确认"));
    EXPECT_EQ(confirm->subTitle(), text("您选择兑换书签，将扣除30积分"));
    confirm->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(500);
    EXPECT_EQ(calls(GetGiftByScoreDAO::kFunctionId), 0);

    const int indexCalls = calls(PersonScoreDAO::kMyScoreIndexFunction);
    exchange(page, "书签", shown);
    EXPECT_EQ(calls(GetGiftByScoreDAO::kFunctionId), 1);
    EXPECT_EQ(calls(PersonScoreDAO::kMyScoreIndexFunction), indexCalls + 1);
    EXPECT_EQ(page.header()->totalScore(), 0);
    EXPECT_FALSE(giftRow(page, "书签")->button()->isEnabled());
}

// The server's refusals show their messages and change nothing on the page.
TEST_F(PointsPage, RefusedExchangesShowTheirMessages) {
    logIn(reader_);
    earn(reader_, 1000, kLoginKind);
    Device phone(false);
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    AcountScoreVC& page = *shown.screen;
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"56", "兑换礼物不存在"},
        {"57", "积分不足,快去赚取积分吧"},
        {"58", "已经兑换过，不能重复兑换"},
        {"77", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        platform::ProgressHud::dismiss();
        settle(5000);
        codeOnce(GetGiftByScoreDAO::kFunctionId, QString::fromLatin1(c.code));
        const int indexCalls = calls(PersonScoreDAO::kMyScoreIndexFunction);
        exchange(page, "书签", shown);
        EXPECT_EQ(hudText(), c.message ? text(c.message) : QString());
        EXPECT_EQ(calls(PersonScoreDAO::kMyScoreIndexFunction), indexCalls);
        EXPECT_EQ(page.header()->totalScore(), 1000);
        EXPECT_TRUE(giftRow(page, "书签")->button()->isEnabled());
    }
}

// The ledger decides whatever the client checked: too few points 57, a gift taken before 58
// (a lucky-draw chance any number of times), an unknown gift 56, a body without a gift 1;
// a refusal takes nothing.
TEST_F(PointsPage, TheServerDecidesEveryExchange) {
    logIn(reader_);
    earn(reader_, 45, kLoginKind);
    const struct {
        const char* name;
        const char* giftId; // nullptr: no gift id sent
        bool ok;
        const char* code;
    } cases[] = {
        {"more than the balance", "coupon5", false, "57"},
        {"a gift", "bookmark", true, nullptr},
        {"the same gift again", "bookmark", false, "58"},
        {"a draw chance", "lottery", true, nullptr},
        {"a draw chance with 15 points left", "lottery", false, "57"},
        {"an unknown gift", "nothing-like-it", false, "56"},
        {"a gift never listed", "staff", true, nullptr},
        {"no gift", nullptr, false, "1"},
    };
    struct Owner : DAODelegate {
        std::optional<QVariantMap> finished;
        std::optional<QVariantMap> failed;
        void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& info) override {
            finished = info.value_or(QVariantMap());
        }
        void didFailDAO(QVBaseDAO&, const QVariantMap& info) override { failed = info; }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        GetGiftByScoreDAO dao;
        dao.setDelegate(&owner);
        dao.setGiftId(c.giftId ? QString::fromLatin1(c.giftId) : QString());
        dao.fetchData();
        ASSERT_TRUE(until([&] { return owner.finished || owner.failed; }));
        EXPECT_EQ(owner.finished.has_value(), c.ok);
        if (!c.ok) {
            ASSERT_TRUE(owner.failed.has_value());
            EXPECT_EQ(owner.failed->value(QStringLiteral("code")).toString(),
                      QString::fromLatin1(c.code));
        }
    }
    PersonScoreDAO index;
    struct Index : DAODelegate {
        std::optional<QVariantMap> info;
        void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& i) override {
            info = i.value_or(QVariantMap());
        }
    } indexOwner;
    index.setDelegate(&indexOwner);
    index.getMyScoreIndex();
    ASSERT_TRUE(until([&] { return indexOwner.info.has_value(); }));
    // 45 − 30 (bookmark) − 20 is refused, − 1 (staff) after it.
    EXPECT_EQ(indexOwner.info->value(QStringLiteral("scoreTotal")).toLongLong(), 45 - 30 - 1);
    index.setDelegate(nullptr);
}

// A sign-in that failed re-enables the button without reloading; a sign-in that succeeded
// and a login reload the index.
TEST_F(PointsPage, RefreshesAfterSignInsAndLogins) {
    logIn(reader_);
    Device phone(false);
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    AcountScoreVC& page = *shown.screen;
    const struct {
        const char* name;
        const char* notification;
        QVariantMap userInfo;
        int reloads;
    } cases[] = {
        {"a failed sign-in",
         QVMsgListNeedRefershScore,
         {{QStringLiteral("signGetScoreFail"), 1}},
         0},
        {"a sign-in", QVMsgListNeedRefershScore, {}, 1},
        {"a login", QVMsgUserLoginSuccess, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.header()->signInBtn()->setEnabled(false);
        const int before = calls(PersonScoreDAO::kMyScoreIndexFunction);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(c.notification), {},
                                                           c.userInfo);
        settle();
        ASSERT_TRUE(loaded(shown));
        EXPECT_EQ(calls(PersonScoreDAO::kMyScoreIndexFunction), before + c.reloads);
        EXPECT_TRUE(page.header()->signInBtn()->button()->isEnabled());
    }
}

} // namespace pointspagetest
