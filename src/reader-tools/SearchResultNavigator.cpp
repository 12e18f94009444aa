/*
 * Stacks a nearly transparent full-size mask under three buttons and decides which of them a touch
 * belongs to. layoutSubviews positions everything from the device metrics, and hitTest relies on
 * the resulting button frames to tell a near miss from a touch on the open mask.
 */
#include "reader-tools/SearchResultNavigator.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"

namespace {

platform::Button* makeButton(const char* image, const char* disabledImage) {
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setImage(platform::Image::named(QString::fromLatin1(image)));
    if (disabledImage != nullptr) {
        button->setImage(platform::Image::named(QString::fromLatin1(disabledImage)),
                         platform::Control::StateDisabled);
    }
    return button;
}

} // namespace

SearchResultNavigator::Metrics SearchResultNavigator::metrics() {
    return platform::DeviceProfile::current().isPad() ? kPadMetrics : kPhoneMetrics;
}

SearchResultNavigator::SearchResultNavigator(const QRectF& frame)
    : View(frame) {
    auto* mask = new platform::Control(bounds());
    mask->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kMaskAlpha));
    mask->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Added before the buttons so that it lies beneath them and does not take their touches.
    addSubview(mask);
    maskView_ = mask;

    previousButton_ = makeButton(kPreviousImage, kPreviousDisabledImage);
    searchButton_ = makeButton(kSearchImage, nullptr);
    nextButton_ = makeButton(kNextImage, kNextDisabledImage);
    addSubview(previousButton_);
    addSubview(searchButton_);
    addSubview(nextButton_);
    // Called directly so that the buttons have frames, and buttonsRect a meaningful result, as
    // soon as the constructor returns.
    layoutSubviews();
}

SearchResultNavigator::~SearchResultNavigator() = default;

void SearchResultNavigator::layoutSubviews() {
    View::layoutSubviews();
    const Metrics m = metrics();
    const QRectF area = bounds();
    // The row's centre is 4 + 18 = 22 above the bottom edge on a phone, 32 + 18 = 50 on a tablet.
    const QPointF centre(area.center().x(), area.height() - m.bottomMargin - kCentreLift);
    const QSizeF side(m.buttonSide, m.buttonSide);
    const auto place = [&](platform::Button* button, qreal dx) {
        QRectF frame(QPointF(), side);
        frame.moveCenter(centre + QPointF(dx, 0));
        button->setFrame(frame);
    };
    maskView_->setFrame(area);
    place(previousButton_, -m.sideOffset);
    place(searchButton_, 0);
    place(nextButton_, m.sideOffset);
}

QRectF SearchResultNavigator::buttonsRect() const {
    // On a phone this spans 2 * 60 + 48 = 168 by 48 points, the middle button included.
    return previousButton_->frame().united(nextButton_->frame());
}

platform::View* SearchResultNavigator::hitTest(const QPointF& point, platform::Event* event) {
    platform::View* hit = View::hitTest(point, event);
    // Returning the overlay keeps the touch from the mask control. On a phone the gap from 36 to
    // 24 points left of the middle falls here.
    if (hit == maskView_ && buttonsRect().contains(point)) {
        return this;
    }
    return hit;
}
