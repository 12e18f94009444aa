/*
 * Builds and lays out a settings row from a title, a detail label, an accessory arrow and a small
 * badge. The constructor sets the fixed look and creates the badge hidden; setNotificationCount
 * later shows or hides it and asks for a layout. Layout places the labels and accessory first and
 * derives the badge's place from the accessory. setCellPosition adapts the separators to the row's
 * group, and prepareForReuse clears texts and the action before the row serves another entry.
 */
#include "ui/RXSimpleListCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/ListCellStyle.h"
#include "ui/MsgCountIndicator.h"

RXSimpleListCell::RXSimpleListCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    setBgColor(ListCellStyle::rowGrey());
    contentView()->setBackgroundColor(Qt::transparent);
    const qreal e = ListCellStyle::sideInset();
    setSeparatorLineInset(e);
    setSeparatorLineTailInset(e);
    textLabel()->setFont(platform::systemFont(ListCellStyle::titleFontSize()));
    textLabel()->setTextColor(ListCellStyle::darkGrey());
    detailTextLabel()->setFont(platform::systemFont(ListCellStyle::detailFontSize()));
    detailTextLabel()->setTextColor(ListCellStyle::lightGrey());
    detailTextLabel()->setTextAlignment(platform::TextAlignment::Right);
    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->setBackgroundColor(Qt::transparent);
    setAccessoryView(arrow);
    textLabel()->setBackgroundColor(Qt::transparent);
    detailTextLabel()->setBackgroundColor(Qt::transparent);
    auto* badge = new MsgCountIndicator(QRectF(0, 0, kBadgeSide, kBadgeSide));
    badge->setUserInteractionEnabled(false);
    badge->setHidden(true);
    // The badge is a subview of the row itself, not of the content view, so its frame shares the
    // row coordinates used in layoutSubviews.
    addSubview(badge);
    indicator_ = badge;
}

void RXSimpleListCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const qreal midY = bounds().height() / 2;
    platform::View* accessory = accessoryView();
    ListCellStyle::layoutTitleDetailAccessory(*textLabel(), *detailTextLabel(), accessory,
                                              bounds().width(), midY, ListCellStyle::sideInset(),
                                              ListCellStyle::groupedMargin(csStyle()));
    // This has to follow the shared layout, because it reads the accessory's new frame. With the
    // accessory's left edge at 290, the 5-point badge is centred at 290 - kAccessoryGap - 2.5, one
    // gap away from it.
    if (indicator_ && !indicator_->isHidden() && accessory) {
        ListCellStyle::centre(*indicator_,
                              accessory->frame().left() - ListCellStyle::kAccessoryGap -
                                  indicator_->frame().width() / 2,
                              midY);
    }
}

void RXSimpleListCell::setCellPosition(int position) {
    CustomSeperatorLineCell::setCellPosition(position);
    using Position = CustomSeperatorBgView::Position;
    // Other values still reach the base class but leave the head line and insets as they were.
    if (position != Position::First && position != Position::Middle && position != Position::Last &&
        position != Position::Only) {
        return;
    }
    // The first row of a group draws the line above it; the last one's separator is full width.
    const qreal inset = (position & Position::Last) ? 0 : ListCellStyle::sideInset();
    setDrawHeadLine((position & Position::First) != 0);
    setSeparatorLineInset(inset);
    setSeparatorLineTailInset(inset);
}

void RXSimpleListCell::setAccessoryType(AccessoryType type) {
    CustomSeperatorLineCell::setAccessoryType(type);
    if (type == AccessoryType::None && accessoryView()) {
        accessoryView()->setHidden(true);
    }
}

void RXSimpleListCell::setNotificationCount(int count) {
    notificationCount_ = count;
    if (indicator_) {
        // Zero and negative counts both hide the badge, though the count is stored as given.
        indicator_->setHidden(count <= 0);
    }
    // A hidden badge is skipped by layoutSubviews, so one that has just appeared needs a new pass
    // to get its place.
    setNeedsLayout();
}

void RXSimpleListCell::prepareForReuse() {
    CustomSeperatorLineCell::prepareForReuse();
    textLabel()->setText(QString());
    detailTextLabel()->setText(QString());
    if (accessoryView()) {
        accessoryView()->setHidden(false);
    }
    textLabel()->setTextColor(ListCellStyle::darkGrey());
    // Dropping the closure keeps a reused row from running the previous entry's action, and
    // releases what it captured.
    selectedAction_ = nullptr;
}

// Call this after the title has been sized: it moves the title but keeps its width and height. In
// a 44-point row on a phone the icon's top is at 22 - 7 = 15, and the title starts 14 + 14 = 28
// points after the side inset.
void RXSimpleListCell::layoutLeadingIcon() {
    const qreal side = ListCellStyle::isPad() ? 16 : 14;
    const qreal midY = bounds().height() / 2;
    platform::ImageView* icon = imageView();
    icon->setFrame(QRectF(ListCellStyle::sideInset(), midY - side / 2, side, side));
    platform::Label* title = textLabel();
    const QRectF t = title->frame();
    title->setFrame(
        QRectF(icon->frame().right() + side, midY - t.height() / 2, t.width(), t.height()));
}
