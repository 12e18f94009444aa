/*
 * Builds a check box row from a coloured square, a label and a clear button laid over them. The
 * checked state shows purely as colour, which setIsChecked applies to square and label together.
 * Positions are worked out from the view's bounds and the timeline font size.
 */
#include "src/community/posts/CheckBoxView.h"

#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

double checkBoxInset() {
    return platform::DeviceProfile::current().isPad() ? 24 : 16;
}

QColor checkBoxGrey(int level) {
    return QColor(level, level, level);
}

} // namespace

CheckBoxView::CheckBoxView(const QRectF& frame)
    : platform::View(frame) {
    auto* box = new platform::ImageView();
    addSubview(box);
    imageView_ = box;
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    label->setText(QString::fromUtf8(kLabelText));
    addSubview(label);
    label_ = label;
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setBackgroundColor(Qt::transparent);
    addSubview(button);
    button_ = button;
    // The children must exist by now, since both calls use them. setIsChecked recolours even when
    // the state is unchanged, and the starting colours depend on that.
    setIsChecked(false);
    layoutSubviews();
}

CheckBoxView::~CheckBoxView() = default;

double CheckBoxView::checkBoxViewHight() {
    return 24;
}

void CheckBoxView::setIsChecked(bool checked) {
    isChecked_ = checked;
    const QColor red(kCheckedRed, kCheckedGreen, kCheckedBlue);
    imageView_->setBackgroundColor(checked ? red : checkBoxGrey(kBoxGrey));
    label_->setTextColor(checked ? red : checkBoxGrey(kLabelGrey));
}

void CheckBoxView::layoutSubviews() {
    platform::View::layoutSubviews();
    const double side = QEBConstants::timelineFontSize();
    const double x = checkBoxInset();
    imageView_->setFrame(QRectF(x, 0, side, side));
    // The label takes what is left up to the right edge. With a width of 320, an inset of 16 and a
    // font size of 16, it starts at 40 and is 280 wide.
    label_->setFrame(QRectF(x + side + 8, 0, bounds().width() - side - x - 8, bounds().height()));
    button_->setFrame(QRectF(x, 0, bounds().width() / 2, bounds().height()));
}
