#pragma once
// The header of a book's detail page: cover, title, author, stars, the wish button, the prices
// and the place of the action controls (the cart and review buttons on a phone, the head bar
// on a tablet). It toggles the wish mark on the community server and shows the large cover over
// the whole window when the cover is tapped. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/store/BSLineLabel.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/store/detail/BookDetailHeadBar.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/RXDisabledRateView.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;
class BookWishDao;

class BookDetailHeadView : public platform::View, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kEventCategory[] = "图书详情_子模块";
    static constexpr char kLikeEventLabel[] = "图书详情_喜欢_PV";
    static constexpr char kCoverEventLabel[] = "点击封面图片";
    static constexpr char kNeedRefreshFocusedNotification[] = "QVMsgListNeedRefershFoucsed";
    static constexpr char kPlaceholderCover[] = "Placeholder_BookCover_Medium";
    static constexpr char kPaperTag[] = "纸书";
    static constexpr char kNoPrice[] = "暂无报价";
    static constexpr char kEbookPriceFormat[] = "%1 Kora币";
    static constexpr char kPaperPriceFormat[] = "%1 元";
    static constexpr char kEbookListPriceFormat[] = "原价：%1 Kora币";
    static constexpr char kPaperListPriceFormat[] = "原价：%1 元";
    static constexpr char kDiscountFormat[] = "%1折";
    static constexpr char kSendBookTitle[] = "送书";
    static constexpr double kCoverCropRate = 0.17;
    static constexpr double kBigCoverFadeSeconds = 0.25;
    static constexpr double kLikeAnimationSeconds = 0.5;

    explicit BookDetailHeadView(const QRectF& frame = QRectF());
    ~BookDetailHeadView() override;

    // 208 on a phone, 272 on a tablet: the cover's height and 48 / 72.
    static double heightForHeadView();

    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    void setBookModel(const std::shared_ptr<BookModel>& book);
    // Fills every field from the model.
    void updateBookInfo();

    BookCoverButton* coverView() const { return coverView_; }
    platform::RichTextLabel* titleLb() const { return titleLb_; }
    platform::Label* authorLb() const { return authorLb_; }
    RXDisabledRateView* ratingView() const { return ratingView_; }
    platform::Label* ratingValueLb() const { return ratingValueLb_; }
    BookLikeBtn* likeBtn() const { return likeBtn_; }
    // Phone only (null on a tablet).
    BookDetailCombinationBtn* combinationBtn() const { return combinationBtn_; }
    // Tablet only (null on a phone).
    BookDetailHeadBar* headBar() const { return headBar_; }
    // "送书": buys the book as a gift; shown for an e-book for sale at a price. The page attaches
    // its action.
    platform::Button* sendBookBtn() const { return sendBookBtn_; }
    BSLineLabel* priceLbl() const { return priceLbl_; }
    platform::Label* qvPriceLbl() const { return qvPriceLbl_; }
    platform::Label* discountLbl() const { return discountLbl_; }

    // The large cover (null before the first cover tap).
    platform::ImageView* imageView() const { return imageView_; }
    platform::TapGestureRecognizer* tapGesture() const { return tapGesture_; }
    bool isShowBigCover() const { return isShowBigCover_; }
    const std::shared_ptr<BookWishDao>& bookWishDao() const { return bookWishDao_; }

    void OnTabLike();
    void onTapBookCover();
    void dismissBigCoverView();

    // The wish request's replies.
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // The badge's tenths for a selling and a list price: qvPrice / orgQvPrice × 100 rounded
    // half away from zero in single precision, then / 10 (9.90 of 18.00: 5.5).
    static float discountOf(float qvPrice, float orgQvPrice);

protected:
    void layoutSubviews() override;

private:
    void buildViews();
    void updatePrices();
    void placePrices();
    // The text of a price in the book's currency.
    QString priceText(const char* ebookFormat, const char* paperFormat, float price) const;

    QPointer<BookCoverButton> coverView_;
    QPointer<platform::RichTextLabel> titleLb_;
    QPointer<platform::Label> authorLb_;
    QPointer<RXDisabledRateView> ratingView_;
    QPointer<platform::Label> ratingValueLb_;
    QPointer<BookLikeBtn> likeBtn_;
    QPointer<BookDetailCombinationBtn> combinationBtn_;
    QPointer<BookDetailHeadBar> headBar_;
    QPointer<platform::Button> sendBookBtn_;
    QPointer<BSLineLabel> priceLbl_;
    QPointer<platform::Label> qvPriceLbl_;
    QPointer<platform::Label> discountLbl_;
    std::shared_ptr<BookModel> bookModel_;
    // A QObject child of the header, so it stays while off the window between showings.
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::TapGestureRecognizer> tapGesture_;
    QPointer<platform::ActivityIndicator> bigCoverIndicator_;
    bool isShowBigCover_ = false;
    std::shared_ptr<BookWishDao> bookWishDao_;
};
