#pragma once
// "试读·借阅": a store book's try-and-borrow page, pushed by the book's detail page. The upper
// half borrows the book from another reader who bought it and lends it: how many readers lend
// it, the points a borrow costs, the borrow button and the rules link, and once borrowed the
// download and read buttons of the borrowed copy and a share button. The lower half, for books
// with a trial, downloads the trial copy and opens it. One download bar moves to the half whose
// copy downloads. Download events reach the page only while it is visible. Main thread.
//
// The borrow sequence (confirmation, request, countdown, results, following the lender) and
// sharing a borrow live in BorrowAndTryReadProcessVC+Borrow.cpp.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/net/NetError.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/subscription/BorrowInfoModel.h"
#include "src/subscription/BorrowShare.h"
#include "src/ui/DownloadProgressView.h"
#include "src/ui/UIMenuBar.h"

#include "platform/components/ShareSheet.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <memory>
#include <optional>

class BookModel;
class DownloadMessageHandler;

namespace platform {
class Timer;
} // namespace platform

class BorrowAndTryReadProcessVC : public WithRXRequestTableViewController,
                                  public DownloadMessageHandlerDelegate,
                                  public UIMenuBarDelegate {
    Q_OBJECT

public:
    // ---- The page ----
    static constexpr char kTitle[] = "试读·借阅";
    static constexpr char kPageViewName[] = "图书详情_试读借阅_iOS";
    static constexpr char kLoadingText[] = "正在加载可借阅的用户...";
    static constexpr char kBorrowTitle[] = "我要借阅";
    static constexpr char kDownloadBorrowTitle[] = "下载阅读";
    static constexpr char kBorrowRuleTitle[] = "查看借阅规则";
    static constexpr char kShareTitle[] = "分享获得积分";
    static constexpr char kReadTitle[] = "阅读";
    static constexpr char kTryReadDescText[] = "您还可以试读哦";
    static constexpr char kTryReadTitle[] = "下载试读";
    // Pictures of the upper half.
    static constexpr char kSucceedImage[] = "Icon_TryBorrow_succeed";
    static constexpr char kNotMuchImage[] = "Icon_TryBorro_NotMuch";
    static constexpr char kEmptyImage[] = "Icon_Empty";
    static constexpr char kHavePersonImage[] = "Icon_TryBorrow_havePerson";
    // The book as borrowed from a reader, on appearance.
    static constexpr char kBorrowedTitle[] = "您已经成功借阅该书";
    static constexpr char kBorrowedDescFormat[] = "%1,到期后将自动归还";
    static constexpr char kBorrowEndedTitle[] = "您已经借过此书";
    static constexpr char kOnceOnlyText[] = "每本书只能借阅一次哦~";
    // The lender count.
    static constexpr char kLendFunctionId[] = "getLendUserCount";
    static constexpr char kEbookIdKey[] = "ebookId";
    static constexpr char kCountKey[] = "count";
    static constexpr char kScoreKey[] = "score";
    static constexpr char kLendPinKey[] = "lendPin";
    static constexpr char kCurrentTimeKey[] = "currentTime";
    static constexpr char kLendersFormat[] = "当前有%1位书友愿意借出本书";
    static constexpr char kNeedScoreFormat[] = "借阅成功将扣除%1积分~";
    static constexpr char kNoBookText[] = "当前无可借阅的书，请稍后重试哈～";
    static constexpr char kNoLenderText[] = "当前无可借阅的人，请稍后重试哈～";
    static constexpr char kCountFailedText[] = "获取可借阅用户失败，请稍后重试哈～";
    static constexpr qint64 kNoLenderCode = 22;
    // The rules page.
    static constexpr char kBorrowRulePath[] = "/borrowRule.html";
    static constexpr char kBorrowRuleTitleText[] = "借阅规则";
    // Downloads.
    static constexpr char kDownloadingText[] = "正在下载中，请稍后重试哈～";
    static constexpr char kWaitingText[] = "等待中";
    static constexpr char kPausedText[] = "继续下载...";
    static constexpr char kProgressFormat[] = "%1%";
    static constexpr char kDownloadFailedText[] = "下载失败";
    static constexpr char kDownloadFailedFormat[] = "《%1》下载失败%2";
    static constexpr char kFailureMessageFormat[] = "(%1)";
    static constexpr char kOverwriteWithTrialFormat[] = "您的书架上已有%1，是否下载试读本覆盖它？";
    static constexpr char kOverwriteWithBorrowedFormat[] =
        "您的书架上已有%1，是否下载借阅本覆盖它？";
    static constexpr char kZestCopyName[] = "Zest本";
    static constexpr char kBorrowedCopyName[] = "用户借阅本";
    static constexpr char kTrialCopyName[] = "试读本";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kConfirmTitle[] = "确定";
    static constexpr qint64 kPlainPromptMs = 1000;
    static constexpr qint64 kDownloadAfterRemoveMs = 500;
    static constexpr qint64 kOpenDelayMs = 250;
    static constexpr qint64 kFadeOutMs = 2000;
    // Download states.
    enum DownloadState : int {
        DownloadNone = 0,
        DownloadWaiting = 1,
        DownloadRunning = 2,
        DownloadPaused = 3,
        DownloadFinished = 4,
        DownloadFailed = 5,
    };

    // ---- Borrowing from another reader ----
    static constexpr char kBorrowFunctionId[] = "buyBorrow";
    static constexpr char kEbookNameKey[] = "ebookName";
    static constexpr char kConfirmFormat[] = "借阅成功后将扣除%1积分";
    static constexpr char kBorrowingText[] = "系统正在为您借阅...";
    static constexpr char kSucceedFormat[] = "借阅成功，您可以免费借阅%1天";
    static constexpr char kReturnFormat[] = "%1天后将自动归还";
    static constexpr char kBorrowFailedText[] = "借阅失败，请稍后重试哈～";
    static constexpr char kTakenText[] = "本书已被其他用户抢先借走";
    static constexpr char kBorrowedBeforeText[] = "您已经借过这本书了";
    static constexpr char kBorrowClosedText[] = "借阅功能未开启，请稍后重试哈～";
    static constexpr char kLendingOffText[] = "借阅功能未开启\n现在去设置中开启？";
    static constexpr char kGoSettingTitle[] = "去设置";
    static constexpr char kLowScoreText[] = "您的积分不足10积分\n暂时不能借阅";
    static constexpr char kNetworkText[] = "亲,网络不给力,请稍后重试哈～";
    static constexpr qint32 kCountdownStart = 10;
    static constexpr qint64 kCountdownIntervalMs = 1000;
    static constexpr qint64 kSecondsPerDay = 86400;
    static constexpr qint64 kBorrowEndExtraSeconds = 28800;
    static constexpr int kSettingTabIndex = 5;
    // Following the lender.
    static constexpr char kFollowResource[] = "/follows/follow";
    static constexpr char kFollowNamesKey[] = "names";
    static constexpr char kDidFollowUserNotification[] = "Did follow user notification";
    // Sharing a borrow.
    static constexpr char kShareToTitle[] = "分享到";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kShareImage[] = "Icon_shareBorrow.jpg";
    static constexpr char kSharePathFormat[] = "/share.html?nickName=%1&ebookName=%2";
    static constexpr char kShareTextFormat[] =
        "%1 刚刚成功借阅了一本《%2》,这么好的功能我只告诉好朋友，来晚了就可能借光啦！";
    static constexpr char kWXTitleFormat[] = "%1 喊你来免费借书看!";
    static constexpr char kEllipsis[] = "…";
    static constexpr int kMaxWXDescriptionLength = 200;
    static constexpr int kSinaChannel = 1;
    static constexpr qint32 kWXSessionScene = 0;
    static constexpr qint32 kWXTimelineScene = 1;
    static constexpr qint32 kBorrowShareType = 1;
    static constexpr qint64 kShareActionDelayMs = 500;

    // `initWithBook:`: keeps the book (shared with the detail page), an empty borrow model.
    explicit BorrowAndTryReadProcessVC(std::shared_ptr<BookModel> book, QObject* parent = nullptr);
    ~BorrowAndTryReadProcessVC() override;

    // ---- State ----
    const std::shared_ptr<BookModel>& book() const { return book_; }
    BorrowInfoModel& borrowInfo() { return *borrowInfo_; }
    const BorrowInfoModel& borrowInfo() const { return *borrowInfo_; }
    bool isDownloading() const { return isDownloading_; }
    // Exists while the page is visible.
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }

    // ---- Views ----
    platform::ImageView* iconView() const { return iconView_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Label* borrowDescLabel() const { return borrowDescLabel_; }
    platform::Button* borrowBtn() const { return borrowBtn_; }
    platform::Button* downloadBorrowBtn() const { return downloadBorrowBtn_; }
    platform::Button* borrowRuleBtn() const { return borrowRuleBtn_; }
    platform::Button* shareBtn() const { return shareBtn_; }
    platform::Button* readFromBorrowBtn() const { return readFromBorrowBtn_; }
    platform::View* borrowView() const { return borrowView_; }
    platform::Label* tryReadDescLabel() const { return tryReadDescLabel_; }
    platform::Button* tryReadBtn() const { return tryReadBtn_; }
    platform::Button* readFromTryBtn() const { return readFromTryBtn_; }
    platform::View* tryReadView() const { return tryReadView_; }
    DownloadProgressView* progressView() const { return progressView_; }
    // The phone share panel while it shows.
    UIMenuBar* shareMenuBar() const { return shareMenuBar_; }
    // The name of the picture the upper half shows; "" for none.
    const QString& iconName() const { return iconName_; }

    // ---- The page's operations ----
    // Asks the server how many readers lend the book.
    void refreshBorrowStatus();
    // Shows the lender count of `info`, or (null) the failure `resultCode` to get it.
    void refreshViewInfoWithBorrowInfo(BorrowInfoModel* info, qint64 resultCode);
    void onTapdownloadFromBuyedBorrow();
    void onTapDownloadFromTryRead();
    // Hand the book to the download manager as the borrowed or the trial copy.
    void downloadFromBuyedBorrow();
    void downloadFromTryread();
    // Shows the download state of the book in the half of its copy.
    void refreshDownloadProgress();
    // The three read buttons: the shelf opens the book.
    void openBookToRead();
    // The rules link.
    void gotoBorrowRule();
    void setupSubViews();
    // A solid button in `bgColor`, `action` on touch-up-inside, added to no view.
    platform::Button* setupBgButtonWithTitle(const QString& title, const QRectF& frame,
                                             const QColor& bgColor,
                                             platform::Control::Action action);

    // ---- Borrowing from another reader (BorrowAndTryReadProcessVC+Borrow.cpp) ----
    // "我要借阅": asks for the points, then borrows.
    void onTapWannaBorrow(platform::Control* sender);
    // Sends the borrow and starts the countdown.
    void _sureToBorrowThisBook();
    // The countdown on the borrow button.
    void setTimer();
    // Shows the result `type` of a borrow.
    void dealWithBorrowResultType(qint64 type);
    // Follows the lender in the community; nothing without a pin.
    void followWithUserPin(const QString& pin);
    // "分享获得积分".
    void onTapBorrowShare();
    void shareToSina(platform::Control* sender);
    // `title`: the chosen channel's title.
    void shareToWechatCircle(const QString& title);
    // `scene`: 0 a friend, 1 the timeline.
    void shareBookToWx(qint32 scene);

    // The running borrow request; 0 for none (or one that waits for the session key).
    platform::HttpClient::RequestId borrowTask() const { return borrowTask_; }
    // The countdown's counter, alive as long as its timer.
    qint32 countdown() const { return countdown_; }
    const std::shared_ptr<platform::Timer>& borrowTimer() const { return borrowTimer_; }

    // UIMenuBarDelegate
    void menuBarDidDismissWithIndex(UIMenuBar* bar, qint64 index) override;

    // DownloadMessageHandlerDelegate
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;

    // The table has no rows.
    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The picture of the upper half by name ("" for none).
    void setIcon(const QString& name);
    // The current reader's stored copy of the book, or null.
    std::shared_ptr<BookModel> storedCopy() const;
    // Whether the event's "bookID" is this page's book.
    bool isOwnEvent(const QVariantMap& userInfo) const;
    // The bar fades out over 2 s, then hides and turns opaque again.
    void fadeOutProgressView();
    // An outline button (share, try-read) in the theme colour.
    platform::Button* setupLineButtonWithTitle(const QString& title, const QRectF& frame,
                                               platform::Control::Action action);
    // The shared look of the borrow button: active in the theme colour, or the disabled grey.
    void setBorrowBtnActive(bool active);
    // The overwrite question of a download button; `confirmed` runs on "确定".
    void askToOverwrite(const QString& text, std::function<void()> confirmed);

    std::shared_ptr<BookModel> book_;
    QPointer<platform::ImageView> iconView_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Label> borrowDescLabel_;
    QPointer<platform::Button> borrowBtn_;
    QPointer<platform::Button> downloadBorrowBtn_;
    QPointer<platform::Button> borrowRuleBtn_;
    QPointer<platform::Button> shareBtn_;
    QPointer<platform::Button> readFromBorrowBtn_;
    QPointer<platform::View> borrowView_;
    QPointer<platform::Label> tryReadDescLabel_;
    QPointer<platform::Button> tryReadBtn_;
    QPointer<platform::Button> readFromTryBtn_;
    QPointer<platform::View> tryReadView_;
    QPointer<DownloadProgressView> progressView_;
    std::shared_ptr<BorrowInfoModel> borrowInfo_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    QPointer<UIMenuBar> shareMenuBar_;
    bool isDownloading_ = false;
    QString iconName_;

    // The borrow sequence's state (BorrowAndTryReadProcessVC+Borrow.cpp).
    platform::HttpClient::RequestId borrowTask_ = 0;
    qint32 countdown_ = kCountdownStart;
    std::shared_ptr<platform::Timer> borrowTimer_;

    // ---- Added with the borrow sequence (BorrowAndTryReadProcessVC+Borrow.cpp) ----
public:
    // The tablet's share sheet while it shows.
    platform::ShareSheet* padShareSheet() const { return padShareSheet_; }
    // The last message a share to the messaging platform made.
    const std::optional<BorrowShare::WXWebPageMessage>& lastWXMessage() const {
        return lastWXMessage_;
    }

private:
    // "去设置": the settings tab on a tablet, the settings screen on a phone.
    void showLendingSwitch();
    // Drops the phone share panel, then slides it away.
    void dismissShareMenuBar();
    // The phone panel's "新浪微博" item, which hands its title.
    void shareToSinaFromMenu(const QString& title);

    QPointer<platform::ShareSheet> padShareSheet_;
    std::optional<BorrowShare::WXWebPageMessage> lastWXMessage_;
};
