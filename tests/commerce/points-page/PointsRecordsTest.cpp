// The points records against the store server's ledger: the rows of earned and spent points on
// a phone (timeline rows) and a tablet (record rows), a short date shown whole, the pages up to
// the server's last one and no request after it, an empty page that keeps the list, and a lost
// connection.

#include "tests/commerce/points-page/PointsPageSupport.h"

#include "src/commerce/orders/AccountCell.h"
#include "src/commerce/points/AccountScoreRecordCell.h"
#include "src/commerce/points/AccountScoreRecordDAO.h"
#include "src/commerce/points/AccountScoreRecordVC.h"
#include "src/commerce/points/GetGiftByScoreDAO.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/TableView.h"

namespace pointsrecordstest {

using namespace pointspagesupport;
using platform::IndexPath;

class PointsRecords : public PointsTest {
protected:
    using Shown = librarytest::Shown<AccountScoreRecordVC>;

    // The page once no request of it runs.
    static bool loaded(Shown& shown) {
        return until([&] {
            return shown.screen && !shown.screen->accountScoreRecordDAO().loadingData() &&
                   shown.screen->tableView();
        });
    }
    static platform::TableViewCell* rowAt(AccountScoreRecordVC& page, int row) {
        page.tableView()->layoutIfNeeded();
        return page.tableView()->cellForRow(IndexPath(0, row));
    }
    // The reader spends points on the gift through the app's exchange request.
    void exchange(const char* giftId) {
        GetGiftByScoreDAO dao;
        dao.setGiftId(QString::fromLatin1(giftId));
        dao.fetchData();
        ASSERT_TRUE(until([&] { return !dao.loadingData(); }));
    }
};

// Newest first: the gift spent on with the points taken, then how points were earned; on a
// tablet the amount in its own column, the spent one in the theme colour and the earned one
// in green; the day of each record.
TEST_F(PointsRecords, RowsOfEarnedAndSpentPoints) {
    logIn(reader_);
    earn(reader_, 50, kLoginKind);
    earn(reader_, 5, kSignKind);
    exchange("bookmark");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    {
        Device phone(false);
        Shown shown;
        ASSERT_TRUE(loaded(shown));
        AccountScoreRecordVC& page = *shown.screen;
        EXPECT_EQ(page.title(), text("积分记录"));
        ASSERT_EQ(page.recordDatas().size(), 3);
        const struct {
            int row;
            const char* title;
        } rows[] = {{0, "兑换书签 -30积分"}, {1, "签到 +5积分"}};
        for (const auto& c : rows) {
            auto* cell = qobject_cast<AccountScoreRecordCell*>(rowAt(page, c.row));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->titleLabel()->text(), text(c.title));
            EXPECT_EQ(cell->createTimeLabel()->text(), today);
            EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("accountScoreRecordCellWhite"));
            EXPECT_EQ(cell->frame().height(), 88);
        }
    }
    {
        Device tablet(true);
        Shown shown;
        ASSERT_TRUE(loaded(shown));
        AccountScoreRecordVC& page = *shown.screen;
        const struct {
            int row;
            const char* description;
            const char* price;
            QColor color;
            qreal inset;
        } rows[] = {
            {0, "兑换书签", "-30", QEBConstants::themeMainColor(), 30},
            {1, "签到", "+5", AccountCell::earnedGreen(), 30},
            {2, "登录", "+50", AccountCell::earnedGreen(), 0},
        };
        for (const auto& c : rows) {
            SCOPED_TRACE(c.description);
            auto* cell = qobject_cast<AccountCell*>(rowAt(page, c.row));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->descriptionLable()->text(), text(c.description));
            EXPECT_EQ(cell->priceLable()->text(), QString::fromLatin1(c.price));
            EXPECT_EQ(cell->priceLable()->textColor(), c.color);
            EXPECT_EQ(cell->currencyLable()->text(), text("积分"));
            EXPECT_EQ(cell->timeLable()->text(), today);
            EXPECT_EQ(cell->separatorLineInset(), c.inset);
            EXPECT_EQ(cell->frame().height(), 60);
        }
    }
}

