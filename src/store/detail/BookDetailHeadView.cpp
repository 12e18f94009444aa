/*
 * Builds the top part of a book's detail page and fills it from one BookModel. The views are made
 * once in buildViews; setBookModel then writes the texts, chooses which price labels show and
 * places them, and layoutSubviews stacks the rows that depend on the height of the title. Title
 * rows run down from the cover's top, while price rows are counted up from the action controls at
 * its bottom. Exactly one of headBar_ and combinationBtn_ is created, depending on the device, and
 * later code tests that pointer to pick the layout. The like and cover animations hold weak
 * pointers, since they can end after the view is gone.
 */
#include "src/store/detail/BookDetailHeadView.h"

#include "src/community/people/BookWishDao.h"
#include "src/data/BookModel.h"
#include "src/store/BSLineLabel.h"
#include "src/store/StoreMetrics.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/store/detail/BookDetailHeadBar.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ImageLoader.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Window.h"

#include <cmath>

namespace {

using storemetrics::byIdiom;

constexpr int kTitleLines = 3;
// Scaled by 255 for the black background behind the large cover, which gives an alpha of 178.
constexpr double kBigCoverDimAlpha = 0.7;
// The share of the placeholder's width hidden on each side while the large cover loads.
constexpr double kBigCoverCrop = 0.15;
constexpr double kLikeScale = 1.5;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

double margin() {
    return byIdiom(16, 24);
}

QSizeF coverSize() {
    return isPad() ? QSizeF(150, 200) : QSizeF(115, 160);
}

double coverTop() {
    return byIdiom(32, 48);
}

QString money(float value) {
    return QString::number(double(value), 'f', 2);
}

void recordEvent(const char* label) {
    platform::AnalyticsClient::eventsAndPages().event(text(BookDetailHeadView::kEventCategory),
                                                      text(label));
}

// The middle of `image`, `crop` of its width cut off each side.
platform::Image middleOf(const platform::Image& image, double crop) {
    // A null image has no pixels to cut and is handed back as it is.
    if (image.isNull()) {
        return image;
    }
    const QImage& pixels = image.qimage();
    // The cut is counted in pixels and rounded down: an image 115 pixels wide loses 17 on each
    // side and keeps 81. The scale is carried over so that the remaining pixels keep their size on
    // screen.
    const int cut = int(pixels.width() * crop);
    return platform::Image(pixels.copy(cut, 0, pixels.width() - 2 * cut, pixels.height()),
                           image.scale());
}

} // namespace

BookDetailHeadView::BookDetailHeadView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    buildViews();
}

BookDetailHeadView::~BookDetailHeadView() {
    // The request object is shared and may outlive this view, so it must stop pointing here before
    // the view goes.
    if (bookWishDao_) {
        bookWishDao_->setDelegate(nullptr);
    }
}

// The extra height covers the space above the cover and a margin below it. On a phone that is 160
// + 48 = 208, with the cover ending at 192; on a pad it is 200 + 72 = 272, with the cover ending
// at 248.
double BookDetailHeadView::heightForHeadView() {
    return coverSize().height() + byIdiom(48, 72);
}

