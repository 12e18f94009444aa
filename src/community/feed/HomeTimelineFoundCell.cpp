/*
 * Shows a round icon with a title and a description line beside it, filled from a model. The
 * constructor fixes all frames once, from the main screen's width and the phone or tablet margin;
 * setFoundModel later changes only the contents.
 */
#include "src/community/feed/HomeTimelineFoundCell.h"

#include "src/community/feed/FoundModel.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

namespace {

constexpr double kFcIconTop = 8;
constexpr double kFcTextGap = 16;
constexpr double kFcTitleHeight = 24;
constexpr double kFcTitleFontSize = 16;
constexpr double kFcDescHeight = 16;
constexpr double kFcDescFontSize = 12;

// The phone's value, or the tablet's.
double fcByIdiom(double phone, double tablet) {
    return platform::DeviceProfile::current().isPad() ? tablet : phone;
}

platform::Label* fcLabel(const QRectF& frame, double fontSize, int grey) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(QColor(grey, grey, grey));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

// The width passed in is ignored; the texts are sized from the screen.
HomeTimelineFoundCell::HomeTimelineFoundCell(double, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier) {
    const double screenWidth = platform::Screen::mainScreen().bounds().width();
    const double x0 = fcByIdiom(16, 24);
    setBackgroundColor(Qt::transparent);

    auto* icon = new platform::ImageView(QRectF(x0, kFcIconTop, kIconSide, kIconSide));
    // Half the side as radius makes a circle, and clipping cuts the picture to it.
    icon->setCornerRadius(kIconSide / 2);
    icon->setClipsToBounds(true);
    contentView()->addSubview(icon);
    iconImageView_ = icon;

    const double textLeft = icon->frame().right() + kFcTextGap;
    // Taking x0 off again leaves the same margin at the right as at the left.
    const double textWidth = screenWidth - textLeft - x0;
    cellTitle_ = fcLabel(QRectF(textLeft, kFcIconTop, textWidth, kFcTitleHeight), kFcTitleFontSize,
                         kTitleGrey);
    contentView()->addSubview(cellTitle_);
    cellDesc_ = fcLabel(QRectF(textLeft, cellTitle_->frame().bottom(), textWidth, kFcDescHeight),
                        kFcDescFontSize, kDescGrey);
    contentView()->addSubview(cellDesc_);

    // Both insets lie 61 past the left margin (16 + 61 and 24 + 61). They are fixed numbers, so
    // they do not follow a change of icon side or text gap.
    setSeparatorLineInset(fcByIdiom(77, 85));
    setSeparatorLineTailInset(fcByIdiom(16, 24));
}

HomeTimelineFoundCell::~HomeTimelineFoundCell() = default;

void HomeTimelineFoundCell::setFoundModel(const std::shared_ptr<FoundModel>& model) {
    // A null model is stored too, but the views then keep the former icon and texts.
    foundModel_ = model;
    if (!model) {
        return;
    }
    iconImageView_->setImage(platform::Image::named(model->iconString()));
    cellTitle_->setText(model->title());
    cellDesc_->setText(model->desc());
}
