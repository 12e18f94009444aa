/*
 * Shows a user name in a button that shrinks to fit it. Both ways of construction meet in the
 * private constructor, which differs only in font size and in the label's first frame.
 * setNameAndRole() then measures the name and resizes label and button together, and
 * layoutSubviews() keeps the label filling the button.
 */
#include "src/community/people/UserNameLinkBtn.h"

#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

namespace {

QFont userNameLinkFont(qreal size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(UserNameLinkBtn::kFontFamily)), size);
}

} // namespace

UserNameLinkBtn::UserNameLinkBtn(const QRectF& frame)
    : UserNameLinkBtn(frame, false) {}

UserNameLinkBtn* UserNameLinkBtn::fromLayoutFile(const QRectF& frame) {
    return new UserNameLinkBtn(frame, true);
}

UserNameLinkBtn::UserNameLinkBtn(const QRectF& frame, bool fromLayoutFile)
    : platform::Button(Type::Custom, frame) {
    setBackgroundColor(Qt::transparent);
    const QFont font = userNameLinkFont(fromLayoutFile ? QEBConstants::timelineFontSize()
                                                       : QEBConstants::avatarFontSize());
    const qreal lineHeight = platform::fontLineHeight(font);
    QRectF labelFrame;
    if (fromLayoutFile) {
        // Here the label takes the full height, or one line if the frame has none.
        const qreal height = frame.height() > 0 ? frame.height() : lineHeight;
        labelFrame = QRectF(0, 0, 0, height);
    } else {
        // Centres one line: a frame of 30 with a line of 18 puts the label at y 6. The width stays
        // 0 until a name is set.
        labelFrame = QRectF(0, (frame.height() - lineHeight) / 2, 0, lineHeight);
    }
    auto* label = new platform::Label(labelFrame);
    label->setFont(font);
    label->setTextColor(QColor(kTextGrey, kTextGrey, kTextGrey));
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setBackgroundColor(Qt::transparent);
    addSubview(label);
    nameLbl_ = label;
}

void UserNameLinkBtn::setNameAndRole(const QString& name, qint64 /*roleType*/) {
    nameLbl_->setText(name);
    const QSizeF fitted = nameLbl_->sizeThatFits(QSizeF(0, 0));
    QRectF frame = nameLbl_->frame();
    frame.setSize(fitted);
    // An unset limit is filled in once from the device and kept for later names.
    if (maxWidth_ <= 0) {
        maxWidth_ = platform::DeviceProfile::current().isPad() ? kTabletMaxWidth : kPhoneMaxWidth;
    }
    // A longer name is cut at the limit, and the label's tail truncation shortens the text.
    if (frame.width() > maxWidth_) {
        frame.setWidth(maxWidth_);
    }
    nameLbl_->setFrame(frame);
    const QRectF own = this->frame();
    // The button keeps its top left corner and takes the label's size, so its width follows the
    // name.
    setFrame(QRectF(own.topLeft(), frame.size()));
}

void UserNameLinkBtn::layoutSubviews() {
    platform::Button::layoutSubviews();
    nameLbl_->setFrame(bounds());
}
