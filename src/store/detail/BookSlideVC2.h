#pragma once
// A store book's detail page: a table whose header shows the cover, prices and rating, whose
// rows show the book's texts, reviews, readers, the author's other books and what buyers also
// liked, with the action bar at the bottom on a phone (the head bar in the header on a tablet).
// Pulling down loads the detail, the recommendations and the readers again; the detail reply
// starts the reviews, the reader's state of the book and the author search. The page follows
// logins, purchases and cart changes made elsewhere.
//
// The rows and their heights live in BookSlideVC2+TableView.cpp, what the taps do (cart, share,
// review, side pages) in BookSlideVC2+Actions.cpp. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/net/QVBaseDAO.h"
#include "src/store/BookCommentsVCDelegate.h"
#include "src/store/BookDetailDaoDelegate.h"
#include "src/store/ZOZuruRateDelegate.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/store/detail/BookDetailHeadView.h"
#include "src/store/detail/BookDetailToolBar.h"
#include "src/store/detail/BookDetailToolBarDelegate.h"
#include "src/ui/UIMenuBar.h"

#include "platform/views/NavigationController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

class BookCommentCellFrameModel;
class BookCommentListDao;
class BookDetailDao;
class BookModel;
class BookStateDao;
class RXUser;
class SearchAuthorBooksDao;
class SendBookFromDetail;
class ShareSynDao;

namespace platform {
class Image;
class UserActivity;
} // namespace platform

