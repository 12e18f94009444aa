/*
 * Wraps an avatar row in a reader cell and recolours its parts once, at construction. The two
 * update methods then only fill in texts and the picture, so they can be called again on a reused
 * row. Layout places the arrow after the base class has done its own.
 */
#include "reader-tools/ReaderUserCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXUser.h"
#include "platform/components/WebImage.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderCellColors.h"
#include "ui/AvatarListView.h"

namespace {
constexpr qreal kAvatarBorderAlpha = 0.25;
}

ReaderUserCell::ReaderUserCell(CellStyle, const QString& reuseIdentifier)
    : ReaderBaseCell(CellStyle::Default, reuseIdentifier) {
    platform::View* content = contentView();
    auto* row = new AvatarListView(content->bounds());
    row->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    row->setAvatarRounded(true);
    QColor border = ReaderCellColors::color(ReaderManager::ReaderColorKeySeparator);
    border.setAlphaF(kAvatarBorderAlpha);
    row->avatarView()->setBorderColor(border);
    row->avatarView()->setBackgroundColor(
        ReaderCellColors::color(ReaderManager::ReaderColorKeyFill));
    row->titleLabel()->setTextColor(ReaderCellColors::color(ReaderManager::ReaderColorKeyText));
    row->subLabel()->setTextColor(
        ReaderCellColors::color(ReaderManager::ReaderColorKeySecondaryText));
    // The avatar row's own arrow is hidden because the cell shows a tinted one as its accessory
    // view.
    row->arrow()->setHidden(true);
    content->addSubview(row);
    avatarListView_ = row;

    auto* arrow = new platform::ImageView(
        ReaderCellColors::tintedImage(kArrowImageName, ReaderManager::ReaderColorKeySecondaryText));
    arrow->setBackgroundColor(Qt::transparent);
    setAccessoryView(arrow);
}

qreal ReaderUserCell::cellHeight() {
    return AvatarListView::height();
}

qreal ReaderUserCell::textLeftMargin() {
    return AvatarListView::textLeftSpace();
}

void ReaderUserCell::updateViewWithAuthor(const RXUser& author) {
    avatarListView_->titleLabel()->setText(author.nickName());
    platform::webimage::setImageWithURL(
        *avatarListView_->avatarView(), author.avatarURL(),
        platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
}

void ReaderUserCell::updateNoteCount(qint64 count) {
    // Zero or less clears the text, so a reused row does not keep an earlier count. The cast
    // matches the %ld in the format.
    avatarListView_->subLabel()->setText(
        count > 0 ? QString::asprintf(kNoteCountFormat, static_cast<long>(count)) : QString());
}

void ReaderUserCell::layoutSubviews() {
    // The base layout runs first, so the arrow frame set below is the one that stays. With a width
    // of 320, an inset of 16 and an arrow 10 wide, its x is 294.
    ReaderBaseCell::layoutSubviews();
    platform::View* arrow = accessoryView();
    if (!arrow) {
        return;
    }
    const QSizeF size = arrow->frame().size();
    arrow->setFrame(QRectF(bounds().width() - ReaderCellColors::sideInset() - size.width(),
                           (bounds().height() - size.height()) / 2, size.width(), size.height()));
}