// Creates the views in their fixed columns. The widths come from the bounds at construction and
// layoutSubviews does not work them out again, so the view has to be created with its real width.
// Many vertical positions are only provisional here.
void BookDetailHeadView::buildViews() {
    const double m = margin();
    const QSizeF cover = coverSize();
    const double width = bounds().width();
    auto* coverView = new BookCoverButton(QRectF(QPointF(m, coverTop()), cover));
    coverView->setCropRateOfLR(kCoverCropRate);
    coverView->addTarget(this, &BookDetailHeadView::onTapBookCover,
                         platform::Control::TouchUpInside);
    coverView_ = coverView;
    addSubview(coverView);

    // On a phone 375 wide the text column starts at 16 + 115 + 16 = 147 and is 212 wide, leaving a
    // margin of 16 on the right.
    const double x = coverView->frame().right() + m;
    const double w = isPad() ? width - x - 24 - 8 : width - x - m;

    // The title starts with no height; updateBookInfo sizes it once there is text.
    auto title =
        RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(x, coverTop(), w, 0), kTitleLines);
    RichTextLabelHelper::setFontAndLineHeight(*title, platform::boldSystemFont(byIdiom(14, 16)),
                                              byIdiom(18, 20));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    title->setBackgroundColor(Qt::transparent);
    title->setUserInteractionEnabled(false);
    titleLb_ = title.get();
    addSubview(title.release());

    const QSizeF likeSize = isPad() ? QSizeF(64, 36) : QSizeF(60, 32);
    auto* like = new BookLikeBtn(QRectF(QPointF(0, 0), likeSize));
    like->btnLineView()->setHidden(true);
    like->addTarget(this, &BookDetailHeadView::OnTabLike, platform::Control::TouchUpInside);
    likeBtn_ = like;
    addSubview(like);

    // The author's name stops before the like button. On a phone that button touches the right
    // edge, beyond the column's margin of 16, so the name gets those 16 back: with a width of 375
    // it is 168 wide and ends at 315, where the button begins. On a pad a gap of 8 remains.
    const double authorWidth = isPad() ? w - likeSize.width() : w - likeSize.width() + 16;
    auto* author = new platform::Label(QRectF(x, 0, authorWidth, 14));
    author->setFont(platform::boldSystemFont(byIdiom(12, 16)));
    author->setTextColor(ListCellStyle::lightGrey());
    author->setBackgroundColor(Qt::transparent);
    authorLb_ = author;
    addSubview(author);

    // The zero positions of the rating and its value are provisional; layoutSubviews aligns both
    // with the like button.
    auto* rating = new RXDisabledRateView(QRectF(x, 0, 70, 14));
    ratingView_ = rating;
    addSubview(rating);
    auto* ratingValue = new platform::Label(QRectF(0, 0, 40, 14));
    ratingValue->setFont(platform::systemFont(byIdiom(12, 14)));
    ratingValue->setTextColor(ListCellStyle::lightGrey());
    ratingValue->setBackgroundColor(Qt::transparent);
    ratingValueLb_ = ratingValue;
    addSubview(ratingValue);

    const double coverBottom = coverTop() + cover.height();
    if (isPad()) {
        // The height repeats the bar's kHeadBarHeight, and subtracting it from coverBottom sets
        // the lower edges of bar and cover level.
        auto* bar = new BookDetailHeadBar(QRectF(x, coverBottom - 26, width - x - 24, 26));
        bar->setBackgroundColor(Qt::transparent);
        headBar_ = bar;
        addSubview(bar);
    } else {
        auto* combination = new BookDetailCombinationBtn(QRectF(x, coverBottom - 25, 146, 25));
        combinationBtn_ = combination;
        addSubview(combination);
    }

    // The send button sits at the right end of the row of the action controls.
    const QSizeF sendSize = isPad() ? QSizeF(66, 26) : QSizeF(56, 25);
    auto* send = new platform::Button(platform::Button::Type::Custom,
                                      QRectF(QPointF(width - (isPad() ? 24 : m) - sendSize.width(),
                                                     coverBottom - sendSize.height()),
                                             sendSize));
    send->setTitle(text(kSendBookTitle));
    send->titleLabel()->setFont(platform::systemFont(byIdiom(12, 14)));
    send->setCornerRadius(3);
    send->setBorderWidth(1);
    send->setBackgroundColor(Qt::transparent);
    send->setHidden(true);
    sendBookBtn_ = send;
    addSubview(send);

    const QSizeF priceSize = isPad() ? QSizeF(150, 16) : QSizeF(120, 16);
    auto* listPrice = new BSLineLabel(QRectF(QPointF(x, 0), priceSize));
    listPrice->setFont(platform::systemFont(byIdiom(10, 12)));
    listPrice->setTextColor(ListCellStyle::lightGrey());
    listPrice->setBackgroundColor(Qt::transparent);
    listPrice->setHidden(true);
    priceLbl_ = listPrice;
    addSubview(listPrice);
    // On a phone the list price gets its final place now: the cover ends at 192, the button view
    // starts at 167, and the label fills 147 to 163. On a pad it stays at 0 until placePrices
    // moves it.
    if (combinationBtn_) {
        QRectF frame = listPrice->frame();
        frame.moveBottom(combinationBtn_->frame().top() - 4);
        listPrice->setFrame(frame);
    }

    auto* price = new platform::Label(QRectF(QPointF(x, 0), priceSize));
    price->setFont(platform::boldSystemFont(byIdiom(12, 14)));
    price->setBackgroundColor(Qt::transparent);
    qvPriceLbl_ = price;
    addSubview(price);
    // The selling price goes one row above the list price, with its top at 127 on a phone. On a
    // pad this gives a position above the view, which placePrices replaces.
    QRectF priceFrame = price->frame();
    priceFrame.moveBottom(listPrice->frame().top() - byIdiom(4, 8));
    price->setFrame(priceFrame);

    auto* discount = new platform::Label(QRectF(0, 0, byIdiom(44, 51), 12));
    discount->setFont(platform::systemFont(byIdiom(10, 12)));
    discount->setTextColor(Qt::white);
    discount->setTextAlignment(platform::TextAlignment::Center);
    discount->setHidden(true);
    discountLbl_ = discount;
    addSubview(discount);

    // Registered last because the block uses the price label, the discount badge and the send
    // button, which must exist by then.
    QEBThemeColor::qeb_updateColorWithBlock<BookDetailHeadView>(
        this, [](BookDetailHeadView* header) {
            const QColor theme = QEBConstants::themeMainColor();
            header->qvPriceLbl_->setTextColor(theme);
            header->discountLbl_->setBackgroundColor(theme);
            header->sendBookBtn_->setTitleColor(theme);
            header->sendBookBtn_->setBorderColor(theme);
        });
}

