/*
 * Stacks a number label over a caption label inside a custom button and re-centres the number
 * whenever its text changes. Setting both texts always replaces the caption, while the number
 * passes through a filter that may keep the old one.
 */
#include "src/community/people/ButtonWithComment.h"

#include "platform/views/Label.h"

namespace {

const QColor kNumberGrey(51, 51, 51);
const QColor kCaptionGrey(165, 165, 165);

QFont helveticaNeue(qreal size) {
    return platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), size);
}

} // namespace

ButtonWithComment::ButtonWithComment(const QRectF& frame)
    : Button(Type::Custom, frame) {
    const qreal w = frame.width();
    topLabel_ = new platform::Label(QRectF(0, 0, w, 18));
    topLabel_->setFont(helveticaNeue(18));
    topLabel_->setTextColor(kNumberGrey);
    topLabel_->setTextAlignment(platform::TextAlignment::Center);
    topLabel_->setBackgroundColor(Qt::transparent);
    topLabel_->setAutoresizingMask(FlexibleWidth);
    addSubview(topLabel_);
    underLabel_ = new platform::Label(QRectF(0, 20, w, 10));
    underLabel_->setFont(helveticaNeue(10));
    underLabel_->setTextColor(kCaptionGrey);
    underLabel_->setTextAlignment(platform::TextAlignment::Center);
    underLabel_->setBackgroundColor(Qt::transparent);
    addSubview(underLabel_);
}

void ButtonWithComment::setTopLabelText(const QString& number, const QString& caption) {
    underLabel_->setText(caption);
    updateTopLabelText(number);
}

void ButtonWithComment::updateTopLabelText(const QString& number) {
    bool isNumber = false;
    // Text that does not parse as an integer, such as "1.2k", leaves isNumber false and is shown
    // as it stands, while "-1" parses and is dropped.
    const qint64 value = number.trimmed().toLongLong(&isNumber);
    if (number.isEmpty() || (isNumber && value < 0)) {
        return;
    }
    topLabel_->setText(number);
    const qreal y = topLabel_->frame().y();
    // Fitting changes the label's width, so it is centred again at its old y: a 20 wide number in
    // a 60 wide button lands at x 20.
    topLabel_->sizeToFit();
    QRectF frame = topLabel_->frame();
    frame.moveTo((bounds().width() - frame.width()) / 2, y);
    topLabel_->setFrame(frame);
}