class BookSlideVC2 : public RightSlideTableViewController,
                     public BookDetailDaoDelegate,
                     public BookDetailToolBarDelegate,
                     public ZOZuruRateDelegate,
                     public UIMenuBarDelegate,
                     public BookCommentsVCDelegate {
    Q_OBJECT

public:
    using Books = QList<std::shared_ptr<BookModel>>;
    using Users = QList<std::shared_ptr<RXUser>>;
    using Rows = QList<QVariantMap>;

    static constexpr char kPhoneTitle[] = "图书主页";
    static constexpr char kEventPage[] = "图书详情";
    static constexpr char kPageViewName[] = "图书详情_iOS";
    static constexpr char kEventCategory[] = "图书详情_子模块";
    static constexpr char kDownloadRefreshNotification[] =
        "REVevav has download from bookDetail notification";
    static constexpr char kDownloadRefreshBookKey[] =
        "DownloadBookInfo need update with bookinfo key";
    static constexpr char kBoughtNotification[] = "ebook has success bounght notification";
    static constexpr char kNeedRefreshBookInfoNotification[] = "QVMsgListNeedRefershBookInfo";
    static constexpr char kUnknownAuthor[] = "佚名";
    // Row records.
    static constexpr char kTitleKey[] = "title";
    static constexpr char kDetailKey[] = "detail";
    static constexpr char kClickableKey[] = "clickable";
    // Row titles.
    static constexpr char kAdWordsTitle[] = "推荐语";
    static constexpr char kPromotionTitle[] = "促销信息";
    static constexpr char kDescriptionTitle[] = "内容简介";
    static constexpr char kCatalogTitle[] = "查看目录";
    static constexpr char kAuthorTitle[] = "作者";
    static constexpr char kPublisherTitle[] = "出版方";
    static constexpr char kSizeTitle[] = "文件大小";
    static constexpr char kMoreTitle[] = "更多";
    static constexpr char kInfoSectionTitle[] = "基本信息";
    static constexpr char kReviewsTitle[] = "书评";
    static constexpr char kNoReviewsTitle[] = "暂无书评";
    static constexpr char kWriteReviewTitle[] = "写书评";
    static constexpr char kMoreReviewsTitle[] = "更多书评";
    static constexpr char kAuthorBooksTitle[] = "作者其他作品";
    static constexpr char kPaperBookRowTitle[] = "购买纸质版";
    static constexpr char kPaperBookPageTitle[] = "购买纸质书";
    static constexpr char kSizeFormat[] = "%1MB";
    // Texts of actions.
    static constexpr char kNeedLoginText[] = "请先登录Quiva阅读账号";
    static constexpr char kCannotCartText[] = "此书暂时不能加入购物车!";
    static constexpr char kShareToTitle[] = "分享到";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kCommunityTitle[] = "社区";
    static constexpr char kShareTextFormat[] = "%1 -《%2》";
    static constexpr char kEllipsis[] = "…";
    static constexpr char kCartEventLabel[] = "图书详情_购物车按钮_PV";
    static constexpr char kShareEventLabel[] = "图书详情_分享_PV";
    static constexpr char kReviewEventLabel[] = "图书详情_发表评论_PV";
    static constexpr char kMoreReviewsEventLabel[] = "图书详情_更多书评_PV";
    static constexpr char kPaperBookEventLabel[] = "图书详情_购买纸质书_PV";
    static constexpr int kMaxWXDescriptionLength = 200;
    static constexpr int kSinaChannel = 1;
    static constexpr int kWXSessionScene = 0;
    static constexpr int kWXTimelineScene = 1;
    static constexpr int kShownReviews = 3;
    static constexpr int kShownAuthorBooks = 3;
    static constexpr int kSummaryLines = 3;

    enum Section : int {
        SummarySection = 0,
        InfoSection = 1,
        ReviewSection = 2,
        ReadersSection = 3,
        AuthorBooksSection = 4,
        RecommendSection = 5
    };
    static constexpr int kSectionCount = 6;

    // A web-page message for the messaging client.
    struct WXShareMessage {
        QString title;
        QString description; // empty: none
        QByteArray thumbData;
        QString webpageUrl;
        int scene = kWXSessionScene;
    };
    // One entry of the share panel.
    struct ShareDestination {
        QString title;
        QString image;
        QString highlightedImage;
    };

    // `initWithBookID:fromSpecialPrice:`; special-price mode asks the detail with the book's
    // special price.
    explicit BookSlideVC2(qint64 bookID, bool fromSpecialPrice = false, QObject* parent = nullptr);
    // `initWithBookID:fromBookSource:`: the source overwrites the model's after every reply.
    static BookSlideVC2* initWithBookIDFromBookSource(qint64 bookID, qint32 fromBookSource);
    ~BookSlideVC2() override;

    qint64 bookID() const { return bookID_; }
    qint32 fromBookSource() const { return fromBookSource_; }
    void setFromBookSource(qint32 source) { fromBookSource_ = source; }
    // The detail, or null before the first detail reply.
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    // The logged-in user's id, or -1.
    static qint64 userID();

    BookDetailHeadView* headView() const { return headView_; }
    BookDetailToolBar* toolBar() const { return toolBar_; }
    BookDetailCombinationBtn* combinationBtn() const { return combinationBtn_; }
    const std::shared_ptr<platform::UserActivity>& activity() const { return activity_; }
    bool isInCart() const { return isInCart_; }
    float mineRating() const { return mineRating_; }
    UIMenuBar* shareMenuBar() const { return shareMenuBar_; }
    const Rows& basicSummary() const { return basicSummary_; }
    const Rows& basicInfo() const { return basicInfo_; }
    const Books& bookLists() const { return bookLists_; }
    const Users& userLists() const { return userLists_; }
    qint64 userListAmount() const { return userListAmount_; }
    const QList<std::shared_ptr<BookCommentCellFrameModel>>& cellFrames() const {
        return cellFrames_;
    }
    const Books& authorBooksList() const { return authorBooksList_; }
    BookDetailDao& bookDao();
    const std::shared_ptr<BookCommentListDao>& ebookCommentListDao() const {
        return ebookCommentListDao_;
    }
    const std::shared_ptr<BookCommentListDao>& paperBookCommentListDao() const {
        return paperBookCommentListDao_;
    }
    const std::shared_ptr<BookStateDao>& stateDao() const { return stateDao_; }
    const std::shared_ptr<SearchAuthorBooksDao>& searchAuthorBooksDao() const {
        return searchAuthorBooksDao_;
    }
    ShareSynDao& shareSynDao();
    platform::ViewController* bookRateVC() const { return bookRateVC_; }
    platform::NavigationController* navi() const { return navi_; }

    // Loads the detail, the recommendations and the readers (the pull-to-refresh's work).
    void reloadAll();
    // Starts the pull-to-refresh (its indicator shows, then reloadAll runs).
    void triggerPullToRefresh();
    // The header with the model and the cart state; made on first use.
    void refreshHeadView();
    // The action bar (phone) or head bar (tablet) from the model.
    void refreshToolBar();
    // Shows the cart state on the visible cart button; a hidden one keeps the stored flag.
    void setIsInCart(bool inCart);
    // Closes the review screen when one is open.
    void dismissReviewVC();

    // The names the author search asks for: the author text without the parts in full-width
    // brackets, split at "，", "、", "；" and ",", without "等".
    static QStringList authorSearchNames(const QString& author);
    void generateBasicSummary();
    void generateBasicInfo();

    // ---- Actions ----
    bool checkAuthValid();
    void OnTabCart();
    void onTapCommentBtn();
    // The header's "送书": the book as a gift (its road is made on first use).
    void onTapSendBookBtn();
    SendBookFromDetail& sendBookFromDetail();
    void onTapShareBtn();
    void shareToSina();
    void shareToWechatCircle(const QString& title);
    void shareToTweet();
    void onTapItemWithTitle(const QString& title, const QString& detail);
    void openMoreBookInfo();
    void onTapReviewSection();
    void onTapAuthorBooksSection();
    void OnTabPaperBuy();
    // The share panel's entries: the messaging client's only when it is installed.
    static std::vector<ShareDestination> shareDestinations();
    // "<author> -《<title>》" and the description as plain text (or the author's introduction).
    QString getShareText() const;
    // The book's mobile web page: the e-book page for an e-book, else the product page.
    QString shareLink() const;
    // The message shareToWechatCircle sends for `title`, with the header cover's image.
    WXShareMessage shareBookToWx(const QString& title) const;
    // The message last made for the messaging client (tests read it).
    const std::optional<WXShareMessage>& lastWXMessage() const { return lastWXMessage_; }

    // BookDetailDaoDelegate and the other data-access objects.
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    void didFinishRecommendBook(const Books& books) override;
    void didFinishUserList(const Users& users) override;
    // BookDetailToolBarDelegate
    void bookDetailToolBarClickTryReadBtn() override;
    // ZOZuruRateDelegate
    void onDidRateBook(const std::shared_ptr<BookModel>& book) override;
    void onDidCancelRateBook(const std::shared_ptr<BookModel>& book) override;
    // UIMenuBarDelegate
    void menuBarDidSelectAtIndex(UIMenuBar* menuBar, qint32 index) override;
    void menuBarDidDismissWithIndex(UIMenuBar* menuBar, qint64 index) override;
    // BookCommentsVCDelegate
    void bookCommentsTapCommentBtn(platform::Control* sender) override;

    // The table's questions
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupNavigationItems();
    void setupToolBar();
    void setupHeadView();
    void observeEvents();
    void registerCells();
    void onDetail();
    void updateActivity();
    void fetchReviews();
    void searchAuthorBooks();
    void appendReviews(const BookCommentListDao& dao);
    // Reviews the two lists hold together.
    qsizetype heldReviews() const;
    void pushPage(std::unique_ptr<platform::ViewController> page);
    void pushPage(platform::ViewController* page);
    void presentComposer(std::unique_ptr<platform::ViewController> composer, bool semi);
    void dismissShareMenuBar();
    void showSharePanelOnPad();
    void recordEvent(const QString& label) const;
    // Whether the review title row shows "写书评".
    bool showsWriteReview() const;
    platform::Image headerCover() const;

    qint64 bookID_;
    bool fromSpecialPrice_;
    qint32 fromBookSource_ = 0;
    std::shared_ptr<BookModel> bookModel_;
    QPointer<BookDetailHeadView> headView_;
    QPointer<BookDetailToolBar> toolBar_;
    QPointer<BookDetailCombinationBtn> combinationBtn_;
    std::shared_ptr<platform::UserActivity> activity_;
    bool isInCart_ = false;
    float mineRating_ = 0;
    QPointer<UIMenuBar> shareMenuBar_;
    Rows basicSummary_;
    Rows basicInfo_;
    Books bookLists_;
    Users userLists_;
    qint64 userListAmount_ = 0;
    QList<std::shared_ptr<BookCommentCellFrameModel>> cellFrames_;
    Books authorBooksList_;
    std::shared_ptr<BookDetailDao> bookDao_;
    std::shared_ptr<BookCommentListDao> ebookCommentListDao_;
    std::shared_ptr<BookCommentListDao> paperBookCommentListDao_;
    std::shared_ptr<BookStateDao> stateDao_;
    std::shared_ptr<SearchAuthorBooksDao> searchAuthorBooksDao_;
    std::shared_ptr<ShareSynDao> shareSynDao_;
    std::unique_ptr<SendBookFromDetail> sendBookFromDetail_;
    QPointer<platform::ViewController> bookRateVC_;
    QPointer<platform::NavigationController> navi_;
    std::optional<WXShareMessage> lastWXMessage_;
};
