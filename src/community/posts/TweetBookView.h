#pragma once
// The book a community post talks about: the cover at the left, the title, the author and (in
// the medium and large layouts) the publisher at the right, and an add-to-shelf button. The
// small (0) and medium (1) layouts sit in timeline rows; the large one (2) heads a post's
// page, takes taps on the whole card and adds a want-to-read button. The add-to-shelf button
// puts the book on the reader's shelf in one tap: it fetches the book's detail and downloads,
// claims, adds by subscription or offers to buy, as the book and the account allow.

#include "src/store/BookDetailDaoDelegate.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/BookCoverButton.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class AddNewReadBookDAO;
class BookDetailDao;
class BookModel;
class BookStateDao;
class BookWishDao;
class CartPayConfirmDao;

namespace platform {
class ViewController;
} // namespace platform

class TweetBookView : public platform::View, public BookDetailDaoDelegate {
    Q_OBJECT

public:
    enum Type : int { TypeSmall = 0, TypeMedium = 1, TypeLarge = 2 };
    static constexpr char kUnknownAuthor[] = "佚名";
    static constexpr char kAuthorFormat[] = "作者：%1";
    static constexpr char kPublisherFormat[] = "出版社：%1";
    static constexpr char kPlaceholderCover[] = "Placeholder_BookCover_Medium";
    static constexpr char kAddToShelfImage[] = "AddTo_BookShlef";
    static constexpr double kCoverCropRate = 0.17;
    // Posted at once on a want-to-read tap, so that the profile and wish lists reload.
    static constexpr char kNeedRefreshFocusedNotification[] = "QVMsgListNeedRefershFoucsed";
    static constexpr char kWishEventCategory[] = "Community";
    static constexpr char kWishEventLabel[] = "TweetBookWish";
    static constexpr double kWishAnimationSeconds = 0.5;
    static constexpr double kWishScale = 1.5;
    // Adding to the shelf.
    static constexpr char kAlreadyOnShelfText[] = "这本书已经在书架!";
    static constexpr char kAddedToShelfText[] = "加入书架成功!";
    static constexpr char kCannotAddText[] = "这本书暂不支持加入书架!";
    static constexpr char kZestPromptTitle[] = "温馨提示";
    static constexpr char kZestPromptMessage[] = "你可以选择开通Zest权限随时加入书架，或者购买此书";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kBuyBookTitle[] = "购买此书";
    static constexpr char kOpenZestTitle[] = "开通Zest";
    static constexpr char kBuyPromptTitle[] = "你还没有购买此书，现在去购买？";
    static constexpr char kZestReadRefreshNotification[] = "QVMsgListNeedRefershZestRead";
    static constexpr char kShowCartNotification[] = "kNeedShowCartVCNotification_";
    static constexpr char kReadCardPagePath[] = "/readCardInfo.html";
    static constexpr char kReadCardTitle[] = "购买Zest卡";
    static constexpr double kShowCartDelaySeconds = 0.75;
    // The download state of a finished copy.
    static constexpr int kDownloadFinished = 4;
    // The fourth tab of the tablet's side bar and the third tab of the phone reveal the
    // subscription-card page.
    static constexpr int kPadCardTabIndex = 3;
    static constexpr int kPhoneCardTabIndex = 2;

    TweetBookView(const QRectF& frame, int type);
    ~TweetBookView() override;

    // The height rows give the small and medium cards, and the large card's.
    static double viewHeight();
    static double largeViewHeight();
    // The cover's height without the large card's extra.
    static double baseCoverHeight();

    int bookViewTweetType() const { return bookViewTweetType_; }
    const std::shared_ptr<BookModel>& book() const { return book_; }
    // Shows `book`; the same book object again changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book);
    // Fills the texts and the cover from `book`.
    void updateBook(const std::shared_ptr<BookModel>& book);
    // A tap anywhere on a large card calls `action` with the card while `target` lives; the
    // other layouts ignore taps.
    void addTargetAndAction(QObject* target, std::function<void(TweetBookView*)> action);