// A null book is stored, but updateBookInfo returns at once and the views keep what they showed.
void BookDetailHeadView::setBookModel(const std::shared_ptr<BookModel>& book) {
    bookModel_ = book;
    updateBookInfo();
}

void BookDetailHeadView::updateBookInfo() {
    if (!bookModel_) {
        return;
    }
    const BookModel& book = *bookModel_;
    titleLb_->setText(book.title());
    QRectF titleFrame = titleLb_->frame();
    // The width is kept and the height is practically unlimited, so the line count alone limits
    // the title. The new height moves the rows below it, which is why a layout is requested at the
    // end of this method.
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        *titleLb_, QSizeF(titleFrame.width(), 1e6), kTitleLines);
    authorLb_->setText(book.author());
    coverView_->setImageWithURLPlaceholderImage(QUrl(book.coverURL()),
                                                platform::Image::named(text(kPlaceholderCover)));
    if (!book.isEBook()) {
        coverView_->setSalesTag(text(kPaperTag));
    }
    ratingView_->setRate(double(book.starLevel()));
    // A level below 1 leaves the number blank instead of showing a zero.
    ratingValueLb_->setText(book.starLevel() >= 1 ? QString::number(book.starLevel()) : QString());
    likeBtn_->setHidden(false);
    // Sending is offered just for an e-book that can be bought at a price above zero and is
    // neither free nor a card product.
    sendBookBtn_->setHidden(!book.isEBook() || !book.isCanBuy() || book.isFreeBook() ||
                            book.qvPrice() <= 0 || book.isZestReadCard());
    // Only the phone layout has this view; on a pad the head bar is not given the book here.
    if (combinationBtn_) {
        combinationBtn_->setBookModel(bookModel_);
    }
    // The prices must be written before they are placed, because placePrices measures the text and
    // checks whether the list price is hidden.
    updatePrices();
    placePrices();
    setNeedsLayout();
}

