/*
 * Builds a transparent, unselectable row around one square two-state button, and relays a press on
 * it to the delegate. The button's state is not changed here.
 */
#include "community/people/TimeLineDynamicLikeBtnCell.h"

#include "community/people/RXUserCell.h"
#include "util/QEBConstants.h"

TimeLineDynamicLikeBtnCell::TimeLineDynamicLikeBtnCell(qreal width, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Default, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    const qreal height = RXUserCell::cellHeight();
    contentView()->setFrame(QRectF(0, 0, width, height));
    // A quarter of the spare height goes above and below the button, so it is larger than a list
    // avatar: a row of 60 with avatars of 40 gives a gap of 5 and a side of 50.
    const qreal gap = (height - QEBConstants::avatarWidthInList()) / 4;
    const qreal side = height - 2 * gap;
    auto* button = new DuoStateButton(platform::Button::Type::Custom,
                                      QRectF((width - side) / 2, gap, side, side));
    button->setupOffStateImageOnStateImage(QString::fromLatin1(kOffImage),
                                           QString::fromLatin1(kOnImage));
    contentView()->addSubview(button);
    recommendBtn_ = button;
    setSelectionStyle(SelectionStyle::None);
}

void TimeLineDynamicLikeBtnCell::onRecommendBtnPressed(DuoStateButton* button) {
    if (TweetCellActionDelegate* listener = delegate_.get()) {
        listener->onRecommendBtnPressed(button);
    }
}