// What the reply holds is shown as it comes: a date shorter than ten characters whole, and 0
// points as earned.
TEST_F(PointsRecords, ShortDatesAndZeroPointsAsTheyCome) {
    logIn(reader_);
    replyOnce(AccountScoreRecordDAO::kFunctionId,
              R"({"code":"0","totalPage":1,"resultList":[)"
              R"({"store":0,"storeType":2,"storeTypeStr":"签到","created":"2024-3-5"},)"
              R"({"store":-20,"storeType":9,"giftName":"抽奖","created":"2024-03-05 08:00:00"}]})");
    Device phone(false);
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    ASSERT_EQ(shown.screen->recordDatas().size(), 2);
    auto* zero = qobject_cast<AccountScoreRecordCell*>(rowAt(*shown.screen, 0));
    auto* spent = qobject_cast<AccountScoreRecordCell*>(rowAt(*shown.screen, 1));
    ASSERT_TRUE(zero && spent);
    EXPECT_EQ(zero->titleLabel()->text(), text("签到 +0积分"));
    EXPECT_EQ(zero->createTimeLabel()->text(), QStringLiteral("2024-3-5"));
    EXPECT_EQ(spent->titleLabel()->text(), text("兑换抽奖 -20积分"));
    EXPECT_EQ(spent->createTimeLabel()->text(), QStringLiteral("2024-03-05"));
}

// Twenty a page: the end of the list brings the next page while the server has more, and asks
// nothing once the current page is the last; a later page whose request failed is asked for
// again.
TEST_F(PointsRecords, PagesUpToTheLastOne) {
    logIn(reader_);
    earn(reader_, 1, kLoginKind, 41);
    Device phone(false);
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    AccountScoreRecordVC& page = *shown.screen;
    AccountScoreRecordDAO& dao = page.accountScoreRecordDAO();
    EXPECT_EQ(page.recordDatas().size(), 20);
    EXPECT_EQ(dao.pageCount(), 3);
    EXPECT_TRUE(dao.hasMore());
    platform::InfiniteScroll* more = platform::InfiniteScroll::of(page.tableView());
    ASSERT_NE(more, nullptr);

    dropConnection(AccountScoreRecordDAO::kFunctionId);
    more->triggerInfiniteScrolling();
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(page.recordDatas().size(), 20);
    EXPECT_EQ(dao.currentPage(), 1);

    more->triggerInfiniteScrolling();
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(page.recordDatas().size(), 40);
    more->triggerInfiniteScrolling();
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(page.recordDatas().size(), 41);
    EXPECT_EQ(dao.currentPage(), 3);
    EXPECT_FALSE(dao.hasMore());

    ASSERT_TRUE(server_.clearRequestLog());
    more->triggerInfiniteScrolling();
    settle(1000);
    EXPECT_EQ(calls(AccountScoreRecordDAO::kFunctionId), 0);
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Stopped);
    EXPECT_EQ(page.recordDatas().size(), 41);
}

// No records: the prompt, and a later empty first page keeps the records shown; a lost
// connection shows the connection failure and keeps them too.
TEST_F(PointsRecords, EmptyPagesAndFailuresKeepTheList) {
    logIn(reader_);
    Device phone(false);
    {
        Shown shown;
        ASSERT_TRUE(loaded(shown));
        EXPECT_TRUE(shown.screen->recordDatas().isEmpty());
        EXPECT_EQ(hudText(), text("暂无积分记录"));
    }
    earn(reader_, 5, kSignKind, 2);
    Shown shown;
    ASSERT_TRUE(loaded(shown));
    AccountScoreRecordVC& page = *shown.screen;
    ASSERT_EQ(page.recordDatas().size(), 2);
    platform::PullToRefresh* refresh = platform::PullToRefresh::of(page.tableView());
    ASSERT_NE(refresh, nullptr);

    replyOnce(AccountScoreRecordDAO::kFunctionId, R"({"code":"0","totalPage":0,"resultList":[]})");
    platform::ProgressHud::dismiss();
    refresh->triggerRefresh();
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(hudText(), text("暂无积分记录"));
    EXPECT_EQ(page.recordDatas().size(), 2);
    EXPECT_EQ(page.tableView()->numberOfRows(0), 2);

    dropConnection(AccountScoreRecordDAO::kFunctionId);
    platform::ProgressHud::dismiss();
    refresh->triggerRefresh();
    ASSERT_TRUE(loaded(shown));
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_NE(hudText(), text("暂无积分记录"));
    EXPECT_EQ(page.recordDatas().size(), 2);
    EXPECT_EQ(refresh->state(), platform::PullToRefresh::State::Stopped);
}

} // namespace pointsrecordstest
