#pragma once
// The "Zest卡" screen: the user's read cards and monthly card service grouped by state. From
// the top: the purchase row, the monthly service (state, end, cancelling) when there is one,
// the cards in use, the cards waiting to be used, and the row that opens the cards no longer
// valid. It refreshes each time it comes into view, on a pull and when the cards change
// (QVMsgUserChangeZestCard); an empty delivery keeps the cards shown. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/subscription/ZestReadCardModel.h"

#include <QtCore/QList>

#include <memory>

class PersonZestCardDAO;

class ReadCardVCV2 : public WithRXRequestTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Zest卡";
    static constexpr char kBuyCard[] = "购买Zest卡";
    static constexpr char kMonthlyTitle[] = "包月卡";
    static constexpr char kMonthlyState[] = "状态";
    static constexpr char kMonthlyEnd[] = "结束时间";
    static constexpr char kCancelMonthly[] = "取消包月服务";
    static constexpr char kInUseTitle[] = "使用中的Zest卡";
    static constexpr char kWaitingTitle[] = "待使用的Zest卡";
    static constexpr char kInvalidCards[] = "失效的Zest卡";
    static constexpr char kCancelQuestionTitle[] = "提示";
    static constexpr char kCancelQuestion[] =
        "您是否要取消Zest包月功能,取消后将不能免费阅读Zest卡类图书，如果您是首次购买的包月服务取"
        "消后将不能获得前两个月的免费月卡";
    static constexpr char kCancelNo[] = "取消";
    static constexpr char kCancelYes[] = "确定";
    static constexpr char kNoCards[] = "暂无Zest卡数据";
    static constexpr char kCancelled[] = "包月服务取消成功";
    static constexpr char kCancelFailed[] = "包月服务取消失败";
    static constexpr char kCancelledBefore[] = "您的包月服务已经取消了";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kCardPagePath[] = "/readCardInfo.html";
    static constexpr char kEventCategory[] = "个人中心_子模块";
    static constexpr char kBuyEventLabel[] = "Zest卡_Zest卡购买_PV";
    static constexpr char kPageName[] = "我_Zest卡_iOS";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kListCellIdentifier[] = "RXSimpleListCell";
    static constexpr char kInUseCellIdentifier[] = "usingReadCardCell";
    static constexpr char kWaitingCellIdentifier[] = "unUsingReadCardCell";
    static constexpr qint64 kCancelledBeforeCode = 54;
    static constexpr qint64 kMonthlyInUse = 1;
    static constexpr qint64 kDeselectDelayMs = 500;
    static constexpr qreal kSpacerRowHeight = 32;
    static constexpr qreal kTitleRowHeight = 52;
    static constexpr qreal kPhoneRowHeight = 44;
    static constexpr qreal kPadRowHeight = 48;
    static constexpr qreal kBottomInset = 52;
    static constexpr int kBackgroundGrey = 242;

    // `initWithStyle:` (the profile passes the plain style).
    explicit ReadCardVCV2(platform::TableView::Style style = platform::TableView::Style::Plain,
                          QObject* parent = nullptr);
    ~ReadCardVCV2() override;

    PersonZestCardDAO& zestReadDAO() const { return *zestReadDAO_; }
    const QList<ZestReadCardModel>& monthlyCardDatas() const { return monthlyCardDatas_; }
    const QList<ZestReadCardModel>& usingCardDatas() const { return usingCardDatas_; }
    const QList<ZestReadCardModel>& unUsingCardDatas() const { return unUsingCardDatas_; }
    const QList<ZestReadCardModel>& exceptionCardDatas() const { return exceptionCardDatas_; }
    // The in-use section: 2 with a monthly entry, else 1.
    qint64 dynamicSection() const { return dynamicSection_; }

    // Sorts delivered cards (ZestReadCardModel values) into the four lists by state.
    void reloadDataWithArray(const QVariantList& cards);
    // Fetches the cards afresh.
    void changeZestCardList();
    // Opens the card purchase page.
    void changReadCardRulesIntroduce();
    // Opens the cards no longer valid.
    void showfailedReadCardVC();

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    bool hasMonthly() const { return !monthlyCardDatas_.isEmpty(); }
    bool canCancelMonthly() const;
    // The section holding the row that opens the invalid cards.
    int invalidSection() const { return int(dynamicSection_) + 2; }
    platform::TableViewCell* titleCell(platform::TableView* tableView, const QString& text);
    platform::TableViewCell* listCell(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath);
    platform::TableViewCell* cardCell(platform::TableView* tableView, const QString& identifier,
                                      const ZestReadCardModel& card);
    void askToCancelMonthly();
    void stopRefreshing();

    std::unique_ptr<PersonZestCardDAO> zestReadDAO_;
    QList<ZestReadCardModel> monthlyCardDatas_;
    QList<ZestReadCardModel> usingCardDatas_;
    QList<ZestReadCardModel> unUsingCardDatas_;
    QList<ZestReadCardModel> exceptionCardDatas_;
    qint64 dynamicSection_ = 1;
};
