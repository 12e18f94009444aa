#pragma once
// The row of action buttons under a book's detail page on a phone: buy, read, card reading
// (team reading in the enterprise edition), borrow, try and try-and-borrow. The book's state
// chooses which buttons show and how they are coloured; while the book downloads its progress
// covers the buttons. The bar confirms orders and opens the payment screen, borrows, adds the
// book to the reader's card, downloads the right copy and asks the shelf to open it; only
// try-and-borrow goes to the delegate. The tablet's head bar derives from it. Main thread.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/store/detail/BookDetailToolBarDelegate.h"
#include "src/store/detail/BuyBtn.h"
#include "src/store/detail/TeamReadButton.h"
#include "src/store/detail/VipButton.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class BookModel;
class BorrowBookDao;
class CartPayConfirmDao;
class DownloadMessageHandler;
struct ReadCardModel;

namespace platform {
class ViewController;
} // namespace platform

class BookDetailToolBar : public platform::View,
                          public DAODelegate,
                          public DownloadMessageHandlerDelegate {
    Q_OBJECT

public:
    static constexpr double kBarHeight = 44;
    static constexpr char kBackgroundImage[] = "BG_Bar_Bottomline";
    static constexpr char kZestTitle[] = "Zest";
    static constexpr char kTeamTitle[] = "立即阅读";
    static constexpr char kTeamNameFormat[] = "%1专享";
    static constexpr char kTeamNameDefault[] = "团队专享";
    static constexpr char kBuyTitle[] = "购买";
    static constexpr char kNoPriceTitle[] = "暂无报价";
    static constexpr char kBorrowTitle[] = "借阅";
    static constexpr char kBorrowDaysFormat[] = "借阅 %1天";
    static constexpr char kTryTitle[] = "试读";
    static constexpr char kTryAndBorrowTitle[] = "试读·借阅";
    static constexpr char kReadTitle[] = "阅读";
    static constexpr char kPausedText[] = "继续下载...";
    static constexpr char kWaitingText[] = "等待中...";
    static constexpr char kFailedText[] = "下载失败";
    static constexpr char kFinishedText[] = "下载完成";
    static constexpr char kDownloadFailedFormat[] = "《%1》下载失败%2";
    static constexpr char kCannotBuyText[] = "此书暂不支持购买!";
    static constexpr char kGuestCardMessage[] =
        "游客模式下购买,仅限当前设备使用,建议登录Quiva账号购买。";
    static constexpr char kGuestCardCancel[] = "取消购买";
    static constexpr char kGuestCardLogin[] = "登录Quiva账号（推荐）";
    static constexpr char kGuestCardBuy[] = "游客模式购买";
    static constexpr char kPromptTitle[] = "提示";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kConfirmTitle[] = "确认";
    static constexpr char kOkTitle[] = "确定";
    static constexpr char kCoverBorrowedWithCard[] = "您的书架上已有借阅本，是否下载Zest本覆盖它？";
    static constexpr char kCoverCardWithBorrowed[] = "您的书架上已有Zest本，是否下载借阅本覆盖它？";
    static constexpr char kCoverWithTrialFormat[] = "您的书架上已有%1，是否下载试读本覆盖它？";
    static constexpr char kCardCopyName[] = "Zest本";
    static constexpr char kBorrowedCopyName[] = "借阅本";
    static constexpr char kCardIntroductionPath[] = "/readCardInfo.html";
    static constexpr char kCardIntroductionTitle[] = "购买Zest卡";
    static constexpr double kOpenDelaySeconds = 0.25;
    static constexpr double kAfterDeleteDelaySeconds = 0.5;
    static constexpr double kFadeSeconds = 2.0;

    explicit BookDetailToolBar(const QRectF& frame = QRectF());
    ~BookDetailToolBar() override;

    BookDetailToolBarDelegate* delegate() const { return delegate_.get(); }
    // Not owned; the detail page, which is also the view controller the bar pushes onto and
    // presents from.
    void setDelegate(BookDetailToolBarDelegate* delegate) { delegate_.reset(delegate); }
    // The delegate as a view controller, or nullptr.
    platform::ViewController* delegateViewController() const;

    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    bool buyFromRXRead() const { return buyFromRXRead_; }
    void setBuyFromRXRead(bool value) { buyFromRXRead_ = value; }

    // Made on first use, with the bar as their delegate.
    BorrowBookDao& borrowDao();
    CartPayConfirmDao& payConfirmDao();

    platform::ImageView* backgroundImgV() const { return backgroundImgV_; }
    VipButton* zestreadBtn() const { return zestreadBtn_; }
    TeamReadButton* teamReadBtn() const { return teamReadBtn_; }
    BuyBtn* buyBtn() const { return buyBtn_; }
    platform::Button* readBtn() const { return readBtn_; }
    platform::Button* borrowBtn() const { return borrowBtn_; }
    platform::Button* tryreadBtn() const { return tryreadBtn_; }
    platform::Button* tryAndBorrowBtn() const { return tryAndBorrowBtn_; }
    platform::Label* pregressLb() const { return pregressLb_; }

    QRectF leftFrame() const;
    QRectF middleFrame() const;
    QRectF rightFrame() const;
    QRectF wholeFrame() const;

    // Keeps the book and chooses the buttons for it.
    virtual void refreshWithBookModel(const std::shared_ptr<BookModel>& book);
    // Shows the book's download state.
    virtual void updateLoading();

    void OnTabBuy();
    void OnTabRead();
    void OnTabZestRead();
    void OnTabBorrow();
    void OnTabTryread();
    void OnTabTryAndBorrow();

    // Posts the open-book notification with the book 0.25 s later.
    void openBookToRead();
    void downloadFromBuy();
    void downloadFromZestread();
    void downloadFromTryread();
    void downloadFromBorrow();

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    // The card add's answers: {"code", "message"} and the card it made (or none).
    void addZestreadDidFinish(const QVariantMap& resultDic,
                              const std::shared_ptr<ReadCardModel>& card);
    void addZestreadDidFail(const QVariantMap& resultDic);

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

protected:
    // Keeps the book without choosing buttons (the head bar chooses its own).
    void setBookModel(const std::shared_ptr<BookModel>& book) { bookModel_ = book; }
    // Makes the download relay, with the bar as its delegate, unless there is one.
    void ensureDownloadMsgHandler();
    // The reader's stored copy of the book, or nullptr.
    std::shared_ptr<BookModel> storedCopy() const;
    // The stored copy when the book's download finished, else nullptr.
    std::shared_ptr<BookModel> downloadedCopy() const;
    // The buy title for the book: "购买" or "暂无报价".
    static QString buyTitle(const BookModel& book);
    // The borrow button's title while the store lends the book, or "" when it does not.
    QString storeBorrowTitle(const BookModel& book) const;
    // Sends the card add of the book.
    void requestAddZestread();
    // Whether the event names the bar's book.
    bool isEventForBook(const QVariantMap& userInfo) const;
    // Fades the view out over 2 s, then hides it at full opacity again and runs `done`.
    static void fadeOut(platform::View* view, std::function<void()> done = {});
    // Runs `work` on the main queue after `seconds`, unless the bar has gone.
    void runAfter(double seconds, std::function<void()> work);
    // Asks the shelf to delete its copy of the book.
    void postDeleteBook();

private:
    void buildViews();
    void confirm(const QString& text, std::function<void()> onConfirm);
    void showPayOrder(const QVariantMap& reply);

    platform::WeakDelegate<BookDetailToolBarDelegate> delegate_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    std::shared_ptr<BookModel> bookModel_;
    bool buyFromRXRead_ = false;
    std::unique_ptr<BorrowBookDao> borrowDao_;
    std::unique_ptr<CartPayConfirmDao> payConfirmDao_;
    QPointer<platform::ImageView> backgroundImgV_;
    QPointer<VipButton> zestreadBtn_;
    QPointer<TeamReadButton> teamReadBtn_;
    QPointer<BuyBtn> buyBtn_;
    QPointer<platform::Button> readBtn_;
    QPointer<platform::Button> borrowBtn_;
    QPointer<platform::Button> tryreadBtn_;
    QPointer<platform::Button> tryAndBorrowBtn_;
    QPointer<platform::Label> pregressLb_;
};