// Expresses the selling price in tenths of the list price, to one decimal: 12 against 30 gives
// 4.0, and 10 against 30 gives 3.3. A tiny reduction such as 29.99 against 30 rounds to 10.0. The
// list price must not be zero, which updatePrices checks before calling.
float BookDetailHeadView::discountOf(float qvPrice, float orgQvPrice) {
    return std::round(qvPrice / orgQvPrice * 100.0f) / 10.0f;
}

// Reads bookModel_ without a check, so it may be called only while a book is set.
QString BookDetailHeadView::priceText(const char* ebookFormat, const char* paperFormat,
                                      float price) const {
    return text(bookModel_->isEBook() ? ebookFormat : paperFormat).arg(money(price));
}

// Picks the first case that fits: card product, free book, reduced price, plain price, no price.
// The order matters, since a card product or a free book must not reach the comparison of prices
// whatever its numbers are.
void BookDetailHeadView::updatePrices() {
    const BookModel& book = *bookModel_;
    const float qvPrice = book.qvPrice();
    const float orgQvPrice = book.orgQvPrice();
    if (book.isZestReadCard()) {
        priceLbl_->setHidden(true);
        discountLbl_->setHidden(true);
        qvPriceLbl_->setHidden(false);
        // The in-app price wins when it is above zero; otherwise the selling price is shown. The
        // paper format is used here whether or not the product counts as an e-book.
        qvPriceLbl_->setText(
            text(kPaperPriceFormat).arg(money(book.iapPrice() > 0 ? book.iapPrice() : qvPrice)));
        return;
    }
    if (book.isFreeBook()) {
        priceLbl_->setHidden(true);
        qvPriceLbl_->setHidden(true);
        discountLbl_->setHidden(true);
        return;
    }
    // A reduction needs a positive selling price below the list price. The list price is then
    // above zero too, so discountOf can divide by it.
    if (qvPrice > 0 && orgQvPrice != 0 && qvPrice < orgQvPrice) {
        priceLbl_->setHidden(false);
        discountLbl_->setHidden(false);
        qvPriceLbl_->setHidden(false);
        qvPriceLbl_->setText(priceText(kEbookPriceFormat, kPaperPriceFormat, qvPrice));
        priceLbl_->setText(priceText(kEbookListPriceFormat, kPaperListPriceFormat, orgQvPrice));
        discountLbl_->setText(
            text(kDiscountFormat)
                .arg(QString::number(double(discountOf(qvPrice, orgQvPrice)), 'f', 1)));
        return;
    }
    if (qvPrice > 0) {
        // Equal prices, no list price, or a selling price above the list price: the plain
        // selling price (a higher "list" price would read as a negative discount).
        priceLbl_->setHidden(true);
        discountLbl_->setHidden(true);
        qvPriceLbl_->setHidden(false);
        qvPriceLbl_->setText(priceText(kEbookPriceFormat, kPaperPriceFormat, qvPrice));
        return;
    }
    // A book that is not marked free but has no positive price ends here and shows the text for a
    // missing price.
    qvPriceLbl_->setHidden(false);
    qvPriceLbl_->setText(text(kNoPrice));
}

