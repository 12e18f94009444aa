/*
 * Shows a book cover with a user name and an info line beside it, in phone or tablet sizes. The
 * constructor gives the cover its fixed frame, and layoutSubviews places both labels from that
 * frame and the view's bounds. New content changes the picture and texts without moving anything.
 */
#include "src/community/posts/CommentInfoView.h"

#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"

#include <QtCore/QUrl>

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor grey(int level) {
    return QColor(level, level, level);
}

} // namespace

CommentInfoView::CommentInfoView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(grey(kBackgroundGrey));
    const QSizeF box = commentInfoImageBoxSize();
    auto* cover = new BookCoverButton(QRectF(QPointF(isPad() ? 24 : 16, 8), box));
    // The cover is a button used here as a picture, so it is kept from taking touches.
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCoverCropRate);
    addSubview(cover);
    imageView_ = cover;

    auto* name = new platform::Label();
    const double fontSize = QEBConstants::timelineFontSize();
    name->setFont(isPad() ? platform::systemFont(fontSize) : platform::boldSystemFont(fontSize));
    name->setTextColor(grey(kNameGrey));
    addSubview(name);
    userNameLabel_ = name;

    auto* info = new platform::Label();
    info->setFont(platform::systemFont(QEBConstants::avatarFontSize()));
    info->setTextColor(grey(kInfoGrey));
    addSubview(info);
    infoLabel_ = info;
    // The labels have no frames until this call, which needs the cover and both labels to be in
    // place.
    layoutSubviews();
}

CommentInfoView::~CommentInfoView() = default;

double CommentInfoView::commentInfoViewHight() {
    // This is the cover's height plus 8 above and below: 80 + 16 on a tablet, 60 + 16 on a phone.
    return isPad() ? 96 : 76;
}

QSizeF CommentInfoView::commentInfoImageBoxSize() {
    return isPad() ? QSizeF(60, 80) : QSizeF(45, 60);
}

void CommentInfoView::setInfoWithimageUrl(const QString& imageUrl, const QString& userName,
                                          const QString& info) {
    imageUrl_ = imageUrl;
    userName_ = userName;
    info_ = info;
    imageView_->setImageWithURLPlaceholderImage(
        QUrl(imageUrl), platform::Image::named(QString::fromLatin1(kPlaceholderImage)));
    userNameLabel_->setText(userName);
    infoLabel_->setText(info);
}

void CommentInfoView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF cover = imageView_->frame();
    const double lineHeight = isPad() ? 32 : 22;
    const double x = cover.right() + 8;
    // On a phone the 32 is the inset of 16, the gap of 8 and 8 at the right: a view 320 wide gives
    // labels 243 wide, from 69 to 312.
    const double width = bounds().width() - cover.width() - 32;
    const double nameY = bounds().height() / 2 - lineHeight;
    userNameLabel_->setFrame(QRectF(x, nameY, width, lineHeight));
    infoLabel_->setFrame(QRectF(x, nameY + lineHeight + 8, width, lineHeight));
}