    BookCoverButton* coverView() const { return coverView_; }
    platform::RichTextLabel* titleLb() const { return titleLb_; }
    platform::Label* titleLbForDetile() const { return titleLbForDetile_; }
    platform::Label* authorLb() const { return authorLb_; }
    platform::Label* publisherLb() const { return publisherLb_; }
    platform::Button* addToBookShlefBtn() const { return addToBookShlefBtn_; }
    BookLikeBtn* addFavBookBtn() const { return addFavBookBtn_; }
    QSizeF addToShelfSize() const { return {addToBookShlefBtnWidth_, addToBookShlefBtnHeight_}; }
    QSizeF addFavSize() const { return {addFavBookBtnWidth_, addFavBookBtnHeight_}; }
    // How many times the texts and cover were filled.
    int fillCount() const { return fillCount_; }

    // Asks for the reader's wish state of a large card's book; its answer sets the
    // want-to-read button. Nothing for a book without an id or a card without the request.
    void updateBookStateWithBook(const std::shared_ptr<BookModel>& book);
    // The want-to-read button's action: the heart grows and shrinks back, and the opposite of
    // the button's state is asked of the server; the button follows the answer.
    void OnTabLike();

    // The add-to-shelf button's action: fetches the book's detail, then decides.
    void addToBookShlefBtn(platform::Button* sender);
    // The decision on the fetched detail (bookModel()).
    void addToBookShlef();
    void downloadFromBuy();
    void downloadFromZestread();
    // Puts the book in the cart and shows the cart 0.75 s later.
    void addToBookStoreCart();
    void goToBuyZestReadCard();

    // The detail fetched on the last add-to-shelf tap.
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    BookDetailDao* bookDao() const { return bookDao_.get(); }
    AddNewReadBookDAO* addZestreadDao() const { return addZestreadDao_.get(); }
    CartPayConfirmDao* payConfirmDao() const { return payConfirmDao_.get(); }
    // Made once per large card, when it gets a book with an id.
    BookWishDao* bookWishDao() const { return bookWishDao_.get(); }
    BookStateDao* stateDao() const { return stateDao_.get(); }

    // The five requests' answers, told apart by identity.
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    void didFinishRecommendBook(const QList<std::shared_ptr<BookModel>>& books) override {}

protected:
    void layoutSubviews() override;

private:
    void onCardTapped();
    bool showsAddToShelf() const;
    void subscriptionAddDidFinish();
    void payConfirmDidFinish(const QVariantMap& reply);
    // The controller this card is shown in, for dialogs.
    platform::ViewController* hostViewController() const;

    double addToBookShlefBtnWidth_ = 0;
    double addToBookShlefBtnHeight_ = 0;
    double addFavBookBtnHeight_ = 0;
    double addFavBookBtnWidth_ = 0;
    int bookViewTweetType_ = TypeSmall;
    int fillCount_ = 0;
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::RichTextLabel> titleLb_;
    QPointer<platform::Label> titleLbForDetile_;
    QPointer<platform::Label> authorLb_;
    QPointer<platform::Label> publisherLb_;
    QPointer<platform::Button> addToBookShlefBtn_;
    QPointer<BookLikeBtn> addFavBookBtn_;
    std::shared_ptr<BookModel> book_;
    QPointer<QObject> target_;
    bool hasTarget_ = false;
    std::function<void(TweetBookView*)> action_;
    std::shared_ptr<BookModel> bookModel_;
    std::unique_ptr<BookDetailDao> bookDao_;
    std::unique_ptr<AddNewReadBookDAO> addZestreadDao_;
    std::unique_ptr<CartPayConfirmDao> payConfirmDao_;
    std::unique_ptr<BookWishDao> bookWishDao_;
    std::unique_ptr<BookStateDao> stateDao_;
};