// Stacks the price rows upwards from the action controls. It relies on updatePrices having set the
// texts and visibility for the same book.
void BookDetailHeadView::placePrices() {
    const BookModel& book = *bookModel_;
    const bool plain = book.qvPrice() == book.orgQvPrice() || book.orgQvPrice() == 0;
    QRectF price = qvPriceLbl_->frame();
    if (headBar_) {
        const double barTop = headBar_->frame().top();
        // A plain price takes the row next to the bar: with the bar at 222 and a label 16 high,
        // its top is 222 - 16 - 8 = 198. With a list price, that label takes 198 and the selling
        // price moves up to 174.
        if (plain) {
            price.moveTop(barTop - price.height() - 8);
        } else {
            QRectF list = priceLbl_->frame();
            list.moveTop(barTop - list.height() - 8);
            priceLbl_->setFrame(list);
            price.moveTop(list.top() - price.height() - 8);
            qvPriceLbl_->setFrame(price);
            // The label is shrunk to its text first, so that the badge sits 10 to the right of the
            // digits and not of the label's full width.
            qvPriceLbl_->sizeToFit();
            price = qvPriceLbl_->frame();
            QRectF badge = discountLbl_->frame();
            badge.moveTopLeft(QPointF(price.right() + 10, price.top() + 2));
            discountLbl_->setFrame(badge);
            return;
        }
        qvPriceLbl_->setFrame(price);
        return;
    }
    // Without a visible list price the selling price drops into its row: 167 - 16 - 4 = 147, the
    // same top that buildViews gave the list price.
    if (priceLbl_->isHidden()) {
        price.moveTop(combinationBtn_->frame().top() - 16 - 4);
        qvPriceLbl_->setFrame(price);
    }
    qvPriceLbl_->sizeToFit();
    QRectF badge = discountLbl_->frame();
    badge.moveLeft(qvPriceLbl_->frame().right() + 10);
    badge.moveTop(qvPriceLbl_->frame().top() + 2);
    discountLbl_->setFrame(badge);
}

// Works down from the title, each row using the frame set just before it, so the order has to
// stay. On a phone with a title 36 high, the title ends at 68, the author and the like button
// start at 72, the button ends at 104, and the stars fill 90 to 104.
void BookDetailHeadView::layoutSubviews() {
    platform::View::layoutSubviews();
    const double gap = byIdiom(4, 8);
    QRectF author = authorLb_->frame();
    author.moveTop(titleLb_->frame().bottom() + gap);
    authorLb_->setFrame(author);
    QRectF like = likeBtn_->frame();
    like.moveTop(author.top());
    like.moveRight(isPad() ? bounds().width() - 24 : bounds().width());
    likeBtn_->setFrame(like);
    QRectF stars = ratingView_->frame();
    stars.moveBottom(like.bottom());
    ratingView_->setFrame(stars);
    QRectF value = ratingValueLb_->frame();
    value.moveTopLeft(QPointF(stars.right() + 2, stars.top()));
    ratingValueLb_->setFrame(value);
}

// ---- The wish ----

void BookDetailHeadView::OnTabLike() {
    if (!bookModel_) {
        return;
    }
    // The animation callbacks hold a weak pointer because the button may be destroyed before they
    // run.
    QPointer<BookLikeBtn> like = likeBtn_;
    // Taps are blocked until the animation has finished, so a quick second tap cannot send another
    // request meanwhile.
    like->setUserInteractionEnabled(false);
    like->favImage()->setTransform(QTransform());
    platform::View::animate(
        kLikeAnimationSeconds,
        [like] {
            if (like) {
                like->favImage()->setTransform(QTransform::fromScale(kLikeScale, kLikeScale));
            }
        },
        [like](bool) {
            if (like) {
                like->favImage()->setTransform(QTransform());
                like->setUserInteractionEnabled(true);
            }
        });
    if (!bookWishDao_) {
        bookWishDao_ = std::make_shared<BookWishDao>(bookModel_->bookID());
        bookWishDao_->setDelegate(this);
    }
    // The button's present state decides the request. It is not flipped here; didFinishDAO sets it
    // from the reply.
    if (like->isLike()) {
        bookWishDao_->requestToUnwishBook();
    } else {
        bookWishDao_->requestToWishBook();
    }
    platform::NotificationCenter::defaultCenter().post(text(kNeedRefreshFocusedNotification));
    recordEvent(kLikeEventLabel);
}

// Accepts a reply only from this view's own request object, and only if it carries data. A reply
// without the is_wish entry reads as false and clears the like.
void BookDetailHeadView::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (bookWishDao_ && &dao == bookWishDao_.get() && userInfo) {
        likeBtn_->setIsLike(userInfo->value(QStringLiteral("is_wish")).toBool());
    }
}

