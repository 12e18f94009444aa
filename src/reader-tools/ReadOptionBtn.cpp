/*
 * Builds small option buttons with a picture at the top and a one-line title beneath it, sized for
 * a phone or a tablet. The factory functions at the end choose title and picture and hand
 * ownership to the caller. Construction and every later layout pass go through the same placement
 * step, so both give the same arrangement.
 */
#include "reader-tools/ReadOptionBtn.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/SingleLine.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

std::unique_ptr<ReadOptionBtn> makeOptionButton(const QString& title, const char* imageName) {
    return std::make_unique<ReadOptionBtn>(QRectF(QPointF(0, 0), ReadOptionBtn::fittingSize()),
                                           title,
                                           platform::Image::named(QString::fromLatin1(imageName)));
}

} // namespace

QSizeF ReadOptionBtn::fittingSize() {
    return isPad() ? QSizeF(60, 52) : QSizeF(48, 42);
}

qreal ReadOptionBtn::titleFontSize() {
    return isPad() ? 12 : 10;
}

qreal ReadOptionBtn::titleGap() {
    return isPad() ? 8 : 4;
}

ReadOptionBtn::ReadOptionBtn(const QRectF& frame, const QString& title,
                             const platform::Image& image)
    : VNSimpleBtn(frame, image) {
    auto label = SingleLine::initWithFrameFont(QRectF(0, 0, frame.width(), 0),
                                               platform::systemFont(titleFontSize()));
    label->setTextAlignment(platform::TextAlignment::Center);
    // Lets touches on the title reach the button instead of stopping at the label.
    label->setUserInteractionEnabled(false);
    label->setText(title);
    // From here the view hierarchy holds the label, and the member is only used to reach it.
    label_ = label.release();
    addSubview(label_);
    // In place from the start, so a button made and shown at once takes taps on its title.
    placeParts();
}

// Without a picture this is 0, so the title starts just one gap below the top edge.
qreal ReadOptionBtn::pictureBottom() const {
    return imgView() ? imgView()->frame().bottom() : 0;
}

void ReadOptionBtn::layoutSubviews() {
    // Replaces the base's centring: the picture sits at the top.
    platform::Control::layoutSubviews();
    placeParts();
}

// The picture must be placed first, because the title's position is read from its frame. On a
// phone, a picture 24 high is centred at y 12, ends at 24, and the title starts at 24 + 4 = 28.
void ReadOptionBtn::placeParts() {
    const qreal width = bounds().width();
    if (platform::ImageView* picture = imgView()) {
        picture->setCenter(QPointF(width / 2, picture->bounds().height() / 2));
    }
    if (label_) {
        SingleLine::setVisualFrame(*label_, QRectF(0, pictureBottom() + titleGap(), width, 0));
    }
}

void ReadOptionBtn::setTintColor(const QColor& color) {
    VNSimpleBtn::setTintColor(color);
    // An invalid colour still goes to the base class, but the title keeps the colour it had.
    if (color.isValid() && label_) {
        label_->setTextColor(color);
    }
}

std::unique_ptr<ReadOptionBtn> ReadOptionBtnTOC() {
    return makeOptionButton(QString::fromUtf8(kReadOptionTOCTitle), kReadOptionTOCImageName);
}

std::unique_ptr<ReadOptionBtn> ReadOptionBtnSetting(const QString& title) {
    return makeOptionButton(title, kReadOptionSettingImageName);
}

std::unique_ptr<ReadOptionBtn> ReadOptionBtnNote() {
    return makeOptionButton(QString::fromUtf8(kReadOptionNoteTitle), kReadOptionNoteImageName);
}

std::unique_ptr<ReadOptionBtn> ReadOptionBtnMore() {
    return makeOptionButton(QString::fromUtf8(kReadOptionMoreTitle), kReadOptionMoreImageName);
}
