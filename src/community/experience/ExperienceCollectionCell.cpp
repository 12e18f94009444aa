/*
 * Stacks a tinted mark, a count and a name in one centred column. The constructor places them once
 * from the frame's width, and updateViewWithTitle changes only their contents, so a reused cell
 * needs no new layout.
 */
#include "src/community/experience/ExperienceCollectionCell.h"

#include "src/ui/Tint.h"

namespace experiencecollectioncell {

const QColor kTextDark(51, 51, 51);

platform::Label* makeLabel(platform::View* parent, const QRectF& frame, qreal size) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(size));
    label->setTextColor(kTextDark);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace experiencecollectioncell

ExperienceCollectionCell::ExperienceCollectionCell(const QRectF& frame)
    : CollectionViewCell(frame) {
    using namespace experiencecollectioncell;
    const qreal w = frame.width();
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    // In a cell 96 wide the mark starts at (96 − 18) / 2 = 39.
    imageV_ = new platform::ImageView(QRectF((w - 18) / 2, 0, 18, 12));
    imageV_->setImage(platform::Image::named(QString::fromLatin1(kLegendImage)));
    imageV_->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(imageV_);
    // The rows fill the item height exactly: mark 0 to 12, count 20 to 36, name 40 to 52.
    numberLb_ = makeLabel(contentView(), QRectF(0, 12 + 8, w, 16), 16);
    titleLb_ = makeLabel(contentView(), QRectF(0, numberLb_->frame().bottom() + 4, w, 12), 12);
    titleLb_->setText(QString::fromUtf8(kDefaultTitle));
}

void ExperienceCollectionCell::updateViewWithTitle(const QString& title, qint64 count,
                                                   const QColor& color) {
    titleLb_->setText(title);
    numberLb_->setText(QString::number(count));
    // The tint is applied to the named image again, not to the one on show, so a reused cell's
    // earlier colour plays no part.
    imageV_->setImage(
        Tint::imageWithTintColor(platform::Image::named(QString::fromLatin1(kLegendImage)), color));
}