// Nothing has to be undone on failure, as a tap does not change the like state in advance.
void BookDetailHeadView::didFailDAO(QVBaseDAO&, const QVariantMap&) {}

// ---- The large cover ----

void BookDetailHeadView::onTapBookCover() {
    recordEvent(kCoverEventLabel);
    if (isShowBigCover_) {
        dismissBigCoverView();
        return;
    }
    platform::Window* window = platform::Application::shared().keyWindow();
    if (!window || !bookModel_) {
        return;
    }
    const QRectF area = window->bounds();
    // The image view is kept for later openings; the parent gives it an owner before it enters the
    // window.
    if (!imageView_) {
        auto* imageView = new platform::ImageView(area);
        imageView->setParent(this);
        imageView_ = imageView;
    }
    imageView_->setFrame(area);
    // The fade in dismissBigCoverView leaves the alpha at 0, so a reused view would stay invisible
    // without this.
    imageView_->setAlpha(1);
    imageView_->setBackgroundColor(QColor(0, 0, 0, int(255 * kBigCoverDimAlpha)));
    imageView_->setContentMode(platform::ContentMode::Center);
    // An indicator is still here if the last load did not succeed before the cover was closed; it
    // goes before a new one is added.
    if (bigCoverIndicator_) {
        bigCoverIndicator_->removeFromSuperview();
    }
    auto* indicator =
        new platform::ActivityIndicator(area, platform::ActivityIndicator::Style::Gray);
    indicator->setHidesWhenStopped(true);
    indicator->startAnimating();
    bigCoverIndicator_ = indicator;
    imageView_->addSubview(indicator);
    // The small cover already on screen serves as a placeholder, centred at its own size until the
    // large one arrives.
    const platform::Image current = coverView_->imgView()->image();
    imageView_->setImage(middleOf(current, kBigCoverCrop));

    // The load can end after the header or the image view is gone, so the callback checks both
    // before touching them. An unsuccessful load leaves the placeholder in place.
    QPointer<BookDetailHeadView> weak(this);
    platform::ImageLoader::sharedLoader().load(
        QUrl(bookModel_->largeCoverURL()), 0, [weak](const platform::ImageLoadResult& result) {
            if (!weak || !weak->imageView_ || !result.isSuccess()) {
                return;
            }
            weak->imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
            weak->imageView_->setImage(result.image);
            if (weak->bigCoverIndicator_) {
                weak->bigCoverIndicator_->stopAnimating();
                weak->bigCoverIndicator_->removeFromSuperview();
            }
        });

    imageView_->setClipsToBounds(true);
    window->addSubview(imageView_);
    isShowBigCover_ = true;
    // The image view is reused, so it gets one recognizer for its lifetime; adding one at each
    // opening would run the dismissal several times for one tap.
    if (!tapGesture_) {
        auto* tap = new platform::TapGestureRecognizer(imageView_);
        tap->addAction([weak](platform::GestureRecognizer*) {
            if (weak) {
                weak->dismissBigCoverView();
            }
        });
        imageView_->addGestureRecognizer(tap);
        imageView_->setUserInteractionEnabled(true);
        tapGesture_ = tap;
    }
}

// Fades the cover out and takes it off the window when the animation ends. It does nothing if the
// cover was never opened.
void BookDetailHeadView::dismissBigCoverView() {
    if (!imageView_) {
        return;
    }
    QPointer<BookDetailHeadView> weak(this);
    QPointer<platform::ImageView> view = imageView_;
    platform::View::animate(
        kBigCoverFadeSeconds,
        [view] {
            if (view) {
                view->setAlpha(0);
            }
        },
        [weak, view](bool) {
            // The image view is checked apart from the header, so it is removed from the window
            // even if the header has gone during the fade.
            if (view) {
                view->removeFromSuperview();
            }
            if (weak) {
                // The flag falls only after the fade, so a tap on the small cover during it
                // dismisses again and does not reopen a view that is about to be removed.
                weak->isShowBigCover_ = false;
            }
        });
}
