#pragma once
// The app's settings list: editing the profile, the push switch, the lending switch (hidden
// when the service does not offer it), clearing the caches with their size, rating the app,
// the contact list, and logging in or switching the account. Phones push what a row opens; on
// a tablet it is the menu column of the settings tab's split container, keeps one row visibly
// selected and shows that row's page in the detail column. Main thread.

#include "src/app/QVSplitViewControllerDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/settings/BorrowBookSwitchCell.h"
#include "src/settings/SwitchAccountDelegate.h"
#include "src/ui/SelectedViewCell.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

class BuyBorrowStatusDao;

namespace platform {
class Button;
}

class SettingVC : public WithRXRequestTableViewController,
                  public SwitchAccountDelegate,
                  public DAODelegate,
                  public BorrowBookSwitchCellDelegate,
                  public QVSplitViewControllerDelegate {
    Q_OBJECT

public:
    // Row tags: 200 + 10 × section + row.
    enum Tag : int {
        TagProfile = 210,
        TagPush = 220,
        TagLending = 221,
        TagCache = 230,
        TagRate = 231,
        TagContact = 232,
        TagAccount = 240,
    };
    // Posted (no object) once the caches were cleared; the timeline drops the posts it keeps.
    static constexpr char kDidClearCachesNotification[] =
        "RX want to clear all tweets cache notification";
    static constexpr char kClearingText[] = "清理中...";
    static constexpr char kClearedText[] = "已清空缓存";
    static constexpr char kPartlyClearedText[] = "部分缓存未能清除";
    static constexpr char kLendFailedText[] = "更改用户借阅状态失败";

    explicit SettingVC(platform::TableView::Style style = platform::TableView::Style::Plain);
    ~SettingVC() override;

    // ---- State (tests and the split container) ----
    bool isShowBorrowBookSwitchCell() const { return isShowBorrowBookSwitchCell_; }
    qint64 needSelectSettingCellTag() const { return needSelectSettingCellTag_; }
    SelectedViewCell* selectedView() const { return selectedView_; }
    platform::Button* messagePushBtn() const { return messagePushBtn_; }
    platform::Button* borrowBookBtn() const { return borrowBookBtn_; }
    platform::Button* clearCacheBtn() const { return clearCacheBtn_; }
    platform::Button* applicationRateBtn() const { return applicationRateBtn_; }
    platform::Button* loginBtn() const { return loginBtn_; }
    BuyBorrowStatusDao& buyBorrowStatusDao() const { return *buyBorrowStatusDao_; }
    // Not owned: the split container holds the screen and outlives it.
    void setDelegate(QVSplitViewControllerDelegate* delegate) { delegate_ = delegate; }
    QVSplitViewControllerDelegate* delegate() const { return delegate_; }
    // The cache-size text the cache row shows (empty until the first count arrived).
    const QString& cacheSizeText() const { return cacheSizeText_; }

    // ---- Rows ----
    void didSelectRowAtIndexPath(const platform::IndexPath& indexPath,
                                 platform::TableViewCell* cell);
    void editAccount();
    void clearTweetCache();
    void gotoAppStoreHomePage();
    void contactUs();
    void loginNewAccount();
    void OnDidClickLogout(platform::Button* sender) override;

    // ---- Cache size ----
    // The size of what the clearing frees, counted now on the calling thread, as text.
    static QString getCacheSize();
    // "%.2f %@" over "B", "KB", "MB", "GB", "TB".
    static QString transformedValue(quint64 bytes);
    // Counts the size on a background queue, then shows it in the cache row.
    void refreshCacheSize();

    // ---- Split container and lending ----
    void changeDetailVCWithSubVC(std::unique_ptr<platform::ViewController> controller,
                                 const QString& mustChangeVC) override;
    void updateBuyBorrowStateRequest(const QString& lendStatus) override;
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    void showBorrowBookSwitchOprationMessage(const QString& message);
    void onDidUpdateUserSetting();
    void cancelLoginForIpadNotification();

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
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void buildFooter();
    void setupLeftItem();
    void createRowButtons();
    platform::TableViewCell* listCell(platform::TableView* tableView, int tag);
    platform::TableViewCell* pushCell(platform::TableView* tableView);
    platform::TableViewCell* lendingCell(platform::TableView* tableView);
    platform::TableViewCell* accountCell(platform::TableView* tableView);
    // Lays `button` over `cell`: below the switch on a switch row, on top otherwise.
    void coverRow(platform::Button* button, platform::TableViewCell* cell);
    void selectCell(platform::TableViewCell* cell, int tag);
    BorrowBookSwitchCell* shownLendingCell() const;
    void setLendingButtonEnabled(bool enabled);
    // Sets the switch from the answer's "lendStatus" ("1" on) and keeps it for the account.
    void storeLendSwitch(const QVariantMap& userInfo);
    void reloadTable();
    void reloadCacheRow();
    // The clearing is over: `remaining` lists what could not be deleted.
    void didClearCaches(const QStringList& remaining);
    void setHudOffset(qreal xShare, qreal yShare, bool detailColumn);

    bool isShowBorrowBookSwitchCell_ = true;
    QVSplitViewControllerDelegate* delegate_ = nullptr;
    QPointer<SelectedViewCell> selectedView_;
    QPointer<platform::Button> messagePushBtn_;
    QPointer<platform::Button> borrowBookBtn_;
    QPointer<platform::Button> clearCacheBtn_;
    QPointer<platform::Button> applicationRateBtn_;
    QPointer<platform::Button> loginBtn_;
    qint64 needSelectSettingCellTag_ = 0;
    std::unique_ptr<BuyBorrowStatusDao> buyBorrowStatusDao_;
    QString cacheSizeText_;
    // Alive while the screen is: background counts drop their answer once it went.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
