#pragma once
// The root of the "me" tab: a grouped list of the user's own things (community profile,
// reading experience, points, bought books, read cards, orders, wallet balance, drafts,
// customer service, feedback, the edition switch) under a header that shows the user. Phones
// push every entry; on a tablet it is the split container's menu column, keeps one row
// visibly selected and shows the entry's screen in the detail column. Main thread.

#include "src/account/EditProfileDelegate.h"
#include "src/community/people/DetailedUserHeadView.h"
#include "src/community/people/UserHeadViewDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/settings/SwitchAccountDelegate.h"
#include "src/ui/MsgCountIndicator.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/SelectedViewCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtGui/QTextCharFormat>

#include <memory>
#include <vector>

class PersonZestCardDAO;
class QVSplitViewControllerDelegate;
class RXUser;

namespace platform {
struct StyledText;
}

class UserProfileViewController : public WithRXRequestTableViewController,
                                  public DAODelegate,
                                  public UserHeadViewDelegate,
                                  public EditProfileDelegate,
                                  public SwitchAccountDelegate {
    Q_OBJECT

public:
    static constexpr int kSectionCount = 7;
    // needSelectCellTag: nothing to select (no row has it).
    static constexpr int kNoSelectionTag = 250;
    static constexpr char kPayRulesResource[] = "/pay/rules";
    static constexpr char kFollowNumberResource[] = "/follows/follow_number";
    static constexpr char kCustomerServiceName[] = "在线Tamtam客服";

    UserProfileViewController();
    ~UserProfileViewController() override;

    // ---- State (tests and the split container) ----
    const std::shared_ptr<RXUser>& user() const { return user_; }
    double balance() const { return balance_; }
    qint32 days() const { return days_; }
    const QVariantList& zestCardDatas() const { return zestCardDatas_; }
    bool isNeedRefreshFollowing() const { return isNeedRefreshFollowing_; }
    qint64 needSelectCellTag() const { return needSelectCellTag_; }
    UserHeadView* headView() const { return headView_; }
    DetailedUserHeadView* detailHeadView() const { return detailHeadView_; }
    SelectedViewCell* selectedView() const { return selectedView_; }
    NaviBarItem* noticeItem() const { return noticeItem_; }
    MsgCountIndicator* noticeIndicator() const { return noticeIndicator_; }
    MsgCountIndicator* fansIndicator() const { return fansIndicator_; }
    MsgCountIndicator* scorendicator() const { return scorendicator_; }
    MsgCountIndicator* zestReadIndicator() const { return zestReadIndicator_; }
    platform::Label* endTimeLbl() const { return endTimeLbl_; }
    PersonZestCardDAO& zestReadDAO() const { return *zestReadDAO_; }
    // Not owned: the split container holds the screen and outlives it.
    void setDelegate(QVSplitViewControllerDelegate* delegate) { delegate_ = delegate; }
    QVSplitViewControllerDelegate* delegate() const { return delegate_; }

    // ---- Operations ----
    QString userPin() const;
    void loadPersonCenterData();
    void updateWallet();
    void requestFollowsCount();
    // `currentTime`: the server's "yyyy-MM-dd" date; today when it is empty or no date.
    void getZestCardDateWithCurrentTime(const QString& currentTime);
    void noticeRefresh();
    void didSelectRowAtIndexPath(const platform::IndexPath& indexPath,
                                 platform::TableViewCell* cell);
    void changeDetailVCWithSubVC(std::unique_ptr<platform::ViewController> controller,
                                 const QString& mustChangeVC);
    // The text with each format added over [location, location + length).
    static platform::StyledText
    getAttributedStringWithString(const QString& text, int location, int length,
                                  const std::vector<QTextCharFormat>& attributes);
    void setupTopBarItems();
    void onTapSettingBtn();
    void openMessageCenter();
    void onTapFollowingView();
    void onTapFollowerView();

    // ---- Delegates ----
    void OnDidClickUserHeadView(bool isVip) override;
    void profileDidChanged(const QString& nickName, const platform::Image& avatarImg, qint32 sex,
                           const QString& summary) override;
    void OnDidClickLogout(platform::Button* sender) override;
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The following (or, with `fans`, the fans) list of the user shown; logged out, the login.
    void openFollowList(bool fans);
    void onDidLogin();
    void onUserInfoUpdate();
    void changeAccountBalance(const platform::Notification& notification);
    void changeZestCardList();
    void onDidFollowingsChanged();
    // The profile from the session manager, with the campus badge of the account.
    void takeUserFromSession();
    // The one-shot page requests of the points manager (tablet).
    void takeGoSeeRequest();
    void setTitleFromUser();
    void setNavigationTitle(const QString& title);
    void removeLeftBarItem();
    void showNoticeItem();
    void reloadTable();
    // The list rows, the edition switch and the team expiry line.
    platform::TableViewCell* listCell(platform::TableView* tableView, int tag, int row, int rows);
    platform::TableViewCell* switchAccountCell(platform::TableView* tableView);
    platform::TableViewCell* teamEndTimeCell(platform::TableView* tableView);
    void configureCustomerServiceRow(platform::TableViewCell* cell);
    // Runs the tablet selection for `cell`.
    void selectCell(platform::TableViewCell* cell, int tag,
                    std::unique_ptr<platform::ViewController> target);
    QString zestCardDetail() const;
    static QString walletDetail(double balance);
    MsgCountIndicator* makeDot();
    void placeDot(MsgCountIndicator* dot, platform::TableViewCell* cell);

    std::shared_ptr<RXUser> user_;
    double balance_ = 0;
    qint32 days_ = 0;
    QVariantList zestCardDatas_;
    std::unique_ptr<PersonZestCardDAO> zestReadDAO_;
    bool isNeedRefreshFollowing_ = false;
    qint64 needSelectCellTag_ = 0;
    std::shared_ptr<RXRequest> requestFollowCount_;
    QPointer<UserHeadView> headView_;
    QPointer<DetailedUserHeadView> detailHeadView_;
    QPointer<SelectedViewCell> selectedView_;
    QPointer<NaviBarItem> noticeItem_;
    QPointer<MsgCountIndicator> noticeIndicator_;
    QPointer<MsgCountIndicator> fansIndicator_;
    QPointer<MsgCountIndicator> scorendicator_;
    QPointer<MsgCountIndicator> zestReadIndicator_;
    QPointer<platform::Label> endTimeLbl_;
    QPointer<platform::ImageView> kk_icon_view_;
    QPointer<platform::ImageView> kk_icon_selected_view_;
    QVSplitViewControllerDelegate* delegate_ = nullptr;
};
