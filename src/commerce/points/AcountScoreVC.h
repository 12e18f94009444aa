#pragma once
// "积分", the user's points page: a header with the points total and the sign-in button (on a
// phone also the avatar and the records and rules buttons; on a tablet those two are the rows
// of section 0), then "奖品兑换" and the gifts that points buy. The index comes from
// PersonScoreDAO ("myScoreIndex") on every pull-to-refresh, after a sign-in and after a
// login; the sign-in itself is the points manager's (origin 4); exchanging a gift
// (GetGiftByScoreDAO) checks the shown total first, asks for confirmation, and reloads the
// index after a success. Main thread.

#include "src/commerce/points/AwardInfoCell.h"
#include "src/commerce/points/AwardModel.h"
#include "src/community/people/UserHeadViewDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <memory>

class GetGiftByScoreDAO;
class PersonScoreDAO;
class ScoreHeadView;
class ScoreUserHeadView;
class ScoreUserHeadViewForIpad;

namespace platform {
struct Notification;
}

class AcountScoreVC : public WithRXRequestTableViewController,
                      public DAODelegate,
                      public UserHeadViewDelegate,
                      public AwardInfoCellDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "积分";
    static constexpr char kPageViewName[] = "我_积分_iOS";
    static constexpr char kEventName[] = "积分";
    static constexpr char kRecordsEvent[] = "积分记录_PV";
    static constexpr char kRulesEvent[] = "积分说明_PV";
    static constexpr char kLotteryEvent[] = "积分抽奖";
    static constexpr char kExchangedEvent[] = "使用积分兑换礼品";
    static constexpr char kRulesPath[] = "/jifenshuoming.html";
    static constexpr char kRulesTitle[] = "积分兑换说明";
    static constexpr char kLotteryPath[] = "/score_lottery.html";
    static constexpr char kLotteryTitle[] = "抽奖及细则说明";
    static constexpr char kGiftsTitle[] = "奖品兑换";
    static constexpr char kRecordsRow[] = "积分记录";
    static constexpr char kRulesRow[] = "兑换说明";
    static constexpr char kNoGifts[] = "暂无可兑换礼品";
    static constexpr char kDaysLeftFormat[] = "距离下一个礼包还有%1天";
    static constexpr int kDaysLeftPrefixLength = 9;
    static constexpr char kStreakFormat[] = "已连续签到%1天";
    static constexpr int kStreakPrefixLength = 5;
    static constexpr char kTooFewPoints[] = "积分不足,快去赚取积分吧";
    static constexpr char kConfirmTitle[] = "兑换确认";
    static constexpr char kConfirmFormat[] = "您选择兑换%1，将扣除%2积分";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kConfirmButton[] = "确认";
    static constexpr char kExchanged[] = "兑换成功";
    static constexpr char kUnknownGift[] = "兑换礼物不存在";
    static constexpr char kAlreadyTaken[] = "已经兑换过，不能重复兑换";
    static constexpr char kServerErrorKey[] = "Server Error";
    static constexpr char kSignSuccessionKey[] = "signSuccession";
    static constexpr char kSignSuccessionMsgKey[] = "signSuccessionMsg";
    static constexpr char kSignSuccessionTimesKey[] = "signSuccessionTimes";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kListCellIdentifier[] = "kListCell";
    static constexpr char kAwardCellIdentifier[] = "award_cell";
    static constexpr qreal kEntryRowHeight = 44;
    static constexpr qreal kTitleRowHeight = 52;
    static constexpr qreal kPhoneAwardRowHeight = 112;
    static constexpr qreal kPadAwardRowHeight = 152;
    static constexpr qreal kLotteryButtonWidth = 100;
    static constexpr qreal kPhoneLotteryButtonInset = 76;
    static constexpr qreal kPadLotteryButtonInset = 124;
    static constexpr qreal kPhoneGiftInset = 16;
    static constexpr qreal kPadGiftInset = 24;
    static constexpr qint64 kDeselectDelayMs = 300;
    // Refusals of an exchange.
    static constexpr qint64 kUnknownGiftCode = 56;
    static constexpr qint64 kTooFewCode = 57;
    static constexpr qint64 kTakenCode = 58;
    static constexpr qint64 kServerErrorCode = -1;

    explicit AcountScoreVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                           QObject* parent = nullptr);
    ~AcountScoreVC() override;

    ScoreUserHeadView* headView() const;
    ScoreUserHeadViewForIpad* labelHeadView() const;
    // Whichever header the device has.
    ScoreHeadView* header() const;
    const QList<std::shared_ptr<AwardModel>>& awards() const { return awards_; }
    PersonScoreDAO& personScoreDao() const { return *personScoreDao_; }
    GetGiftByScoreDAO& getGiftByScoreDao() const { return *getGiftByScoreDao_; }
    bool isLottery() const { return isLottery_; }
    const QVariantMap& signSuccessionResult() const { return signSuccessionResult_; }
    // The lucky-draw entry of the title row, while the draw is offered.
    platform::Button* lotteryButton() const;

    // The addresses of the rules and lucky-draw pages on the store's web host.
    static QString rulesUrl();
    static QString lotteryUrl();

    // ---- Actions ----
    void OnDidClickSignInBtn() override;
    void OnDidClickScoreRecord() override;
    void OnDidClickConvertInfo() override;
    void OnDidBtnClick();
    void OnClickConvertBtn(platform::Button* button,
                           const std::shared_ptr<AwardModel>& award) override;
    // A sign-in ended or a user logged in.
    void refreshAccountScore(const QVariantMap& userInfo);
    // The user's community profile changed (phone).
    void onUserInfoUpdate();

    // ---- DAOs ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void triggerRefresh();
    void onIndex(const QVariantMap& userInfo);
    void onExchanged();
    void onExchangeRefused(const QVariantMap& userInfo);
    void addContinuousSignViews();
    void removeContinuousSignViews();
    // Lets the table take the header's new height (phone).
    void reattachHeader();
    void stopIndicatorsAndReload();
    void reveal(std::unique_ptr<platform::ViewController> page);
    platform::TableViewCell* titleCell(platform::TableView* tableView);
    platform::TableViewCell* entryCell(platform::TableView* tableView, int row);
    platform::TableViewCell* awardCell(platform::TableView* tableView, int index);

    QPointer<ScoreHeadView> header_;
    QPointer<platform::Button> lotteryButton_;
    QList<std::shared_ptr<AwardModel>> awards_;
    std::unique_ptr<PersonScoreDAO> personScoreDao_;
    std::unique_ptr<GetGiftByScoreDAO> getGiftByScoreDao_;
    bool isLottery_ = false;
    QVariantMap signSuccessionResult_;
};
