#pragma once
// The wallet: the balance in the wallet currency, the top-up rules of the community server
// (cheapest first) and the way into the wallet history. A tapped rule is bought through the
// in-app purchase store by the top-up observer, which reports back by notifications; a visitor
// is told first that a guest top-up stays with this device. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/commerce/payment/WalletRule.h"

#include <QtCore/QList>

#include <optional>

namespace platform {
struct Notification;
}

class WalletVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "钱包";
    static constexpr char kBalanceTitle[] = "余额";
    static constexpr char kBalanceFormat[] = "%.2fKora币";
    static constexpr char kTopUpTitle[] = "充值";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kFooterNote[] = "Kora币仅限iOS客户端使用。";
    static constexpr char kFooterWarning[] =
        "特别提示：请勿在短时间内(10分钟)多次尝试充值。\n如充值24小时后还无法在【我-"
        "钱包】内查询到。\n"
        "请联系QQ群%1 查询解决。";
    static constexpr char kSupportGroup[] = "236401938";
    static constexpr char kGuestAlertText[] =
        "游客模式下购买,仅限当前设备使用,建议登录Quiva账号购买。";
    static constexpr char kGuestCancel[] = "取消购买";
    static constexpr char kGuestLogin[] = "登录Quiva账号（推荐）";
    static constexpr char kGuestBuy[] = "游客模式购买";
    // Keys of the app's string tables (the key itself is shown without a table).
    static constexpr char kCannotBuyItemKey[] = "Cannot buy item from App Store right now";
    static constexpr char kCannotBuyKey[] = "Cannot buy from App Store rightnow.";
    static constexpr char kFetchingProductKey[] = "正在获取商品信息...";
    static constexpr char kPageName[] = "我_钱包_iOS";
    static constexpr char kEventCategory[] = "个人中心_子模块";
    static constexpr char kHistoryEventLabel[] = "钱包_账户清单_PV";
    static constexpr int kBackgroundGrey = 242;
    static constexpr int kNoteGrey = 165;
    static constexpr int kRuleType = 2;
    static constexpr int kSections = 3;
    static constexpr int kBalanceSection = 1;
    static constexpr int kRulesSection = 2;
    static constexpr qreal kTopFooterHeight = 32;
    static constexpr qreal kTopUpRowHeight = 52;
    static constexpr qreal kPhoneRowHeight = 44;
    static constexpr qreal kPadRowHeight = 48;
    static constexpr qreal kFooterHeight = 118;
    static constexpr qreal kDeselectDelayMs = 300;
    static constexpr double kShortHudSeconds = 1;
    static constexpr double kResultHudSeconds = 2;

    explicit WalletVC(QObject* parent = nullptr);
    ~WalletVC() override;

    double balance() const { return balance_; }
    // Also the balance of the logged-in user's community profile.
    void setBalance(double balance);
    const QList<WalletRule>& rules() const { return rules_; }
    // The rule tapped last.
    const std::optional<WalletRule>& rule() const { return rule_; }

    // Loads the balance and the rules, unless a rules request runs.
    void updateWallet();
    // Buys the rule through the top-up observer, or says why the store cannot.
    void gotoBuyRXCoin(const WalletRule& rule);
    void didSuccessBuyRXCoin(const platform::Notification& notification);
    void didFailBuyRXCoin(const platform::Notification& notification);
    void onUserDidLogin();
    void dismiss_from_tab();

    bool showNetworkErrView() const override { return false; }
    bool onErrorViewWillReload(ErrorView* errorView) override;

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
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    platform::View* makeFooter() const;
    void stopRefreshing();
    void showHistory();
    void askGuest();

    double balance_ = 0;
    QList<WalletRule> rules_;
    std::optional<WalletRule> rule_;
};
