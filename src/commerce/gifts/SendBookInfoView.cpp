/*
 * Shows a book as a card of four views: cover, title, author and package picture. The constructor
 * creates them with empty frames, setBookModel fills in the book's cover, title and author, and
 * layoutSubviews places everything. Each frame is worked out from an earlier one, top to bottom,
 * so the cover has to be placed first. Sizes differ between phone and tablet through the
 * sendbooklook helpers.
 */
#include "src/commerce/gifts/SendBookInfoView.h"

#include "src/commerce/gifts/SendBookLook.h"
#include "src/data/BookModel.h"
#include "src/ui/BookCoverButton.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QUrl>

#include <limits>

namespace {

constexpr int kInfoTitleGrey = 51;
constexpr int kInfoAuthorGrey = 165;
constexpr int kInfoTitleLines = 2;

// The cover's top: by the main screen's pixel size on a phone.
qreal infoCoverTop() {
    // The order of the tests matters: a tablet gets 64 before any pixel size is looked at, and a
    // phone whose size is not listed falls through to 24.
    if (sendbooklook::isPad()) {
        return 64;
    }
    if (sendbooklook::isSmallPhoneScreen()) {
        return 12;
    }
    const QSize pixels = platform::DeviceProfile::current().nativePixelSize();
    if (pixels == QSize(750, 1334) || pixels == QSize(1242, 2208)) {
        return 44;
    }
    return 24;
}

platform::Label* infoLabel(const QColor& color, qreal fontSize, int lines) {
    auto* label = new platform::Label(QRectF());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(color);
    label->setFont(sendbooklook::helveticaNeue(fontSize));
    label->setNumberOfLines(lines);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

SendBookInfoView::SendBookInfoView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(sendbooklook::grey(kBackgroundGrey));
    auto* cover = new BookCoverButton(QRectF());
    cover->setCropRateOfLR(kCoverCropRate);
    coverView_ = cover;
    addSubview(cover);
    titleLabel_ = infoLabel(sendbooklook::grey(kInfoTitleGrey), sendbooklook::byIdiom(16, 18),
                            kInfoTitleLines);
    addSubview(titleLabel_);
    authorLabel_ = infoLabel(sendbooklook::grey(kInfoAuthorGrey), sendbooklook::byIdiom(14, 16), 1);
    addSubview(authorLabel_);
    auto* package = new platform::ImageView(QRectF());
    package->setImage(platform::Image::named(QString::fromLatin1(kPackageImage)));
    packageIcon_ = package;
    addSubview(package);
}

SendBookInfoView::~SendBookInfoView() = default;

void SendBookInfoView::setBookModel(const std::shared_ptr<BookModel>& book) {
    bookModel_ = book;
    // With a null book the model is cleared but the views keep what they last showed.
    if (!book) {
        return;
    }
    coverView_->setImageWithURLPlaceholderImage(
        QUrl(book->coverURL()), platform::Image::named(QString::fromLatin1(kCoverPlaceholder)));
    titleLabel_->setText(book->title());
    authorLabel_->setText(book->author());
    // The title's height depends on its text, so the frames below it must be worked out again.
    setNeedsLayout();
}

void SendBookInfoView::layoutSubviews() {
    platform::View::layoutSubviews();
    const qreal w = bounds().width();
    const QSizeF coverSize = sendbooklook::isPad() ? QSizeF(150, 200) : QSizeF(115, 160);
    const QRectF cover(QPointF((w - coverSize.width()) / 2, infoCoverTop()), coverSize);
    coverView_->setFrame(cover);

    const qreal titleWidth = w - sendbooklook::byIdiom(64, 96);
    // The width is fixed and the height left open; the measured height then decides where the
    // author line starts.
    const qreal titleHeight =
        titleLabel_->sizeThatFits(QSizeF(titleWidth, std::numeric_limits<qreal>::max())).height();
    titleLabel_->setFrame(QRectF(sendbooklook::byIdiom(32, 48),
                                 cover.bottom() + sendbooklook::byIdiom(4, 8), titleWidth,
                                 titleHeight));
    authorLabel_->setFrame(QRectF(
        sendbooklook::byIdiom(16, 20), titleLabel_->frame().bottom() + sendbooklook::byIdiom(4, 8),
        w - sendbooklook::byIdiom(32, 40), sendbooklook::byIdiom(18, 20)));

    // The picture is sized from the screen, not from this card. On a 375-point phone with a
    // 311-point card, the cover spans 98 to 213, so the picture is 375 - 213 - 16 = 146 wide,
    // starts at 197 and ends at 343, past the card's edge. With the card 32 from the left, that is
    // the screen's right edge.
    const qreal screenWidth = platform::DeviceProfile::current().screenSize().width();
    const qreal s = sendbooklook::isPad() ? (screenWidth - 64) * 3 / 5 : screenWidth;
    const qreal inset = sendbooklook::byIdiom(16, 20);
    const qreal iconWidth = s - cover.right() - inset;
    packageIcon_->setFrame(QRectF(cover.right() - inset,
                                  cover.bottom() - sendbooklook::byIdiom(32, 48), iconWidth,
                                  iconWidth * 3 / 4));
}
