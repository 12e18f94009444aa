/*
 * Builds a cover and two labels once, in the constructor, placed by the frame given there;
 * setBookInfo later fills them with a book's picture, title and author. The vertical positions fit
 * a frame as high as bookInfoViewHight says.
 */
#include "src/store/reviews/BookInfoView.h"

#include "src/data/BookModel.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

namespace {

constexpr double kCoverTop = 8;
constexpr double kTitleGap = 8;
constexpr double kSmallScreenWidth = 640;
constexpr double kSmallScreenHeight = 960;

bool stripIsPad() {
    return ListCellStyle::isPad();
}

double stripByIdiom(double phone, double tablet) {
    return stripIsPad() ? tablet : phone;
}

// The 640 × 960 pixel screen leaves no room for the strip.
bool stripIsSmallScreen() {
    const QSize pixels = platform::DeviceProfile::current().nativePixelSize();
    return pixels.width() == kSmallScreenWidth && pixels.height() == kSmallScreenHeight;
}

} // namespace

BookInfoView::BookInfoView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    const QSizeF coverSize(stripByIdiom(45, 60), stripByIdiom(60, 80));
    auto* cover = new BookCoverButton(QRectF(QPointF(stripByIdiom(16, 24), kCoverTop), coverSize));
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCropRateOfLR);
    addSubview(cover);
    coverImg_ = cover;

    const double x = cover->frame().right() + kTitleGap;
    // On a phone strip 375 wide the texts start at 16 + 45 + 8 = 69 and are 375 - 45 - 32 = 298
    // wide, ending 8 short of the right edge.
    const double width = frame.width() - coverSize.width() - 32;
    const double lineHeight = stripByIdiom(22, 32);
    const double middle = frame.height() / 2;
    // The title ends at the middle line and the author starts 8 below it. In a phone strip 76 high
    // the title spans 16 to 38 and the author 46 to 68, level with the cover's bottom.
    auto* title = new platform::Label(QRectF(x, middle - lineHeight, width, lineHeight));
    title->setFont(stripIsPad() ? platform::systemFont(QEBConstants::timelineFontSize())
                                : platform::boldSystemFont(QEBConstants::timelineFontSize()));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setBackgroundColor(Qt::transparent);
    addSubview(title);
    titleLbl_ = title;

    auto* author = new platform::Label(QRectF(x, middle + kTitleGap, width, lineHeight));
    author->setFont(platform::systemFont(QEBConstants::avatarFontSize()));
    author->setTextColor(ListCellStyle::lightGrey());
    author->setBackgroundColor(Qt::transparent);
    addSubview(author);
    authorLbl_ = author;
}

double BookInfoView::bookInfoViewHight() {
    if (stripIsSmallScreen()) {
        return 0;
    }
    // The cover's height with 8 above and 8 below: 60 + 16 on a phone, 80 + 16 on a tablet.
    return stripByIdiom(76, 96);
}

void BookInfoView::setBookInfo(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    bookInfo_ = book;
    // The book is kept before this return, so bookInfo answers on the small screen too, but no
    // picture is asked for.
    if (stripIsSmallScreen()) {
        return;
    }
    const QString cover = book->coverURL();
    if (!cover.isEmpty()) {
        coverImg_->setImageWithURLPlaceholderImage(
            QUrl(cover), platform::Image::named(QString::fromLatin1(kCoverPlaceholderName)));
    } else {
        // Without a cover address, a cover made from the title at the view's size is given as the
        // placeholder of an empty URL.
        coverImg_->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(book->title(), coverImg_->frame().size()));
    }
    titleLbl_->setText(book->title());
    authorLbl_->setText(book->author());
}
