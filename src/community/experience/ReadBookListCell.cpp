/*
 * Builds a list row with a book cover on the left and a two-line label beside it, then fills both
 * from the model given to setReadBookModel. Positions are fixed at construction from the row width
 * and the device kind.
 */
#include "src/community/experience/ReadBookListCell.h"

#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

ReadBookListCell::ReadBookListCell(qreal width, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    const bool pad = platform::DeviceProfile::current().isPad();
    const qreal coverWidth = QEBConstants::bookWidthInList();
    const qreal coverHeight = QEBConstants::bookHeightInList();
    auto* cover = new BookCoverButton(QRectF(pad ? 24 : 16, 16, coverWidth, coverHeight));
    // The cover is a button by type; with interaction off it takes no touches itself.
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCropRateOfLR);
    contentView()->addSubview(cover);
    bookImage_ = cover;
    // On a phone 48 is three gaps of 16: before the cover, after it and at the right edge. With a
    // row 375 wide and a cover 60 wide, the name gets 267 and runs from 92 to 359.
    const qreal nameWidth = width - coverWidth - (pad ? 72 : 48) - (pad ? 8 : 0);
    auto* name = new platform::Label(
        QRectF(cover->frame().right() + 16, cover->frame().bottom() / 2 - 22, nameWidth, 44));
    name->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 14));
    name->setNumberOfLines(2);
    name->setTextAlignment(platform::TextAlignment::Left);
    name->setTextColor(QColor(51, 51, 51));
    name->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(name);
    bookNameLable_ = name;
}

// A null model is stored, but the cover and name already on show stay.
void ReadBookListCell::setReadBookModel(std::shared_ptr<ReadBookModel> model) {
    readBookModel_ = std::move(model);
    if (!readBookModel_) {
        return;
    }
    bookImage_->setImageWithURLPlaceholderImage(
        QUrl(readBookModel_->picUrl()),
        platform::Image::named(QString::fromLatin1(kPlaceholderImage)));
    bookNameLable_->setText(QString::fromUtf8(kNameFormat).arg(readBookModel_->ebookName()));
}
